#pragma once

// The folder list: the path from the drive's root to the current folder, one
// row per folder, then the current folder's subfolders. One row is
// highlighted (the current row); double click or Enter opens it. Opening a
// folder changes the path, and Change follows.

#include "files/Folders.h"
#include "files/Volumes.h"

#include <QListWidget>
#include <string>
#include <vector>

namespace search {

class FolderList : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent);

    // The volumes whose mount points are the roots the path is shown from.
    void setVolumes(std::vector<files::Volume> volumes) { m_volumes = std::move(volumes); }

    // The current folder, raw bytes, with no trailing "/" except at "/".
    const std::string& path() const { return m_path; }
    // Moves to folder. False, and nothing changes, when folder is no folder
    // (missing, or a file). A folder that cannot be read is shown with no
    // subfolders. Change follows only when the path is another one.
    bool setPath(const std::string& folder);

    // The folder a row stands for; the current folder for a row out of range.
    std::string entryPath(int row) const;

signals:
    void Change();
    void LostFocus();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fill();

    std::vector<files::Volume> m_volumes;
    std::string m_path;
    std::vector<std::string> m_ancestors; // from the root to the current folder
    std::vector<files::FolderEntry> m_subfolders;
};

} // namespace search
