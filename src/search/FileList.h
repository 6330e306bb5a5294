#pragma once

// The file list: the files of a folder that match a pattern list, with
// extended multiple selection (a click selects one entry, Shift adds a range,
// Ctrl adds or removes one).

#include "files/Folders.h"

#include <QListWidget>
#include <QString>
#include <string>
#include <vector>

namespace search {

class FileList : public QListWidget {
    Q_OBJECT
    // The control table sets it as "pattern=...".
    Q_PROPERTY(QString pattern READ pattern WRITE setPattern)
public:
    explicit FileList(QWidget* parent);

    // The folder listed, raw bytes.
    const std::string& path() const { return m_path; }
    void setPath(const std::string& folder);

    // Globs separated by ";", matched without regard to case.
    const QString& pattern() const { return m_pattern; }
    void setPattern(const QString& pattern);

    // The name of the entry in row, raw bytes as on disk.
    const std::string& entryName(int row) const;

signals:
    // A mouse click on an entry, or a key that moved the current entry.
    void Click();
    void DblClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    std::string m_path;
    QString m_pattern;
    std::vector<files::FolderEntry> m_entries;
};

} // namespace search
