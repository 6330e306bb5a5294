// The settings dialog as it opens: its controls as the control table builds
// them, the initial state without a settings file, the state a settings file
// gives, the keyboard's way through it.

#include "dialog/DialogFixture.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

namespace {

using dialogtest::DialogTest;

// Qt takes the message handler as a plain function pointer, so the lambda below can't capture
// anything and has to collect into a global.
QStringList g_warnings;

TEST_F(DialogTest, ControlsStandWhereTheTablePutsThem)
{
    // Every row finds its control of the right kind in the right container.
    g_warnings.clear();
    // The handler goes in before open(), because the messages of interest come while the dialog is
    // being built. While it is installed, messages with another prefix are dropped, so it is taken
    // out again straight after.
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
              if (m.startsWith(QLatin1String("SCRSV2.table")))
                  g_warnings << m;
          });
    auto& d = open();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(QLatin1Char('\n')).toStdString();
    // Pixels = twips / 15, both edges rounded.
    const struct {
        // Rounding the edges and not the width can change a width by a pixel: left 10 and width
        // 130 twips give edges at 1 and 9, so 8 pixels, while 130 / 15 alone would round to 9.
        const char* name;
        QWidget* control;
        QWidget* container;
        QRect pixels;
    } rows[] = {
        { "Command2", &d.Command2, &d, { 488, 8, 121, 33 } },
        { "Frame2", &d.Frame2, &d, { 16, 8, 209, 81 } },
        { "PicCOLOR", &d.PicCOLOR, &d.Frame2, { 24, 24, 73, 23 } },
        { "Label1", &d.Label1, &d.Frame4, { 160, 24, 49, 23 } },
        { "Command4", &d.Command4, &d.Frame1, { 472, 49, 121, 23 } },
        { "Option2", &d.Option2, &d.Frame5, { 8, 40, 113, 19 } },
        { "Command5", &d.Command5, &d.Frame3, { 344, 56, 123, 24 } },
        { "Frame6", &d.Frame6, &d.Frame3, { 472, 15, 129, 129 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // geometry() is relative to the parent widget, so a rectangle only means something
        // together with the right container.
        EXPECT_EQ(row.control->parentWidget(), row.container);
        EXPECT_EQ(row.control->geometry(), row.pixels);
    }
    EXPECT_EQ(d.size(), QSize(640, 439));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Screen Saver の設定"));
    EXPECT_FALSE(d.windowIcon().isNull());
    // The blanks at the end of the caption are part of the button's text and must survive the
    // table's parsing.
    EXPECT_EQ(d.Command4.text(), QStringLiteral("削除  "));
    EXPECT_EQ(d.Command5.text(), QStringLiteral("削除  "));
    EXPECT_EQ(d.Option2.text(), QStringLiteral("ﾗﾝﾀﾞﾑに表示"));
    EXPECT_EQ(d.Frame3.title(), QStringLiteral("音楽(MIDI.WAV)"));
    // Label2 is hidden but in use: clicks on Command10 and Command11 leave the kind of search in
    // its text.
    EXPECT_FALSE(d.Label2.isVisible());
    EXPECT_EQ(d.Label2.text(), QStringLiteral("Label2"));
    EXPECT_EQ(d.Label1.alignment(), Qt::AlignCenter);
    EXPECT_EQ(d.palette().color(QPalette::Window), QColor(255, 255, 192));
}

TEST_F(DialogTest, ColoursAndFontsFollowTheTable)
{
    auto& d = open();
    const QColor yellow(255, 255, 192), blue(0, 0, 255), grey(192, 192, 192);
    EXPECT_EQ(d.Frame1.palette().color(QPalette::WindowText), blue);
    EXPECT_EQ(d.Option3.palette().color(QPalette::WindowText), blue);
    // The widget is asked for its background role because that role depends on the kind of widget.
    // The checks below name theirs outright: Base and Text for lists, Button for push buttons,
    // Window for a label.
    EXPECT_EQ(d.Option3.palette().color(d.Option3.backgroundRole()), yellow);
    // Inside a frame with blue text, the check box keeps the default text colour.
    EXPECT_EQ(
        d.Check1.palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::WindowText));
    EXPECT_EQ(d.Check1.palette().color(d.Check1.backgroundRole()), yellow);
    EXPECT_EQ(d.List1.palette().color(QPalette::Base), grey);
    EXPECT_EQ(d.List2.palette().color(QPalette::Text), QColor(0, 0, 128));
    EXPECT_EQ(d.Command8.palette().color(QPalette::Button), grey);
    EXPECT_EQ(d.Label1.palette().color(QPalette::Window), grey);
    // Disabled text stays grey, not the table's colour.
    EXPECT_EQ(d.Command8.palette().color(QPalette::Disabled, QPalette::ButtonText),
        QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText));

    // Point sizes become pixels at 96 dots per inch: 14.25 * 96 / 72 = 19, 9.75 gives 13 and 12
    // gives 16. A font set in pixels keeps its size whatever resolution the screen reports, so
    // texts go on fitting their fixed boxes.
    const struct {
        const char* name;
        QWidget* control;
        const char* family;
        int pixels;
        bool bold;
    } fonts[] = {
        { "Command2: ＭＳ ゴシック 14.25 bold", &d.Command2, "IPAGothic", 19, true },
        { "Command7: ＭＳ ゴシック 9.75 bold", &d.Command7, "IPAGothic", 13, true },
        { "Command10: ＭＳ Ｐゴシック 12", &d.Command10, "IPAPGothic", 16, false },
        { "Label1: ＭＳ 明朝 14.25 bold", &d.Label1, "IPAMincho", 19, true },
        { "Frame1: ＭＳ ゴシック 12 bold", &d.Frame1, "IPAGothic", 16, true },
        { "List2: ＭＳ ゴシック 12", &d.List2, "IPAGothic", 16, false },
    };
    for (const auto& row : fonts) {
        SCOPED_TRACE(row.name);
        // family() returns the family that was asked for, not the one the system found, so this
        // checks the mapping from the table's font names even where the font is not installed.
        EXPECT_EQ(row.control->font().family(), QString::fromLatin1(row.family));
        EXPECT_EQ(row.control->font().pixelSize(), row.pixels);
        EXPECT_EQ(row.control->font().bold(), row.bold);
    }
}

