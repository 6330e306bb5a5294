#pragma once

// What the settings dialog's widget tests share: the scripted music device, a
// settings file written per test, the ending recorded instead of performed,
// small pictures made on the spot, and a way to answer a modal dialog.

#include "dialog/SCRSV2.h"
#include "fakes/ScriptedMusicDevice.h"
#include "files/FileStore.h"
#include "process/Terminate.h"
#include "search/WinSeek.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dialogtest {

using fakes::ScriptedMusicDevice;

// Each test starts without a settings file, in a settings folder of its
// own (tests of other windows may run at the same time), and with the
// ending recorded.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
        ends.clear();
        process::setTerminateHook([this](int status) { ends.push_back(status); });
    }
    void TearDown() override
    {
        dialog.reset();
        process::setTerminateHook({});
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }

    static void writeSettings(const std::string& bytes)
    {
        std::string error;
        ASSERT_TRUE(files::writeFileAtomically(files::settingsFilePath(), bytes, error)) << error;
    }
    static std::optional<std::string> settingsBytes()
    {
        return files::readWholeFile(files::settingsFilePath());
    }

    // Builds the dialog on a scripted device and opens it.
    dialog::SCRSV2& open()
    {
        auto scripted = std::make_unique<ScriptedMusicDevice>();
        device = scripted.get();
        dialog = std::make_unique<dialog::SCRSV2>(std::move(scripted));
        dialog->setSearchWindowOpener(&search::WinSeek::Open);
        dialog->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return *dialog;
    }

    // A w x h bitmap of one colour, in the test's folder; returns its path.
    QString picture(const QString& name, int w, int h, QColor colour = Qt::red) const
    {
        QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path, "BMP")) << path.toStdString();
        return path;
    }

    QTemporaryDir dir;
    std::unique_ptr<dialog::SCRSV2> dialog;
    ScriptedMusicDevice* device = nullptr;
    std::vector<int> ends; // statuses the program would have ended with

private:
    QByteArray m_oldConfig;
};

// Clicks a check box or an option button where its indicator is.
inline void clickIndicator(QWidget& w)
{
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(8, w.height() / 2));
}

// Clicks the entry at row of a list, with modifiers (Ctrl, Shift).
inline void clickEntry(QListWidget& list, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QRect r = list.visualItemRect(list.item(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, r.center());
}

// Runs answer on the next modal dialog once it is up; the caller then opens it.
inline void whenModal(const std::function<void(QWidget&)>& answer)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            answer(*modal);
        }
    });
    poll->start();
}

} // namespace dialogtest
