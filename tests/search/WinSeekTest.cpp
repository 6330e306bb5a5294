// The search window: its opening from the dialog in either mode, browsing
// folders and drives, and the preview.

#include "desktop/Screens.h"
#include "files/Volumes.h"
#include "search/Entries.h"
#include "search/WinSeekFixture.h"

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;
using searchtest::textsOf;

namespace searchtest {
namespace {

TEST_F(WinSeekTest, OpensInTheModeOfTheButtonPressed)
{
    const struct {
        const char* name;
        bool pictures;
        QString label;
        QString pattern;
        std::vector<QString> files;
        bool clickShows;
    } rows[] = {
        { "pictures", true, QStringLiteral("画像(BMP)"), QStringLiteral("*.Bmp;*.Wmf;*.Ico;*.Dib;*.Cur"),
            { "a.bmp", "B.BMP", "c.Bmp", "d.WMF", "e.ico", "f.Dib", "g.CUR" }, true },
        { "music", false, QStringLiteral("音楽(MIDI.WAV)"), QStringLiteral("*.mid;*.wav"),
            { "h.mid", "i.WAV" }, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        search::WinSeek& w = open(row.pictures);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("画像登録"));
        EXPECT_EQ(w.size(), QSize(551, 420));
        EXPECT_EQ(w.Label1.text(), row.label);
        EXPECT_EQ(w.filList.pattern(), row.pattern);
        openFolder(pics);
        EXPECT_EQ(w.Label4.text(), QString::fromStdString(pics));
        EXPECT_EQ(textsOf(w.filList), row.files);
        click(w.filList, 0);
        EXPECT_EQ(w.Image1.picture().isEmpty(), !row.clickShows);
        w.Image1.setPicture({});
        doubleClick(w.filList, 0);
        EXPECT_EQ(w.Image1.picture().isEmpty(), !row.clickShows);
        QTest::mouseClick(&w.cmdExit, Qt::LeftButton);
        EXPECT_TRUE(closed());
    }
}

TEST_F(WinSeekTest, OpensAtTheRootOfTheCurrentDrive)
{
    search::WinSeek& w = open(true);
    // The tests run in a folder of the root file system.
    EXPECT_EQ(w.dirList.path(), "/");
    EXPECT_EQ(w.Label4.text(), QStringLiteral("/"));
    EXPECT_EQ(w.dirList.item(0)->text(), QStringLiteral("/"));
    EXPECT_EQ(w.drvList.currentText(), QStringLiteral("/"));
    EXPECT_EQ(w.dirList.currentRow(), 0);
}

TEST_F(WinSeekTest, TopIsASixthOfItsOwnWidthAndLeftIsCentred)
{
    search::WinSeek& w = open(true);
    // The offscreen screen is 800 pixels wide and gives windows a frame of 2
    // pixels a side: outer width 555. Left 400 - 277.5, top 555 / 6 = 92.5,
    // rounded half up.
    ASSERT_EQ(desktop::primaryScreenGeometry().width(), 800);
    ASSERT_EQ(w.frameGeometry().size(), QSize(555, 424));
    EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(123, 93));
}

TEST_F(WinSeekTest, ClickPreviewsOnlyAFileItSelected)
{
    search::WinSeek& w = open(true);
    openFolder(pics);
    click(w.filList, 0); // a.bmp, 2 x 2
    EXPECT_EQ(w.Image1.picture().sizePixels(), QSize(2, 2));
    click(w.filList, 1, Qt::ControlModifier); // B.BMP joins, 3 x 3
    EXPECT_EQ(w.Image1.picture().sizePixels(), QSize(3, 3));
    click(w.filList, 1, Qt::ControlModifier); // B.BMP leaves the selection
    EXPECT_FALSE(w.filList.item(1)->isSelected());
    EXPECT_EQ(w.Image1.picture().sizePixels(), QSize(3, 3));
    QTest::keyClick(&w.filList, Qt::Key_Down); // keys move and select: c.Bmp
    EXPECT_EQ(w.Image1.picture().sizePixels(), QSize(4, 4));
    click(w.filList, 3); // d.WMF is no picture: the preview goes blank, the window stays
    EXPECT_TRUE(w.Image1.picture().isEmpty());
    EXPECT_TRUE(w.isVisible());
}

TEST_F(WinSeekTest, FolderListShowsThePathAndTheSubfoldersAndFollowsDoubleClicks)
{
    search::WinSeek& w = open(true);
    openFolder(root);
    // The path's rows run from the root of the drive that holds it: one for
    // the drive's root, one for each folder below it.
    const auto volumes = files::listVolumes();
    const int holding = files::volumeHolding(volumes, root);
    ASSERT_GE(holding, 0);
    const std::string& mountPoint = volumes[static_cast<std::size_t>(holding)].mountPoint;
    const std::string below = mountPoint == "/" ? root : root.substr(mountPoint.size());
    const int pathRows = static_cast<int>(std::count(below.begin(), below.end(), '/')) + 1;
    const auto rows = textsOf(w.dirList);
    ASSERT_EQ(static_cast<int>(rows.size()), pathRows + 2);
    EXPECT_EQ(rows[static_cast<std::size_t>(pathRows)].trimmed(), QStringLiteral("empty"));
    EXPECT_EQ(rows[static_cast<std::size_t>(pathRows) + 1].trimmed(), QStringLiteral("pics"));
    EXPECT_EQ(w.dirList.currentRow(), pathRows - 1);
    doubleClick(w.dirList, rowOf(w.dirList, QStringLiteral("pics")));
    EXPECT_EQ(w.dirList.path(), pics);
    EXPECT_EQ(w.Label4.text(), QString::fromStdString(pics));
    doubleClick(w.dirList, rowOf(w.dirList, QStringLiteral("sub")));
    EXPECT_EQ(textsOf(w.filList), std::vector<QString> { QStringLiteral("s.bmp") });
    doubleClick(w.dirList, 0); // the drive's root row
    EXPECT_EQ(w.dirList.path(), mountPoint);
}

TEST_F(WinSeekTest, LosingTheFocusOpensTheHighlightedFolder)
{
    search::WinSeek& w = open(true);
    openFolder(pics);
    QApplication::setActiveWindow(&w);
    w.dirList.setFocus();
    QTest::keyClick(&w.dirList, Qt::Key_Down); // from pics to its first subfolder, sub
    EXPECT_EQ(w.dirList.path(), pics);
    w.cmdSearch.setFocus();
    EXPECT_EQ(w.dirList.path(), pics + "/sub");
    EXPECT_EQ(w.Label4.text(), QString::fromStdString(pics + "/sub"));
    EXPECT_EQ(textsOf(w.filList), std::vector<QString> { QStringLiteral("s.bmp") });
}

TEST_F(WinSeekTest, NamesShowAsPlainTextAndPreviewByTheirBytes)
{
    const std::string folder = root + "/<b>bold <u>& 月";
    fs::create_directories(folder);
    const std::string bad = "bad\xff.bmp";
    writeFile(folder + "/" + bad, bmpBytes(5, 5));
    writeFile(folder + "/<img src=x> &amp;.bmp", bmpBytes(2, 2));
    search::WinSeek& w = open(true);
    openFolder(folder);
    EXPECT_EQ(w.Label4.textFormat(), Qt::PlainText);
    EXPECT_EQ(w.Label4.text(), QString::fromStdString(folder));
    EXPECT_EQ(textsOf(w.filList),
        (std::vector<QString> { QStringLiteral("<img src=x> &amp;.bmp"), QStringLiteral("bad\uFFFD.bmp") }));
    click(w.filList, 1);
    EXPECT_EQ(w.Image1.picture().sizePixels(), QSize(5, 5));
}

// Root reads every folder whatever its mode; without these two capabilities
// in effect it obeys the mode as any user does.
class WithoutReadOverride {
public:
    WithoutReadOverride()
    {
        syscall(SYS_capget, &m_header, m_saved);
        __user_cap_data_struct reduced[2] = { m_saved[0], m_saved[1] };
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        syscall(SYS_capset, &m_header, reduced);
    }
    ~WithoutReadOverride() { syscall(SYS_capset, &m_header, m_saved); }

private:
    __user_cap_header_struct m_header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct m_saved[2] {};
};

TEST_F(WinSeekTest, FolderThatCannotBeReadShowsEmptyAndTheWindowGoesOn)
{
    const std::string locked = root + "/locked";
    fs::create_directories(locked + "/inner");
    writeFile(locked + "/a.bmp", bmpBytes(2, 2));
    search::WinSeek& w = open(true);
    openFolder(root);
    {
        fs::permissions(locked, fs::perms::none);
        WithoutReadOverride asAUser;
        doubleClick(w.dirList, rowOf(w.dirList, QStringLiteral("locked")));
        fs::permissions(locked, fs::perms::owner_all);
    }
    EXPECT_EQ(w.dirList.path(), locked);
    EXPECT_EQ(w.Label4.text(), QString::fromStdString(locked));
    EXPECT_EQ(w.dirList.count(), w.dirList.currentRow() + 1) << "no subfolder rows";
    EXPECT_EQ(w.filList.count(), 0);
    // Usable: back to the parent, and a folder removed after it was listed
    // cannot be opened and changes nothing.
    doubleClick(w.dirList, w.dirList.currentRow() - 1);
    EXPECT_EQ(w.dirList.path(), root);
    fs::remove_all(root + "/empty");
    doubleClick(w.dirList, rowOf(w.dirList, QStringLiteral("empty")));
    EXPECT_EQ(w.dirList.path(), root);
    EXPECT_EQ(w.Label4.text(), QString::fromStdString(root));
    doubleClick(w.dirList, rowOf(w.dirList, QStringLiteral("pics")));
    EXPECT_EQ(w.filList.count(), 7);
}

// The cases that mount file systems, which needs the superuser: a suite of
// their own, run as the CTest entry winseek_as_root_test (shown as skipped
// for other users), so that winseek_test counts the passes of the others.
using WinSeekAsRoot = WinSeekTest;

// A RAM disk mounted in this process's private mount namespace.
class RamDisk {
public:
    explicit RamDisk(const std::string& at)
        : m_at(at)
    {
        fs::create_directories(at);
        m_mounted = mount("tsukimi3-test", at.c_str(), "tmpfs", 0, "size=1m") == 0;
    }
    ~RamDisk() { gone(); }
    bool mounted() const { return m_mounted; }
    void gone()
    {
        if (m_mounted)
            umount2(m_at.c_str(), MNT_DETACH);
        m_mounted = false;
        fs::remove_all(m_at);
    }

private:
    std::string m_at;
    bool m_mounted = false;
};

int driveRow(const search::WinSeek& w, const std::string& mountPoint)
{
    for (std::size_t i = 0; i < w.drvList.volumes().size(); ++i) {
        if (w.drvList.volumes()[i].mountPoint == mountPoint)
            return static_cast<int>(i);
    }
    return -1;
}

TEST_F(WinSeekAsRoot, ChoosingADriveShowsItsRootAndOneThatCannotBeReadGoesBack)
{
    if (!havePrivateMounts())
        GTEST_SKIP() << "no private mount namespace (needs root)";
    RamDisk disk(root + "/disk");
    ASSERT_TRUE(disk.mounted());
    writeFile(root + "/disk/r.bmp", bmpBytes(2, 2));
    RamDisk lost(root + "/lost");
    ASSERT_TRUE(lost.mounted());
    search::WinSeek& w = open(true);
    openFolder(pics);
    const int lostRow = driveRow(w, root + "/lost");
    const int diskRow = driveRow(w, root + "/disk");
    ASSERT_GE(lostRow, 0);
    ASSERT_GE(diskRow, 0);
    EXPECT_EQ(w.drvList.currentText(), QStringLiteral("/"));

    lost.gone();
    w.drvList.setCurrentIndex(lostRow);
    EXPECT_EQ(w.drvList.currentText(), QStringLiteral("/"));
    EXPECT_EQ(w.dirList.path(), pics);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    w.drvList.setCurrentIndex(diskRow);
    EXPECT_EQ(w.dirList.path(), root + "/disk");
    EXPECT_EQ(w.dirList.item(0)->text(), QString::fromStdString(root + "/disk"));
    EXPECT_EQ(w.Label4.text(), QString::fromStdString(root + "/disk"));
    EXPECT_EQ(textsOf(w.filList), std::vector<QString> { QStringLiteral("r.bmp") });
}

TEST_F(WinSeekAsRoot, OpensAtTheRootOfTheDriveHoldingTheCurrentFolder)
{
    if (!havePrivateMounts())
        GTEST_SKIP() << "no private mount namespace (needs root)";
    RamDisk disk(root + "/disk");
    ASSERT_TRUE(disk.mounted());
    fs::create_directories(root + "/disk/deep/er");
    const fs::path before = fs::current_path();
    fs::current_path(root + "/disk/deep/er");
    search::WinSeek& w = open(true);
    const fs::path after = fs::current_path();
    fs::current_path(before);
    EXPECT_EQ(w.dirList.path(), root + "/disk");
    EXPECT_EQ(w.drvList.currentText(), QString::fromStdString(root + "/disk"));
    EXPECT_EQ(after, root + "/disk") << "the root of the current drive is the current folder";
}

// The current drive's root becomes the process's current folder when the
// window opens and at every press of an "追加 ..." button; browsing drives
// and folders moves only the lists.
TEST_F(WinSeekAsRoot, OpeningAndTheAddButtonsEnterTheDrivesRootAndBrowsingLeavesIt)
{
    if (!havePrivateMounts())
        GTEST_SKIP() << "no private mount namespace (needs root)";
    RamDisk disk(root + "/disk");
    ASSERT_TRUE(disk.mounted());
    const std::string drive = root + "/disk";
    const std::string deep = drive + "/deep/er";
    fs::create_directories(deep);
    const fs::path before = fs::current_path();
    struct Restore {
        fs::path to;
        ~Restore() { fs::current_path(to); }
    } restore { before };

    // The window's own opening, without a button pressed first.
    fs::current_path(deep);
    seek = qobject_cast<search::WinSeek*>(search::WinSeek::Open(*owner));
    ASSERT_TRUE(seek);
    EXPECT_EQ(fs::current_path(), drive) << "opening";
    EXPECT_EQ(seek->dirList.path(), drive);

    openFolder(pics);
    EXPECT_EQ(fs::current_path(), drive) << "a folder on another drive";
    const int other = seek->drvList.findText(QStringLiteral("/"));
    ASSERT_GE(other, 0);
    seek->drvList.setCurrentIndex(other);
    EXPECT_EQ(seek->drvList.currentText(), QStringLiteral("/"));
    EXPECT_EQ(fs::current_path(), drive) << "another drive";
    openFolder(deep);
    EXPECT_EQ(fs::current_path(), drive) << "a folder below the root";
    QTest::mouseClick(&seek->cmdExit, Qt::LeftButton);
    ASSERT_TRUE(closed());
    EXPECT_EQ(fs::current_path(), drive) << "closing";

    // Each press, also while the window is open and only comes forward.
    fs::current_path(deep);
    search::WinSeek& w = open(false);
    EXPECT_EQ(fs::current_path(), drive) << "the music button";
    EXPECT_EQ(w.dirList.path(), drive);
    fs::current_path(deep);
    QTest::mouseClick(&owner->Command10, Qt::LeftButton);
    EXPECT_EQ(fs::current_path(), drive) << "the picture button, the window open";
    EXPECT_EQ(w.Label1.text(), QStringLiteral("音楽(MIDI.WAV)"));
}

TEST(JoinPath, NeverDoublesTheSeparatorAtARoot)
{
    EXPECT_EQ(search::joinPath("/", "a.bmp"), "/a.bmp");
    EXPECT_EQ(search::joinPath("/media/usb", "a.bmp"), "/media/usb/a.bmp");
    EXPECT_EQ(search::joinPath("/media/usb/", "a.bmp"), "/media/usb/a.bmp");
    EXPECT_EQ(search::joinPath("/pics", " a b .bmp"), "/pics/ a b .bmp");
}

} // namespace
} // namespace searchtest
