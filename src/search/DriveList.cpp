// The drive list over a combo box.

#include "search/DriveList.h"

#include <QSignalBlocker>

namespace search {

DriveList::DriveList(QWidget* parent)
    : QComboBox(parent)
{
    // currentIndexChanged comes only when the index differs, so choosing the current drive again
    // emits no Change.
    connect(this, &QComboBox::currentIndexChanged, this, &DriveList::Change);
}

void DriveList::setVolumes(std::vector<files::Volume> volumes, std::string_view folder)
{
    // Clearing, adding the first item and setting the index can each move the current index; the
    // blocker covers them all until the return.
    const QSignalBlocker quiet(this);
    m_volumes = std::move(volumes);
    clear();
    for (const auto& v : m_volumes)
        addItem(v.displayName);
    setCurrentIndex(files::volumeHolding(m_volumes, folder));
}

const files::Volume* DriveList::drive() const
{
    // Items and m_volumes share one order. The pointer given holds until the next setVolumes().
    const int i = currentIndex();
    return i >= 0 && i < static_cast<int>(m_volumes.size()) ? &m_volumes[static_cast<std::size_t>(i)]
                                                            : nullptr;
}

void DriveList::setDriveOf(std::string_view folder)
{
    setCurrentIndex(files::volumeHolding(m_volumes, folder));
}

} // namespace search
