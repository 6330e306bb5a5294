// ＯＫ writes the settings file from the controls and ends the program;
// キャンセル ends it without touching the file; a file that cannot be
// written is reported and the dialog stays open.

#include "controls/ListEntries.h"
#include "dialog/DialogFixture.h"

#include <QDate>
#include <QMessageBox>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using dialogtest::clickIndicator;
using dialogtest::DialogTest;
using dialogtest::whenModal;

// The file's bytes with the date line taken out.
std::string withoutDate(const std::string& bytes)
{
    // The date differs from day to day, so exact comparisons leave it out. The cut runs from
    // "opDate=" through the CRLF ending that line, hence the + 2: "a\r\nopDate=2000/01/02\r\nb"
    // becomes "a\r\nb". Text without a date comes back unchanged.
    const auto at = bytes.find("opDate=");
    if (at == std::string::npos)
        return bytes;
    return bytes.substr(0, at) + bytes.substr(bytes.find("\r\n", at) + 2);
}

TEST_F(DialogTest, OkRightAfterOpeningWritesTheInitialValues)
{
    auto& d = open();
    QTest::mouseClick(&d.Command2, Qt::LeftButton);
    const auto bytes = settingsBytes();
    ASSERT_TRUE(bytes.has_value());
    // No settings file existed, so these are the dialog's own defaults. Both list sections get
    // their header even when they are empty.
    EXPECT_EQ(withoutDate(*bytes),
        "[Screen Option]\r\nopBackColor=0\r\nopBackColor2=0\r\nopSpeed=50\r\nopRandom=0\r\nopRmusic=1\r\n"
        "[Bmp Data]\r\n[Midi Wave Data]\r\n");
    EXPECT_EQ(ends, std::vector<int> { 0 });
}

TEST_F(DialogTest, OkWritesWhatTheControlsHold)
{
    // The colour line stands before any section header and is still read; saving puts it under
    // [Screen Option].
    writeSettings(
        "opBackColor=255\r\n[Bmp Data]\r\n/p/a.bmp\r\n/p/b.ico\r\n[Midi Wave Data]\r\n/m/a.mid\r\n");
    auto& d = open();
    // Together the three clicks take opBackColor2 and opRandom from 0 to 1 and opRmusic from 1 to
    // 0, so each differs from its default in the saved file.
    clickIndicator(d.Check1);
    clickIndicator(d.Option2);
    clickIndicator(d.Option5);
    QTest::keyClick(&d.HScroll1, Qt::Key_PageDown); // 50 + 10
    QTest::keyClick(&d.HScroll1, Qt::Key_Right); // + 1
    QTest::mouseClick(&d.Command2, Qt::LeftButton);
    const auto bytes = settingsBytes();
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(withoutDate(*bytes),
        "[Screen Option]\r\nopBackColor=255\r\nopBackColor2=1\r\nopSpeed=61\r\nopRandom=1\r\nopRmusic=0\r\n"
        "[Bmp Data]\r\n/p/a.bmp\r\n/p/b.ico\r\n[Midi Wave Data]\r\n/m/a.mid\r\n");
    // The date of saving, yyyy/mm/dd.
    const QString date = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    EXPECT_NE(bytes->find("\r\nopDate=" + date.toStdString() + "\r\n"), std::string::npos);
    EXPECT_EQ(ends, std::vector<int> { 0 });
}

