// The music preview on a scripted device: what "テスト" sends, the lock
// states, completion, "ストップ", failures and the window losing the focus.

#include "dialog/DialogFixture.h"
#include "mci/MciDevice.h"
#include "support/TestData.h"

#include <QMessageBox>

namespace {

using dialogtest::clickEntry;
using dialogtest::DialogTest;
using dialogtest::ScriptedMusicDevice;
using dialogtest::whenModal;

// Drives the dialog's music controls against a scripted device and checks which commands reach it,
// in which order, and which controls are enabled afterwards. A test first writes the settings
// file, since the dialog fills its lists from it on opening, then clicks through test() and reads
// the device's log. The four flags from lock() are compared with two fixed patterns, idle and
// playing. The end of a piece and failures come from the script: deliverDone() and raiseDone()
// report completion, and entries in failures make a named command fail. The last test goes through
// the platform's own device instead.
class MusicPreview : public DialogTest {
protected:
    // The lines go straight behind the section header, so each entry must bring its own CRLF. With
    // the default, a "テスト" right after opening plays the first entry, /m/song.mid.
    dialog::SCRSV2& openWithMusic(const std::string& lines = "/m/song.mid\r\n/m/bell.wav\r\n")
    {
        writeSettings("[Midi Wave Data]\r\n" + lines);
        return open();
    }
    // The states of List2, Command5, Command8, Command9.
    static std::vector<bool> lock(const dialog::SCRSV2& d)
    {
        return { d.List2.isEnabled(), d.Command5.isEnabled(), d.Command8.isEnabled(),
            d.Command9.isEnabled() };
    }
    // Clicks "テスト" and answers the message box it may show; returns its text.
    QString test(dialog::SCRSV2& d, bool expectMessage)
    {
        QString text;
        if (expectMessage) {
            // The handler has to be in place before the click, because the box is answered while
            // the click is still being processed. It fills text by reference, so the value is
            // there when mouseClick returns.
            whenModal([&](QWidget& modal) {
                auto* box = qobject_cast<QMessageBox*>(&modal);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->windowTitle(), QStringLiteral("ほしぞらｽｸﾘｰﾝｾｰﾊﾞｰ"));
                EXPECT_EQ(box->textFormat(), Qt::PlainText);
                EXPECT_EQ(box->buttons().size(), 1);
                text = box->text();
                box->accept();
            });
        }
        // With expectMessage false nothing is set up to answer a box, and the returned text stays
        // empty.
        QTest::mouseClick(&d.Command8, Qt::LeftButton);
        return text;
    }

    // Same order as in lock(), so idle means that only Command9 is disabled; playing is the exact
    // reverse.
    const std::vector<bool> idle { true, true, true, false };
    const std::vector<bool> playing { false, false, false, true };
};

TEST_F(MusicPreview, TestOpensWaitingAndPlaysNotifying)
{
    auto& d = openWithMusic();
    d.activateWindow();
    // hasFocus() is true only in an active window, so the focus check at the end depends on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    ASSERT_EQ(lock(d), idle);
    test(d, false);
    ASSERT_EQ(device->sent.size(), 2u);
    const ScriptedMusicDevice::Sent& opened = device->sent[0];
    EXPECT_EQ(opened.command, "open");
    EXPECT_EQ(opened.type, "Sequencer");
    EXPECT_EQ(opened.file, "/m/song.mid");
    EXPECT_TRUE(opened.wait);
    EXPECT_FALSE(opened.notify);
    EXPECT_FALSE(opened.shareable);
    EXPECT_EQ(device->sent[1].command, "play");
    // This flag is what later brings the completion; the open before it waits and asks for no
    // notification.
    EXPECT_TRUE(device->sent[1].notify);
    EXPECT_EQ(lock(d), playing);
    EXPECT_TRUE(d.Command9.hasFocus()) << "the focus goes with the one button left to press";
}