TEST_F(DialogTest, OpensWithInitialValuesWithoutSettingsFile)
{
    auto& d = open();
    EXPECT_EQ(d.List1.count(), 0);
    EXPECT_EQ(d.List2.count(), 0);
    EXPECT_EQ(d.PicCOLOR.backColor(), 0);
    EXPECT_FALSE(d.Check1.isChecked());
    EXPECT_EQ(d.HScroll1.value(), 50);
    EXPECT_EQ(d.Label1.text(), QString()) << "a number shows only once the scroll bar has moved";
    // The option buttons form two independent groups, Option1 with Option2 and Option3 to Option5,
    // so one button is checked in each.
    EXPECT_TRUE(d.Option1.isChecked());
    EXPECT_FALSE(d.Option2.isChecked());
    EXPECT_TRUE(d.Option4.isChecked());
    EXPECT_FALSE(d.Option3.isChecked());
    EXPECT_FALSE(d.Option5.isChecked());
    // Entries in both lists enable Command4, Command5 and Command8 on opening; Command9 stays
    // disabled even then, as the next test shows.
    for (QPushButton* b : { &d.Command4, &d.Command5, &d.Command8, &d.Command9 })
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(d.Image1.picture().isEmpty());
    // Centred on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // QRect::center() works in whole pixels and rounds, so a centred window can be off by one when
    // its size and the screen's differ in parity.
    EXPECT_LE(std::abs(d.frameGeometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(d.frameGeometry().center().y() - screen.center().y()), 1);
}

TEST_F(DialogTest, SettingsFileSelectsFirstEntriesAsClicks)
{
    // The sizes tell the pictures apart: the preview is recognised by its size alone.
    const QString first = picture(QStringLiteral("first.bmp"), 30, 20);
    const QString second = picture(QStringLiteral("second.bmp"), 10, 10);
    // The colour is stored as 00BBGGRR, so 16711680, or 0xFF0000, is pure blue. opBackColor2=1
    // checks Check1, opRandom=1 selects Option2 and opRmusic=2 selects Option3, each differing
    // from the state without a file.
    writeSettings("[Screen Option]\r\nopDate=2026/12/21\r\nopBackColor=16711680\r\nopBackColor2=1\r\n"
                  "opSpeed=30\r\nopRandom=1\r\nopRmusic=2\r\n[Bmp Data]\r\n"
        + first.toStdString() + "\r\n" + second.toStdString()
        + "\r\n[Midi Wave Data]\r\n/m/one.mid\r\n/m/two.wav\r\n");
    auto& d = open();
    // item() returns null past the end, so the counts are asserted before entries are read.
    ASSERT_EQ(d.List1.count(), 2);
    EXPECT_EQ(d.List1.item(1)->text(), second);
    ASSERT_EQ(d.List2.count(), 2);
    EXPECT_EQ(d.List1.currentRow(), 0);
    EXPECT_TRUE(d.List1.item(0)->isSelected());
    EXPECT_FALSE(d.List1.item(1)->isSelected());
    EXPECT_EQ(d.List2.currentRow(), 0);
    EXPECT_TRUE(d.List2.item(0)->isSelected());
    EXPECT_EQ(d.Image1.picture().sizePixels(), QSize(30, 20)) << "the first picture in the preview";
    EXPECT_TRUE(d.Command4.isEnabled());
    EXPECT_TRUE(d.Command5.isEnabled());
    EXPECT_TRUE(d.Command8.isEnabled());
    EXPECT_FALSE(d.Command9.isEnabled());
    EXPECT_EQ(d.PicCOLOR.backColor(), 16711680);
    EXPECT_TRUE(d.Check1.isChecked());
    EXPECT_EQ(d.HScroll1.value(), 30);
    EXPECT_EQ(d.Label1.text(), QStringLiteral("30"));
    EXPECT_TRUE(d.Option2.isChecked());
    EXPECT_FALSE(d.Option1.isChecked());
    EXPECT_TRUE(d.Option3.isChecked());
    EXPECT_FALSE(d.Option4.isChecked());
}

// A speed outside 0 to 100 ends the reading: what came before it stays, what follows is not read,
// and the scroll bar keeps 50 with Label1 empty. An unknown music mode is only passed over, and
// the lines after it still count.
TEST_F(DialogTest, ReadingStopsAtABadValue)
{
    // In the second case a.bmp is added, opSpeed=-1 is recognised even inside the list section,
    // and b.bmp is not reached, so one picture remains. The cases with a path but no section
    // header show that such a line goes to the picture list. Blanks around a key and its value are
    // ignored.
    const struct {
        const char* name;
        std::string text;
        int speed;
        QString label1;
        int pictures;
        bool option4;
    } rows[] = {
        { "speed above the range stops before the lists", "opSpeed=9999\r\n[Bmp Data]\r\n/p/a.bmp\r\n", 50,
            {}, 0, true },
        { "speed -1 lies below the range", "[Bmp Data]\r\n/p/a.bmp\r\nopSpeed=-1\r\n/p/b.bmp\r\n", 50, {}, 1,
            true },
        { "the upper bound itself", "opSpeed=100\r\n/p/a.bmp\r\n", 100, QStringLiteral("100"), 1, true },
        { "the lower bound itself", " opSpeed=0 \r\n/p/a.bmp\r\n", 0, QStringLiteral("0"), 1, true },
        { "a music mode that is no digit of the three", "opRmusic=7\r\n/p/a.bmp\r\n", 50, {}, 1, true },
        { "speed 50 still shows in Label1", "opSpeed=50\r\n", 50, QStringLiteral("50"), 0, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeSettings(row.text);
        auto& d = open();
        EXPECT_EQ(d.HScroll1.value(), row.speed);
        // In the last case the file's speed equals the starting value, so the scroll bar has
        // nothing to change, yet Label1 must still show 50.
        EXPECT_EQ(d.Label1.text(), row.label1);
        EXPECT_EQ(d.List1.count(), row.pictures);
        EXPECT_EQ(d.Option4.isChecked(), row.option4);
        // Without this, open() would build the next dialog while the old one still exists, since
        // the assignment destroys the old one only after the new one is made.
        dialog.reset();
    }
}

// The first entry exists but holds no picture. The dialog must open all the same, with Command4
// enabled so that the bad entry can be removed.
TEST_F(DialogTest, UnloadableFirstPictureLeavesPreviewEmpty)
{
    QFile text(dir.filePath(QStringLiteral("notes.bmp")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    // Closing flushes the bytes to disk before the dialog reads the file through its path.
    text.close();
    writeSettings("[Bmp Data]\r\n" + text.fileName().toStdString() + "\r\n/gone/away.bmp\r\n");
    auto& d = open();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.Image1.picture().isEmpty());
    EXPECT_TRUE(d.Command4.isEnabled());
}

TEST_F(DialogTest, TabGoesThroughTheControlsInTableOrder)
{
    // The paths need not exist; the entries are there to enable the buttons that depend on a
    // filled list.
    writeSettings("[Bmp Data]\r\n/p/a.bmp\r\n[Midi Wave Data]\r\n/m/a.mid\r\n");
    auto& d = open();
    d.activateWindow();
    // Without an active window there is no focus widget, and the loop below would follow a null
    // pointer.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.Command2.setFocus(Qt::TabFocusReason);
    std::vector<std::string> visited;
    // The focus starts on Command2, so the empty list lets the first round through; after that,
    // coming back to Command2 ends the walk. The limit of 30 stops a tab chain that never returns
    // there, and the comparison then fails instead of the test hanging.
    for (int i = 0; i < 30 && (visited.empty() || QApplication::focusWidget() != &d.Command2); ++i) {
        visited.push_back(QApplication::focusWidget()->objectName().toStdString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Disabled buttons are passed over; in each group of option buttons the
    // selected one takes the focus.
    const std::vector<std::string> expected
        = { "Command2", "List1", "Command1", "Command4", "Command5", "List2", "HScroll1", "Command7",
              "Command8", "Option1", "Option4", "Check1", "Command10", "Command11" };
    EXPECT_EQ(visited, expected);
}

// Screen readers get the caption without its trailing blanks, so Command4 is read as 削除. Controls
// with no caption of their own need a name too: List2 has the same text as Frame3's title.
TEST_F(DialogTest, ControlsCarryAccessibleNames)
{
    auto& d = open();
    const struct {
        QWidget* control;
        const char* name;
    } rows[] = {
        { &d.Command2, "ＯＫ" },
        { &d.Command4, "削除" },
        { &d.Command1, "設定 ..." },
        { &d.List1, "画像(BMP)" },
        { &d.List2, "音楽(MIDI.WAV)" },
        { &d.HScroll1, "速さ" },
        { &d.PicCOLOR, "背景の色" },
        { &d.Option3, "ﾗﾝﾀﾞﾑに演奏" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.control->accessibleName(), QString::fromUtf8(row.name)) << row.name;
}

} // namespace
