// Registering the files selected in the search window into the dialog's
// picture or music list.

#include "controls/ListEntries.h"
#include "search/WinSeekFixture.h"

#include <QTest>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace searchtest {
namespace {

// Decodes the path as UTF-8; a byte that is not valid there becomes U+FFFD, so the result can
// differ from the path on disk.
QString text(const std::string& path)
{
    return QString::fromStdString(path);
}

TEST_F(WinSeekTest, SelectedFilesGoFirstInFileListOrderWithTheFirstSelected)
{
    const struct {
        const char* name;
        bool pictures;
        std::vector<std::string> files; // rows clicked, in this order: C, A, B
    } rows[] = {
        { "pictures", true, { "c.Bmp", "a.bmp", "B.BMP" } },
        { "music", false, { "i.WAV", "h.mid" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QListWidget& list = row.pictures ? owner->List1 : owner->List2;
        QListWidget& other = row.pictures ? owner->List2 : owner->List1;
        // The same dialog serves both rows, and the first leaves its entries behind. Refilling
        // both lists gives each row one old entry in the target and one in the list that must not
        // change.
        list.clear();
        list.addItem(QStringLiteral("X"));
        other.clear();
        other.addItem(QStringLiteral("Y"));
        search::WinSeek& w = open(row.pictures);
        openFolder(pics);
        // A plain click replaces the selection and a Ctrl click adds to it, so after the loop all
        // the named files are selected, whatever the order of the clicks.
        for (std::size_t i = 0; i < row.files.size(); ++i)
            click(w.filList, rowOf(w.filList, text(row.files[i])),
                i == 0 ? Qt::NoModifier : Qt::ControlModifier);
        QTest::mouseClick(&w.cmdSearch, Qt::LeftButton);
        std::vector<QString> expected;
        // The clicks went c, a, B, yet the entries come as a, B, c: the order of the file list
        // counts. The old entry X moves behind them.
        if (row.pictures)
            expected = { text(pics + "/a.bmp"), text(pics + "/B.BMP"), text(pics + "/c.Bmp"),
                QStringLiteral("X") };
        else
            expected = { text(pics + "/h.mid"), text(pics + "/i.WAV"), QStringLiteral("X") };
        EXPECT_EQ(textsOf(list), expected);
        EXPECT_EQ(selectedRows(list), std::vector<int> { 0 });
        EXPECT_EQ(textsOf(other), std::vector<QString> { QStringLiteral("Y") });
        // Selecting entry 0 counts as a click on it: the dialog's buttons follow.
        if (row.pictures)
            EXPECT_TRUE(owner->Command4.isEnabled());
        else
            EXPECT_TRUE(owner->Command5.isEnabled() && owner->Command8.isEnabled());
        EXPECT_TRUE(closed());
    }
}

TEST_F(WinSeekTest, NothingSelectedStillCloses)
{
    owner->List1.addItem(QStringLiteral("X"));
    search::WinSeek& w = open(true);
    openFolder(pics);
    QTest::mouseClick(&w.cmdSearch, Qt::LeftButton);
    EXPECT_TRUE(closed());
    EXPECT_EQ(textsOf(owner->List1), std::vector<QString> { QStringLiteral("X") });
    EXPECT_EQ(owner->List2.count(), 0);
    // Command4 is enabled by List1_Click alone, so its disabled state shows that no click on the
    // list was reported.
    EXPECT_FALSE(owner->Command4.isEnabled());
}

TEST_F(WinSeekTest, SameFileTwiceIsListedTwice)
{
    for (int round = 0; round < 2; ++round) {
        search::WinSeek& w = open(true);
        openFolder(pics);
        click(w.filList, rowOf(w.filList, QStringLiteral("a.bmp")));
        QTest::mouseClick(&w.cmdSearch, Qt::LeftButton);
        // Must hold before the next round: while the window is open, the dialog's button only
        // brings it forward and no new one is built.
        ASSERT_TRUE(closed());
    }
    EXPECT_EQ(textsOf(owner->List1), (std::vector<QString> { text(pics + "/a.bmp"), text(pics + "/a.bmp") }));
}

TEST_F(WinSeekTest, CancelLeavesTheListsAsTheyAre)
{
    owner->List1.addItem(QStringLiteral("X"));
    search::WinSeek& w = open(true);
    openFolder(pics);
    // A file is selected first, so that cancelling has something it could have registered.
    click(w.filList, 0);
    QTest::mouseClick(&w.cmdExit, Qt::LeftButton);
    EXPECT_TRUE(closed());
    EXPECT_EQ(textsOf(owner->List1), std::vector<QString> { QStringLiteral("X") });
}

TEST_F(WinSeekTest, OddNamesRegisterAsTheirExactPath)
{
    const std::string folder = root + "/<b>b 月";
    fs::create_directories(folder);
    // Listed in the order the file list shows them: blank, then <, then b. Row numbers and indexes
    // into names therefore agree below. The byte 0xff never occurs in valid UTF-8.
    const std::vector<std::string> names { " lead and trail .bmp", "<i>x.bmp", "bad\xff.bmp" };
    const std::string prefix = folder + "/";
    for (const auto& n : names)
        writeFile(prefix + n, "x");
    search::WinSeek& w = open(true);
    openFolder(folder);
    ASSERT_EQ(w.filList.count(), 3);
    click(w.filList, 0);
    // Shift extends the selection from row 0 to row 2, which takes in the row between.
    click(w.filList, 2, Qt::ShiftModifier);
    QTest::mouseClick(&w.cmdSearch, Qt::LeftButton);
    // Stops here on another count, since item() returns null for a row that does not exist.
    ASSERT_EQ(owner->List1.count(), 3);
    EXPECT_EQ(owner->List1.item(0)->text(), text(folder + "/" + names[0]));
    EXPECT_EQ(owner->List1.item(1)->text(), text(folder + "/" + names[1]));
    EXPECT_EQ(owner->List1.item(2)->text(), QString::fromUtf8(folder + "/bad\uFFFD.bmp"));
    // The text cannot carry the byte; what the dialog saves is the exact path.
    const std::vector<std::string> saved = controls::entryLines(owner->List1);
    EXPECT_EQ(saved,
        (std::vector<std::string> {
            folder + "/" + names[0], folder + "/" + names[1], folder + "/" + names[2] }));
}

// The process sees folder as its root folder "/" while this lives; the old
// root and current folder come back through descriptors kept open.
class ChangedRoot {
public:
    explicit ChangedRoot(const std::string& folder)
        : m_oldRoot(open("/", O_RDONLY | O_DIRECTORY))
        , m_oldCwd(open(".", O_RDONLY | O_DIRECTORY))
    {
        // The chain ends at the first step that fails. chroot leaves the current folder where it
        // was, so chdir must follow for relative paths to start in the new root.
        m_ok = m_oldRoot >= 0 && m_oldCwd >= 0 && chroot(folder.c_str()) == 0 && chdir("/") == 0;
    }
    ~ChangedRoot()
    {
        // The order matters: step into the old root through its descriptor, make that folder the
        // root again, then return to the old current folder. A failure aborts the process, because
        // the tests after it would run under another root.
        if (m_ok && (fchdir(m_oldRoot) != 0 || chroot(".") != 0 || fchdir(m_oldCwd) != 0))
            std::abort();
        close(m_oldRoot);
        close(m_oldCwd);
    }
    bool ok() const { return m_ok; }

private:
    int m_oldRoot;
    int m_oldCwd;
    // Tells the destructor whether there is a change to undo.
    bool m_ok = false;
};

// Changing the root folder needs the superuser: run as the CTest entry
// winseek_as_root_test with the other such cases (WinSeekTest.cpp).
using WinSeekAsRoot = WinSeekTest;

TEST_F(WinSeekAsRoot, FileInARootFolderRegistersWithOneSeparator)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "changing the root folder needs root";
    // Written before the root changes, while the path through root can still be resolved.
    writeFile(root + "/empty/top.bmp", bmpBytes(2, 2));
    {
        // The block limits the change to the steps that need it: its end restores the old root,
        // also when an ASSERT leaves the test early.
        ChangedRoot inside(root + "/empty");
        ASSERT_TRUE(inside.ok());
        search::WinSeek& w = open(true);
        ASSERT_EQ(w.dirList.path(), "/");
        EXPECT_EQ(w.Label4.text(), QStringLiteral("/"));
        click(w.filList, rowOf(w.filList, QStringLiteral("top.bmp")));
        QTest::mouseClick(&w.cmdSearch, Qt::LeftButton);
    }
    // The entry keeps the path as seen inside the changed root. Folder "/" and name top.bmp give
    // /top.bmp, not //top.bmp.
    EXPECT_EQ(textsOf(owner->List1), std::vector<QString> { QStringLiteral("/top.bmp") });
}

} // namespace
} // namespace searchtest