TEST_F(MusicPreview, DeviceTypeFollowsTheEnding)
{
    const struct {
        const char* entry;
        const char* type; // the device starts with no type
    } rows[] = {
        { "/m/a.mid", "Sequencer" },
        { "/m/a.MID", "Sequencer" },
        { "/m/a.Mid", "Sequencer" },
        { "/m/a.WAV", "WaveAudio" },
        { "/m/a.Wav", "WaveAudio" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entry);
        auto& d = openWithMusic("/m/first.mid\r\n/m/second.mid\r\n");
        // The text is changed after opening, so the name and the type must come from the list
        // entry as it stands at the click, not from the settings file.
        d.List2.item(1)->setText(QString::fromLatin1(row.entry));
        clickEntry(d.List2, 1);
        test(d, false);
        EXPECT_EQ(device->sent[0].type, row.type);
        EXPECT_EQ(device->sent[0].file, row.entry);
        // Each pass reads sent[0] as its own open command, so each row gets a new dialog.
        dialog.reset();
    }
    // An ending of no known kind keeps the type of the piece before.
    auto& d = openWithMusic("/m/first.mid\r\n/m/second.wav\r\n");
    test(d, false);
    // The list and Command8 are disabled while a piece plays; without this stop the next clicks
    // would have no effect.
    QTest::mouseClick(&d.Command9, Qt::LeftButton);
    d.List2.item(1)->setText(QStringLiteral("/m/notes.txt"));
    clickEntry(d.List2, 1);
    // Drops the commands of first.mid, so that sent[0] below is the open of the changed entry.
    device->sent.clear();
    test(d, false);
    EXPECT_EQ(device->sent[0].type, "Sequencer");
    // Blanks after the name: the last three characters are "av ", trimmed "av".
    QTest::mouseClick(&d.Command9, Qt::LeftButton);
    // Row 1 is still selected from the click before, so changing its text is enough.
    d.List2.item(1)->setText(QStringLiteral("/m/bell.wav "));
    device->sent.clear();
    test(d, false);
    EXPECT_EQ(device->sent[0].type, "Sequencer");
}

TEST_F(MusicPreview, CompletionClosesAndUnlocks)
{
    auto& d = openWithMusic();
    test(d, false);
    ASSERT_EQ(lock(d), playing);
    ASSERT_TRUE(device->deliverDone()) << "the play was sent with the notify flag";
    // A piece that ran to its end is only closed; "stop" is sent just when the user or a focus
    // change cuts it short.
    EXPECT_EQ(device->commands(), (std::vector<std::string> { "open", "play", "close" }));
    EXPECT_EQ(lock(d), idle);
}

TEST_F(MusicPreview, StopStopsClosesAndUnlocksAtOnce)
{
    auto& d = openWithMusic();
    test(d, false);
    QTest::mouseClick(&d.Command9, Qt::LeftButton);
    EXPECT_EQ(device->commands(), (std::vector<std::string> { "open", "play", "stop", "close" }));
    EXPECT_EQ(lock(d), idle);
    // A completion that comes after that only closes once more.
    EXPECT_FALSE(device->donePending());
    // Nothing is pending after the stop, so the completion is forced here instead of being
    // delivered from an earlier play.
    device->raiseDone();
    EXPECT_EQ(device->commands().back(), "close");
    EXPECT_EQ(lock(d), idle);
}

TEST_F(MusicPreview, OkDuringThePreviewSavesAndEnds)
{
    auto& d = openWithMusic();
    test(d, false);
    ASSERT_EQ(lock(d), playing);
    // Command2 stays usable during a piece, and the entries are read from List2 although it is
    // disabled at that moment.
    QTest::mouseClick(&d.Command2, Qt::LeftButton);
    EXPECT_EQ(ends, std::vector<int> { 0 });
    const auto bytes = settingsBytes();
    ASSERT_TRUE(bytes.has_value());
    EXPECT_NE(bytes->find("[Midi Wave Data]\r\n/m/song.mid\r\n/m/bell.wav\r\n"), std::string::npos)
        << "the locked list is saved whole";
}

TEST_F(MusicPreview, FailedOpenShowsNameAndReasonAndChangesNothing)
{
    // The tags in the name would vanish if the box took its text as rich text; the expected
    // message has them letter for letter, with the reason following without a separator.
    auto& d = openWithMusic("/m/<b>x</b>.mid\r\n");
    device->failures.push_back({ "open", {}, 275, "ファイルが見つかりません。" });
    const QString text = test(d, true);
    EXPECT_EQ(text, QStringLiteral("/m/<b>x</b>.midファイルが見つかりません。"));
    EXPECT_EQ(device->commands(), std::vector<std::string> { "open" });
    EXPECT_EQ(lock(d), idle) << "the user can try again";
    device->failures.clear();
    test(d, false);
    EXPECT_EQ(lock(d), playing);
}

