// The search window's test tree and helpers.

#include "search/WinSeekFixture.h"

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <sys/mount.h>

namespace fs = std::filesystem;

namespace searchtest {

namespace {

// Taken before main, while the process has one thread: unshare refuses to
// give a new mount namespace to a process whose threads share its folders.
const bool kPrivateMounts = [] {
    // Needs administrator rights; without them the flag stays false and the tests run with the
    // ordinary mounts.
    if (unshare(CLONE_NEWNS) != 0)
        return false;
    // A new namespace can still pass mounts on to the one it was copied from. Making the whole
    // tree private, from the root down, stops that.
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}();

// Low byte first, as BMP files store numbers: 54 becomes the bytes 36 00 in hex.
void put16(std::string& s, int v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, int v)
{
    put16(s, v & 0xFFFF);
    put16(s, (v >> 16) & 0xFFFF);
}

} // namespace

bool havePrivateMounts()
{
    return kPrivateMounts;
}

// Rows are padded to a multiple of 4 bytes: 3 pixels take 9 bytes and are stored as 12, so a 3 x 3
// picture makes a file of 54 + 36 = 90 bytes.
std::string bmpBytes(int w, int h)
{
    const int stride = (w * 3 + 3) / 4 * 4;
    std::string s = "BM";
    put32(s, 54 + stride * h);
    put32(s, 0);
    put32(s, 54);
    put32(s, 40);
    put32(s, w);
    put32(s, h);
    put16(s, 1);
    put16(s, 24);
    for (int i = 0; i < 6; ++i)
        put32(s, 0);
    for (int y = 0; y < h; ++y) {
        // Blue, green, red: the order in which 24-bit BMP pixels are stored.
        for (int x = 0; x < w; ++x)
            s += "\x20\x40\xC0";
        s.append(static_cast<std::size_t>(stride - w * 3), '\0');
    }
    return s;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // caller goes on.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<QString> textsOf(const QListWidget& list)
{
    std::vector<QString> texts;
    texts.reserve(static_cast<std::size_t>(list.count()));
    for (int i = 0; i < list.count(); ++i)
        texts.push_back(list.item(i)->text());
    return texts;
}

std::vector<int> selectedRows(const QListWidget& list)
{
    std::vector<int> rows;
    for (int i = 0; i < list.count(); ++i) {
        if (list.item(i)->isSelected())
            rows.push_back(i);
    }
    return rows;
}

// root/
//   pics/    pictures, music and others, in several cases of their suffixes
//     sub/   one picture
//   empty/
void WinSeekTest::SetUp()
{
    // A writable array, because mkdtemp replaces the X's in place with the name it chose.
    char pattern[] = "/tmp/tsukimi3-search-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    pics = root + "/pics";
    fs::create_directories(pics + "/sub");
    fs::create_directories(root + "/empty");
    writeFile(pics + "/a.bmp", bmpBytes(2, 2));
    writeFile(pics + "/B.BMP", bmpBytes(3, 3));
    writeFile(pics + "/c.Bmp", bmpBytes(4, 4));
    for (const char* name :
        { "d.WMF", "e.ico", "f.Dib", "g.CUR", "h.mid", "i.WAV", "j.txt", "k.bmp.txt", ".hidden.bmp" })
        writeFile(pics + "/" + name, "not a picture");
    writeFile(pics + "/sub/s.bmp", bmpBytes(2, 2));
    owner = std::make_unique<dialog::SCRSV2>();
    // Set before any button is pressed, since open() relies on it to get a search window.
    owner->setSearchWindowOpener(&search::WinSeek::Open);
    owner->Show();
}

void WinSeekTest::TearDown()
{
    // The pointer is null once the window is gone, so this does nothing after a test that closed
    // it. The folder tree goes last, when no window uses it.
    delete seek.data();
    owner.reset();
    fs::remove_all(root);
}

// Finds the new window among the visible top-level widgets, because the click itself returns
// nothing. A hidden window still waiting for deletion is passed over.
search::WinSeek& WinSeekTest::open(bool pictures)
{
    QTest::mouseClick(pictures ? &owner->Command10 : &owner->Command11, Qt::LeftButton);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<search::WinSeek*>(w); found && found->isVisible())
            seek = found;
    }
    // Throws because the function must return a reference, and ASSERT macros work only in
    // functions returning void.
    if (!seek)
        throw std::runtime_error("the button opened no search window");
    return *seek;
}

void WinSeekTest::openFolder(const std::string& folder)
{
    const int row = rowOf(seek->dirList, QString::fromStdString(fs::path(folder).filename().string()));
    // The name alone is not enough: another folder in the list may share it, so the row's full
    // path must match as well.
    if (row >= 0 && seek->dirList.entryPath(row) == folder)
        doubleClick(seek->dirList, row);
    else
        ASSERT_TRUE(seek->dirList.setPath(folder));
    ASSERT_EQ(seek->dirList.path(), folder);
}

void WinSeekTest::click(QListWidget& list, int row, Qt::KeyboardModifiers modifiers)
{
    ASSERT_GE(row, 0);
    // The click goes to a position in the viewport, so the row has to be scrolled into view before
    // its rectangle is taken.
    list.scrollToItem(list.item(row));
    QTest::mouseClick(
        list.viewport(), Qt::LeftButton, modifiers, list.visualItemRect(list.item(row)).center());
}

void WinSeekTest::doubleClick(QListWidget& list, int row)
{
    ASSERT_GE(row, 0);
    list.scrollToItem(list.item(row));
    // A widget's double click arrives alone: the press and release before it come from a click.
    const QPoint at = list.visualItemRect(list.item(row)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

int WinSeekTest::rowOf(const QListWidget& list, const QString& text)
{
    for (int i = 0; i < list.count(); ++i) {
        // Surrounding blanks in a row's text are ignored. When nothing matches the result is -1,
        // which click() and doubleClick() reject and openFolder() takes as a sign to go by path.
        if (list.item(i)->text().trimmed() == text)
            return i;
    }
    return -1;
}

bool WinSeekTest::closed()
{
    // Windows released with deleteLater are not destroyed by ordinary event processing here, so
    // these events are sent explicitly, for all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return seek.isNull();
}

} // namespace searchtest
