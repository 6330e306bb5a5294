#pragma once

// The drive list: the mounted volumes, one of them the current drive.

#include "files/Volumes.h"

#include <QComboBox>
#include <string_view>
#include <vector>

namespace search {

class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget* parent);

    // Fills the list; the current drive is the volume holding folder. Emits
    // no Change.
    void setVolumes(std::vector<files::Volume> volumes, std::string_view folder);
    const std::vector<files::Volume>& volumes() const { return m_volumes; }

    // The current drive; null when the list is empty.
    const files::Volume* drive() const;
    // Makes the volume that holds folder the current drive (Change follows
    // when it is another drive).
    void setDriveOf(std::string_view folder);

signals:
    // The current drive changed, by the user or by setDriveOf().
    void Change();

private:
    std::vector<files::Volume> m_volumes;
};

} // namespace search