// ＯＫ tests the music buttons in a fixed order. Clicks keep one selected;
// the rows that select two or none take the group's exclusivity away.
TEST_F(DialogTest, OkTestsTheMusicButtonsInTheirOrder)
{
    // The columns stand in the order in which the buttons are tested: Option5, Option3, Option4.
    const struct {
        const char* name;
        bool option5, option3, option4;
        const char* line;
    } rows[] = {
        { "no music", true, false, false, "\r\nopRmusic=0\r\n" },
        { "random music", false, true, false, "\r\nopRmusic=2\r\n" },
        { "music in list order", false, false, true, "\r\nopRmusic=1\r\n" },
        { "Option5 is tested before Option3", true, true, false, "\r\nopRmusic=0\r\n" },
        { "Option3 is tested before Option4", false, true, true, "\r\nopRmusic=2\r\n" },
        { "none selected falls back to list order", false, false, false, "\r\nopRmusic=1\r\n" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto& d = open();
        for (auto [option, checked] : { std::pair { &d.Option5, row.option5 }, { &d.Option3, row.option3 },
                 { &d.Option4, row.option4 } }) {
            // While a button is auto-exclusive, checking it unchecks its siblings, and the one
            // that is checked cannot be unchecked by setChecked(false). The rows with two or none
            // selected could not be set up otherwise.
            option->setAutoExclusive(false);
            option->setChecked(checked);
        }
        QTest::mouseClick(&d.Command2, Qt::LeftButton);
        const auto bytes = settingsBytes();
        ASSERT_TRUE(bytes.has_value());
        // The CRLF on both sides of the expected text makes it match a whole line. The file saved
        // by one row is read by the next, which does no harm because each row sets all three
        // buttons.
        EXPECT_NE(bytes->find(row.line), std::string::npos) << *bytes;
    }
}

TEST_F(DialogTest, EntriesOfAnotherCodePageAreSavedUnchanged)
{
    // "画像" and "音楽" in Shift-JIS: no valid UTF-8.
    const std::string picture = "/p/\x89\xe6\x91\x9c.bmp";
    const std::string music = "/m/\x89\xb9\x8a\x79.mid";
    writeSettings("[Bmp Data]\r\n/p/a.bmp\r\n" + picture + "\r\n/p/b.bmp\r\n[Midi Wave Data]\r\n");
    auto& d = open();
    // Read from the file, kept through a removal; registered from outside.
    d.List1.setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
    QTest::mouseClick(&d.Command4, Qt::LeftButton);
    controls::insertEntry(d.List2, 0, music);
    // Also inserted at 0, so it lands ahead of the entry before it: the file must list plain.wav
    // first, then the Shift-JIS name.
    controls::insertEntry(d.List2, 0, "/m/plain.wav");
    QTest::mouseClick(&d.Command2, Qt::LeftButton);
    const auto bytes = settingsBytes();
    ASSERT_TRUE(bytes.has_value());
    EXPECT_NE(bytes->find("[Bmp Data]\r\n/p/a.bmp\r\n" + picture + "\r\n[Midi Wave Data]\r\n/m/plain.wav\r\n"
                  + music + "\r\n"),
        std::string::npos);
}

TEST_F(DialogTest, CancelEndsWithoutTouchingTheFile)
{
    const std::string before = "opSpeed=20\r\n[Bmp Data]\r\n/p/a.bmp\r\n";
    writeSettings(before);
    auto& d = open();
    // Makes the controls differ from the file, so that a save by mistake would show in the
    // comparison.
    clickIndicator(d.Check1);
    QTest::mouseClick(&d.Command7, Qt::LeftButton);
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_EQ(ends, std::vector<int> { 0 });
}

TEST_F(DialogTest, CancelWithoutAFileLeavesNone)
{
    auto& d = open();
    QTest::mouseClick(&d.Command7, Qt::LeftButton);
    EXPECT_FALSE(settingsBytes().has_value());
    EXPECT_EQ(ends, std::vector<int> { 0 });
}

TEST_F(DialogTest, CloseBoxSavesNothing)
{
    const std::string before = "opSpeed=20\r\n";
    writeSettings(before);
    auto& d = open();
    clickIndicator(d.Check1);
    EXPECT_TRUE(d.close());
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_TRUE(ends.empty()) << "the program ends when its last window has closed, not at once";
}

// The settings folder is made unwritable in one of three ways; the message
// names the file and the system's reason, the old file stays, the dialog
// stays open, and once the folder is writable again ＯＫ saves.
TEST_F(DialogTest, OkThatCannotWriteReportsAndStaysOpen)
{
    const std::filesystem::path file = files::settingsFilePath();
    const std::filesystem::path folder = file.parent_path();
    const struct {
        const char* name;
        std::function<bool()> breakIt; // false: not possible here
        std::function<void()> mendIt;
        const char* reason;
    } rows[] = {
        { "read-only folder",
            [&] {
                writeSettings("opSpeed=20\r\n");
                // Takes away the right to create or replace files in the folder. An existing file
                // could still be overwritten in place, so this row expects a save that needs to
                // make a new entry in the folder.
                std::filesystem::permissions(
                    folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
                return geteuid() != 0; // the superuser writes anyway
            },
            [&] { std::filesystem::permissions(folder, std::filesystem::perms::owner_all); },
            "Permission denied" },
        { "a folder where the file should be",
            [&] {
                // The inner folder keeps the outer one from being empty, so a plain remove cannot
                // clear it out of the way.
                std::filesystem::create_directories(file / "inside");
                return true;
            },
            [&] { std::filesystem::remove_all(file); }, "directory" },
        { "a file where the folder should be",
            [&] {
                // The path now leads through an ordinary file, so the system's reason is about
                // something that is not a directory.
                std::filesystem::remove_all(folder);
                std::ofstream(folder) << "x";
                return true;
            },
            [&] { std::filesystem::remove(folder); }, "directory" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(file);
        auto& d = open();
        // Comes after open(), so the dialog starts from an intact folder and only the save meets
        // the obstacle.
        const bool broken = row.breakIt();
        if (!broken) {
            std::fprintf(stderr, "%s: not possible for this user, row skipped\n", row.name);
            // Needed for a skipped row too: breakIt has already changed the permissions by the
            // time it returns false.
            row.mendIt();
            dialog.reset();
            continue;
        }
        // Read after breakIt, so it records what can be read at that point, which may be nothing;
        // the failed save must leave exactly that.
        const auto before = files::readWholeFile(file.string());
        QString caption, text;
        // Starts as something other than PlainText, so the check below also fails if no box
        // appeared.
        Qt::TextFormat format = Qt::AutoText;
        whenModal([&](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            ASSERT_NE(box, nullptr);
            caption = box->windowTitle();
            text = box->text();
            format = box->textFormat();
            box->accept();
        });
        QTest::mouseClick(&d.Command2, Qt::LeftButton);
        EXPECT_EQ(caption, QStringLiteral("ほしぞらｽｸﾘｰﾝｾｰﾊﾞｰ"));
        EXPECT_TRUE(text.startsWith(QString::fromStdString(file.string()))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(row.reason), Qt::CaseInsensitive)) << text.toStdString();
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_TRUE(ends.empty());
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(files::readWholeFile(file.string()), before) << "the old file is intact";
        row.mendIt();
        // After the third row's mendIt the settings folder does not exist at all, so this save has
        // to create it as well.
        QTest::mouseClick(&d.Command2, Qt::LeftButton);
        EXPECT_EQ(ends, std::vector<int> { 0 }) << "the second try saves";
        EXPECT_TRUE(files::readWholeFile(file.string()).has_value());
        // The next row expects no recorded end after its failed save.
        ends.clear();
        dialog.reset();
        std::remove(file.c_str());
    }
}

} // namespace
