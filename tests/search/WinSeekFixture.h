#pragma once

// The search window on a temporary folder tree, opened from the settings
// dialog's "追加 ..." buttons.

#include "dialog/SCRSV2.h"
#include "search/WinSeek.h"

#include <QListWidget>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Failures show texts as texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace searchtest {

// A BMP file of w x h pixels, 24 bits, all one colour.
std::string bmpBytes(int w, int h);
void writeFile(const std::string& path, const std::string& bytes);

// The texts of a list's entries, and the rows it has selected.
std::vector<QString> textsOf(const QListWidget& list);
std::vector<int> selectedRows(const QListWidget& list);

// Whether this process could make its mounts private (root here): then a
// test may mount a RAM disk that no one else sees.
bool havePrivateMounts();

class WinSeekTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Presses the picture (true) or music (false) "追加 ..." button; returns
    // the search window it opened.
    search::WinSeek& open(bool pictures);
    // As the user opens a folder: a double click on its row, where the
    // folder list shows it, else by its path.
    void openFolder(const std::string& folder);
    void click(QListWidget& list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void doubleClick(QListWidget& list, int row);
    int rowOf(const QListWidget& list, const QString& text);
    // Runs pending deletions; true when the window is gone.
    bool closed();

    std::string root; // the tree, see SetUp
    std::string pics; // root/pics
    std::unique_ptr<dialog::SCRSV2> owner;
    QPointer<search::WinSeek> seek;
};

} // namespace searchtest
