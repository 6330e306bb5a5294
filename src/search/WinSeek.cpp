// The search window: its layout from the control table, its opening, the
// browsing and preview handlers, and the registration of the selected files.

#include "search/WinSeek.h"

#include "controls/Builder.h"
#include "controls/ListEntries.h"
#include "dialog/SCRSV2.h"
#include "files/FileStore.h"
#include "files/Volumes.h"
#include "search/Entries.h"

#include <QByteArrayView>
#include <QSignalBlocker>
#include <utility>

namespace search {

namespace {

const QString kMusicPattern = QStringLiteral("*.mid;*.wav");

pictures::Picture pictureAt(const std::string& path)
{
    const QString text = textOf(path);
    if (text.toUtf8().toStdString() == path)
        return pictures::loadPicture(text);
    // A name that is not valid UTF-8 has no QString that opens it: read the bytes here.
    const auto bytes = files::readWholeFile(path);
    if (!bytes)
        return {};
    return pictures::loadPictureFromBytes(
        QByteArrayView(bytes->data(), static_cast<qsizetype>(bytes->size())));
}

} // namespace

WinSeek::WinSeek(dialog::SCRSV2& owner)
    : m_owner(owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
        | Qt::MSWindowsFixedSizeDialogHint);
    // A picture box takes the focus in its turn, as the system's does.
    Picture1.setFocusPolicy(Qt::TabFocus);
    buildFromTable();
    connectHandlers();
}

WinSeek::~WinSeek()
{
    // Controls that lose the focus while the window goes must not run handlers.
    dirList.blockSignals(true);
    drvList.blockSignals(true);
    filList.blockSignals(true);
}

QWidget* WinSeek::Open(dialog::SCRSV2& owner)
{
    auto* w = new WinSeek(owner);
    w->Show();
    return w;
}

// The one place that ties a row of the table to its member.
void WinSeek::buildFromTable()
{
    controls::buildWindow(*this, QStringLiteral(":/search/WinSeek.table"),
        { { "Picture1", &Picture1 }, { "Label1", &Label1 }, { "filList", &filList }, { "Label3", &Label3 },
            { "drvList", &drvList }, { "Label4", &Label4 }, { "Label2", &Label2 }, { "dirList", &dirList },
            { "Image1", &Image1 }, { "cmdSearch", &cmdSearch }, { "cmdExit", &cmdExit } });
}

// The mode test on the first two characters of Label1's trimmed text:
// "画像" pictures, "音楽" music.
bool WinSeek::inMode(QStringView mode) const
{
    return QStringView(Label1.text()).trimmed().left(2) == mode;
}

// The window's top is a sixth of its own outer width, whatever the
// display's height.
void WinSeek::Show()
{
    controls::placeWindow(*this, controls::WindowTop::SixthOfWidth);
    // Opening makes the root of the current drive the process's current
    // folder, as the dialog's "追加 ..." buttons did just before, and the
    // lists start there. Browsing then moves only the lists: choosing a drive
    // or a folder never changes the process's current folder, so the next
    // opening starts again at the root of the same drive.
    const std::string root = files::enterRootOfCurrentDrive();
    auto volumes = files::listVolumes();
    dirList.setVolumes(volumes);
    drvList.setVolumes(std::move(volumes), root);
    const files::Volume* drive = drvList.drive();
    dirList.setPath(drive ? drive->mountPoint : std::string("/"));
    Label4.setText(textOf(filList.path()));
    Label1.setText(m_owner.Label2.text());
    if (inMode(u"音楽"))
        filList.setPattern(kMusicPattern);
    show();
}

void WinSeek::drvList_Change()
{
    const files::Volume* drive = drvList.drive();
    if (drive && files::canReadVolume(*drive) && dirList.setPath(drive->mountPoint))
        return;
    // A drive that cannot be read: back to the folder list's drive, without a
    // message and without running this handler again.
    const QSignalBlocker quiet(drvList);
    drvList.setDriveOf(dirList.path());
}

void WinSeek::dirList_Change()
{
    filList.setPath(dirList.path());
    Label4.setText(textOf(filList.path()));
}

// Opens the highlighted folder, so that a folder only highlighted with the
// keyboard or a single click is open when the user moves on.
void WinSeek::dirList_LostFocus()
{
    dirList.setPath(dirList.entryPath(dirList.currentRow()));
}

void WinSeek::preview(int row)
{
    // An unreadable picture leaves the preview blank; the window goes on.
    Image1.setPicture(pictureAt(joinPath(filList.path(), filList.entryName(row))));
}

void WinSeek::filList_Click()
{
    if (!inMode(u"画像"))
        return;
    const int i = filList.currentRow();
    // A click that took the entry out of the selection shows nothing new.
    if (i < 0 || !filList.item(i)->isSelected())
        return;
    preview(i);
}

void WinSeek::filList_DblClick()
{
    if (!inMode(u"画像"))
        return;
    const int i = filList.currentRow();
    if (i >= 0)
        preview(i);
}

// The selected files go, in the file list's order, to the top of the
// dialog's list; after each the dialog's entry 0 is selected, which counts
// as a click on it. Folder and names are used as they are, not trimmed: on
// this system blanks around a name are part of it. A path that is not valid
// UTF-8 shows U+FFFD in the dialog's list; the entry keeps its bytes.
void WinSeek::cmdSearch_Click()
{
    int k = 0;
    const int last = filList.count() - 1;
    for (int i = 0; i <= last; ++i) {
        if (!filList.item(i)->isSelected())
            continue;
        const std::string p = joinPath(filList.path(), filList.entryName(i));
        if (inMode(u"画像")) {
            controls::insertEntry(m_owner.List1, k, p);
            m_owner.List1.setCurrentRow(0, QItemSelectionModel::Select);
            m_owner.List1_Click();
        }
        if (inMode(u"音楽")) {
            controls::insertEntry(m_owner.List2, k, p);
            m_owner.List2.setCurrentRow(0, QItemSelectionModel::Select);
            m_owner.List2_Click();
        }
        ++k;
    }
    close();
}

void WinSeek::cmdExit_Click()
{
    close();
}

// A list's click comes from the mouse and from keys that move its current
// entry (see FileList); the folder list's change from opening a folder.
void WinSeek::connectHandlers()
{
    connect(&drvList, &DriveList::Change, this, &WinSeek::drvList_Change);
    connect(&dirList, &FolderList::Change, this, &WinSeek::dirList_Change);
    connect(&dirList, &FolderList::LostFocus, this, &WinSeek::dirList_LostFocus);
    connect(&filList, &FileList::Click, this, &WinSeek::filList_Click);
    connect(&filList, &FileList::DblClick, this, &WinSeek::filList_DblClick);
    connect(&cmdSearch, &QPushButton::clicked, this, &WinSeek::cmdSearch_Click);
    connect(&cmdExit, &QPushButton::clicked, this, &WinSeek::cmdExit_Click);
}

} // namespace search
