// The search window: its layout from the control table, its opening, the
// browsing and preview handlers, and the registration of the selected files.

#include "search/WinSeek.h"

#include "dialog/ControlTable.h"
#include "dialog/Entries.h"
#include "dialog/SCRSV2.h"
#include "platform/Display.h"
#include "platform/FileStore.h"
#include "platform/Fonts.h"
#include "search/Entries.h"

#include <QByteArrayView>
#include <QPalette>
#include <QSignalBlocker>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace search {

namespace {

const QString kMusicPattern = QStringLiteral("*.mid;*.wav");

platform::Picture pictureAt(const std::string& path)
{
    const QString text = textOf(path);
    if (text.toUtf8().toStdString() == path)
        return platform::loadPicture(text);
    // A name that is not valid UTF-8 has no QString that opens it: read the bytes here.
    const auto bytes = platform::readWholeFile(path);
    if (!bytes)
        return {};
    return platform::loadPictureFromBytes(
        QByteArrayView(bytes->data(), static_cast<qsizetype>(bytes->size())));
}

void setColour(QWidget& w, QPalette::ColorRole role, const QColor& colour)
{
    QPalette pal = w.palette();
    pal.setColor(role, colour);
    w.setPalette(pal);
}

} // namespace

WinSeek::WinSeek(dialog::SCRSV2& owner)
    : m_owner(owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
        | Qt::MSWindowsFixedSizeDialogHint);
    buildControls();
    connectHandlers();
}

WinSeek::~WinSeek()
{
    // Controls that lose the focus while the window goes must not run handlers.
    dirList.blockSignals(true);
    drvList.blockSignals(true);
    filList.blockSignals(true);
}

QWidget* WinSeek::control(const QString& name)
{
    const std::pair<const char*, QWidget*> controls[] = {
        { "WinSeek", this },
        { "Picture1", &Picture1 },
        { "Label1", &Label1 },
        { "filList", &filList },
        { "Label3", &Label3 },
        { "drvList", &drvList },
        { "Label4", &Label4 },
        { "Label2", &Label2 },
        { "dirList", &dirList },
        { "Image1", &Image1 },
        { "cmdSearch", &cmdSearch },
        { "cmdExit", &cmdExit },
    };
    for (const auto& [n, w] : controls) {
        if (name == QLatin1String(n))
            return w;
    }
    return nullptr;
}

void WinSeek::buildControls()
{
    const dialog::ControlTable table = dialog::loadControlTable(QStringLiteral(":/search/WinSeek.controls"));
    std::vector<std::pair<int, QWidget*>> tabOrder;
    QStringList errors = table.errors;
    for (const dialog::ControlRow& row : table.rows) {
        QWidget* found = control(row.name);
        if (!found) {
            errors << QStringLiteral("no control %1").arg(row.name);
            continue;
        }
        QWidget& w = *found;
        if (&w == this) {
            setWindowTitle(row.caption);
            setFixedSize(platform::twipsToPixels(row.W), platform::twipsToPixels(row.H));
        } else {
            w.setGeometry(platform::twipsToPixels(row.L, row.T, row.W, row.H));
        }
        if (row.back) {
            setColour(w, row.kind == u"button" ? QPalette::Button : QPalette::Window, *row.back);
            w.setAutoFillBackground(row.kind != u"button");
        }
        if (row.fore)
            setColour(w, QPalette::WindowText, *row.fore);
        if (!row.font.isEmpty())
            w.setFont(platform::systemFont(row.font, row.pointSize, row.bold));
        if (auto* label = qobject_cast<QLabel*>(&w)) {
            // Texts from file names and paths: never markup.
            label->setTextFormat(Qt::PlainText);
            label->setText(row.caption);
        } else if (auto* button = qobject_cast<QPushButton*>(&w)) {
            button->setText(row.caption);
        } else if (&w == &filList) {
            filList.setPattern(row.caption);
        }
        if (row.tab >= 0)
            tabOrder.emplace_back(row.tab, &w);
    }
    for (const QString& e : errors)
        qWarning("WinSeek.controls: %s", qPrintable(e));
    // A picture box takes the focus in its turn, as the system's does.
    Picture1.setFocusPolicy(Qt::TabFocus);
    std::sort(
        tabOrder.begin(), tabOrder.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
}

// Window width and height here are the outer sizes, frame included. The
// top is a sixth of the window's own width, whatever the display's height.
void WinSeek::placeWindow()
{
    winId(); // the window system's window, so that the frame's size is known
    const QRect screen = platform::primaryScreenGeometry();
    const QSize outer = frameGeometry().size();
    move(screen.x() + qRound(screen.width() / 2.0 - outer.width() / 2.0),
        screen.y() + qRound(outer.width() / 6.0));
}

// The mode test on the first two characters of Label1's trimmed text:
// "画像" pictures, "音楽" music.
bool WinSeek::inMode(QStringView mode) const
{
    return QStringView(Label1.text()).trimmed().left(2) == mode;
}

void WinSeek::Show()
{
    placeWindow();
    // The window opens at the root of the drive that holds the process's
    // current folder, and keeps its own current folder as the folder list's
    // path: the process's current folder is never changed, so that nothing
    // else in the program sees a folder move under it.
    const std::string here = platform::currentFolder();
    auto volumes = platform::listVolumes();
    dirList.setVolumes(volumes);
    drvList.setVolumes(std::move(volumes), here);
    const platform::Volume* drive = drvList.drive();
    dirList.setPath(drive ? drive->mountPoint : std::string("/"));
    Label4.setText(textOf(filList.path()));
    Label1.setText(m_owner.Label2.text());
    if (inMode(u"音楽"))
        filList.setPattern(kMusicPattern);
    show();
}

void WinSeek::drvList_Change()
{
    const platform::Volume* drive = drvList.drive();
    if (drive && platform::canReadVolume(*drive) && dirList.setPath(drive->mountPoint))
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
            dialog::insertEntry(m_owner.List1, k, p);
            m_owner.List1.setCurrentRow(0, QItemSelectionModel::Select);
            m_owner.List1_Click();
        }
        if (inMode(u"音楽")) {
            dialog::insertEntry(m_owner.List2, k, p);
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