TEST_F(MusicPreview, FailedPlayShowsTheMessageAndLeavesTheDeviceClosed)
{
    auto& d = openWithMusic();
    // The open succeeds and only the play fails, so here, unlike after a failed open, there is a
    // device to close.
    device->failures.push_back({ "play", {}, 306, "音を出す装置がありません。" });
    const QString text = test(d, true);
    EXPECT_EQ(text, QStringLiteral("/m/song.mid音を出す装置がありません。"));
    EXPECT_EQ(lock(d), idle);
    // Closed, so that the next try may open it again.
    EXPECT_EQ(device->commands(), (std::vector<std::string> { "open", "play", "close" }));
}

TEST_F(MusicPreview, TestWithTheListEmptiedShowsTheReasonAlone)
{
    auto& d = openWithMusic();
    d.List2.selectAll();
    QTest::mouseClick(&d.Command5, Qt::LeftButton);
    ASSERT_EQ(d.List2.count(), 0);
    ASSERT_TRUE(d.Command8.isEnabled());
    device->failures.push_back({ "open", {}, 275, "ファイルが見つかりません。" });
    EXPECT_EQ(test(d, true), QStringLiteral("ファイルが見つかりません。"));
    // The open is still sent with an empty name; the device's refusal, not a check of the list,
    // produces the message.
    EXPECT_EQ(device->sent[0].file, "");
}

TEST_F(MusicPreview, OnlyTheWindowItselfLosingTheFocusStopsTheMusic)
{
    auto& d = openWithMusic();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    test(d, false);
    ASSERT_EQ(lock(d), playing);
    // The focus moving between controls leaves the music alone.
    d.Command1.setFocus(Qt::MouseFocusReason);
    d.Command2.setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(device->commands(), (std::vector<std::string> { "open", "play" }));
    // The window itself held the focus and gives it up.
    d.setFocus(Qt::OtherFocusReason);
    // Without this the next line would take no focus from the window, and the test would prove
    // nothing.
    ASSERT_TRUE(d.hasFocus());
    d.Command1.setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(device->commands(), (std::vector<std::string> { "open", "play", "stop", "close" }));
    // Losing the focus closes the device but leaves the controls locked, so the lock state does
    // not tell whether music is sounding.
    EXPECT_EQ(lock(d), playing) << "nothing else: ストップ still unlocks";
    QTest::mouseClick(&d.Command9, Qt::LeftButton);
    EXPECT_EQ(lock(d), idle);
}

} // namespace

namespace {

// The dialog on the platform's own device, under SDL's dummy audio driver.
TEST_F(DialogTest, PlatformDevicePlaysAndReportsInTheSameWay)
{
    const std::string wave = support::testData("music/good/kick.wav").string();
    writeSettings("[Midi Wave Data]\r\n" + wave + "\r\n/nowhere/gone.wav\r\n");
    // Built directly and not through open(), so that no scripted device takes the place of the
    // real one. There is no command log here; the enabled buttons and the message are the
    // evidence.
    dialog = std::make_unique<dialog::SCRSV2>();
    dialog->Show();
    auto& d = *dialog;
    QTest::mouseClick(&d.Command8, Qt::LeftButton);
    EXPECT_FALSE(d.Command8.isEnabled());
    EXPECT_TRUE(d.Command9.isEnabled());
    QTest::mouseClick(&d.Command9, Qt::LeftButton);
    EXPECT_TRUE(d.Command8.isEnabled());
    EXPECT_TRUE(d.List2.isEnabled());

    clickEntry(d.List2, 1);
    QString text;
    whenModal([&](QWidget& modal) {
        text = qobject_cast<QMessageBox*>(&modal)->text();
        qobject_cast<QMessageBox*>(&modal)->accept();
    });
    QTest::mouseClick(&d.Command8, Qt::LeftButton);
    // The same form as on the scripted device: the name, then the reason, with nothing between
    // them.
    EXPECT_EQ(text, QStringLiteral("/nowhere/gone.wav") + mci::mciErrorMessage(mci::kFileNotFound));
    EXPECT_TRUE(d.Command8.isEnabled());
}

} // namespace
