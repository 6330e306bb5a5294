// The window builder on a small window of its own: boxes, captions, states,
// colours, the faults it reports, the tab order, and the placement.

#include "controls/Builder.h"

#include "controls/ColourBox.h"
#include "controls/ImageBox.h"
#include "desktop/Screens.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A window with one control of several kinds.
class Sample : public QWidget {
public:
    // The order of these members matters. Command1 and Check1 have Frame1 as their parent, so it
    // must be constructed before them; and since members are destroyed in reverse, they leave
    // their parent before it goes. A parent still holding them would delete them as if they came
    // from the heap.
    QGroupBox Frame1 { this };
    QPushButton Command1 { &Frame1 };
    QCheckBox Check1 { &Frame1 };
    QLabel Label1 { this };
    QScrollBar HScroll1 { Qt::Horizontal, this };
    QListWidget List1 { this };
    controls::ColourBox PicCOLOR { this };
    controls::ImageBox Image1 { this };

    // Qt gives a scroll bar no focus by default, and the tab order test starts its walk at this
    // one and expects it in the result.
    Sample() { HScroll1.setFocusPolicy(Qt::StrongFocus); } // as the dialog's takes the focus

    // Builds the window from the table's text and returns the faults found; an empty list means
    // that every row and every member fitted. The names in the map tie the rows to the members, so
    // a member added above needs its entry here and its row in kTable. MMControl1, of kind device,
    // has a row but no member, and that is no fault.
    QStringList build(const char* text)
    {
        return controls::buildWindow(*this, controls::parseControlTable(QString::fromUtf8(text)),
            { { "Frame1", &Frame1 }, { "Command1", &Command1 }, { "Check1", &Check1 }, { "Label1", &Label1 },
                { "HScroll1", &HScroll1 }, { "List1", &List1 }, { "PicCOLOR", &PicCOLOR },
                { "Image1", &Image1 } });
    }
};

// Every member in its container; fifteen twips are one pixel.
const char* const kTable = R"(
Sample   | window    | -      | "見本"        | 0    | 0   | 6000 | 4500 | -                   | -  | 255,255,192 | -       | -             | -  | -
Frame1   | frame     | window | "背景の色"    | 150  | 300 | 3000 | 1500 | -                   | 5  | 255,255,192 | 0,0,255 | ＭＳ ゴシック | 12 | bold
Command1 | button    | Frame1 | "削除  "      | 150  | 150 | 1500 | 450  | disabled            | 3  | 192,192,192 | -       | -             | -  | -
Check1   | check     | Frame1 | "グラデーション" | 150  | 750 | 1500 | 300  | checked             | 1  | 255,255,192 | -       | -             | -  | -
Label1   | label     | window | "<b>x</b> & y" | 3300 | 300 | 750  | 345  | centred             | 2  | 192,192,192 | 0,0,0   | ＭＳ 明朝     | 14.25 | bold
HScroll1 | scrollbar | window | ""            | 3300 | 900 | 1500 | 345  | value=30            | 0  | -           | -       | -             | -  | -
List1    | list      | window | ""            | 3300 | 1500 | 1500 | 1500 | -                  | 4  | 192,192,192 | 0,0,128 | -             | -  | -
PicCOLOR | picture   | window | ""            | 150  | 3000 | 1095 | 350  | backColor=16711680  | -  | -           | -       | -             | -  | -
Image1   | image     | window | ""            | 1500 | 3000 | 1500 | 1050 | hidden              | -  | -           | -       | -             | -  | -
MMControl1 | device  | window | ""            | -    | -   | -    | -    | hidden              | 19 | -           | -       | -             | -  | -
)";

// Twips become pixels by a division by 15, and a position counts from the control's own container:
// Command1 at 150, 150 lies at 10, 10 inside Frame1, not in the window.
TEST(Builder, ControlsTakeTheirRows)
{
    Sample w;
    EXPECT_EQ(w.build(kTable), QStringList());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("見本"));
    EXPECT_EQ(w.objectName(), QStringLiteral("Sample"));
    // 6000 x 4500 twips are 400 x 300 pixels. Equal minimum and maximum sizes keep the user from
    // resizing the window.
    EXPECT_EQ(w.minimumSize(), QSize(400, 300));
    EXPECT_EQ(w.maximumSize(), QSize(400, 300));
    // PicCOLOR shows the rounding of edges: its top is 3000 / 15 = 200 and its bottom 3350 / 15 =
    // 223.3, rounded to 223, which leaves a height of 23.
    const struct {
        const char* name;
        QWidget* control;
        QRect pixels;
    } boxes[] = {
        { "Frame1", &w.Frame1, { 10, 20, 200, 100 } },
        { "Command1", &w.Command1, { 10, 10, 100, 30 } },
        { "Label1, 345 twips are 23 pixels", &w.Label1, { 220, 20, 50, 23 } },
        { "PicCOLOR, edges rounded", &w.PicCOLOR, { 10, 200, 73, 23 } },
    };
    for (const auto& row : boxes) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.control->geometry(), row.pixels);
        // The row's name may carry a remark after a comma; the part before it is the control's
        // name.
        EXPECT_EQ(row.control->objectName(), QString::fromLatin1(row.name).section(QLatin1Char(','), 0, 0));
    }
    EXPECT_EQ(w.Frame1.title(), QStringLiteral("背景の色"));
    // The caption keeps the two trailing blanks of the table; only the accessible name, checked
    // further down, loses them.
    EXPECT_EQ(w.Command1.text(), QStringLiteral("削除  "));
    EXPECT_EQ(w.Label1.text(), QStringLiteral("<b>x</b> & y"));
    EXPECT_EQ(w.Label1.textFormat(), Qt::PlainText) << "a caption is never markup";
    EXPECT_FALSE(w.Command1.isEnabled());
    EXPECT_TRUE(w.Check1.isChecked());
    EXPECT_EQ(w.Label1.alignment(), Qt::AlignCenter);
    EXPECT_EQ(w.HScroll1.value(), 30);
    EXPECT_EQ(w.PicCOLOR.backColor(), 16711680);
    // The window is not shown in this test, so isVisible() would be false for every control.
    // isHidden() tells the one hidden on purpose from those that merely wait for their window.
    EXPECT_TRUE(w.Image1.isHidden());
    EXPECT_FALSE(w.Label1.isHidden());
    EXPECT_EQ(w.Frame1.font().family(), QStringLiteral("IPAGothic"));
    EXPECT_TRUE(w.Frame1.font().bold());
    EXPECT_EQ(w.Command1.font().family(), QStringLiteral("IPAGothic"))
        << "a control without a font takes its frame's";
    EXPECT_EQ(w.Label1.font().family(), QStringLiteral("IPAMincho"));
    // 14.25 points at 96 dots an inch are 14.25 * 96 / 72 = 19 pixels.
    EXPECT_EQ(w.Label1.font().pixelSize(), 19);
    EXPECT_EQ(w.Label1.accessibleName(), QStringLiteral("<b>x</b> & y"));
    EXPECT_EQ(w.Command1.accessibleName(), QStringLiteral("削除")) << "without its trailing blanks";
    EXPECT_EQ(w.List1.accessibleName(), QStringLiteral("List1")) << "no caption, and none around it";
}

// Qt hands a container's palette down to its children unless they set their own. The builder must
// break that chain: a control whose row has "-" for a colour takes the application's, not the
// yellow or blue of what surrounds it.
TEST(Builder, ColoursLeftToTheTableTakeTheApplicationsNotTheContainers)
{
    Sample w;
    ASSERT_EQ(w.build(kTable), QStringList());
    const QPalette standard = QApplication::palette();
    const QColor yellow(255, 255, 192), blue(0, 0, 255), grey(192, 192, 192);
    EXPECT_EQ(w.palette().color(QPalette::Window), yellow);
    // A palette colour alone paints nothing behind a plain widget; the fill has to be switched on
    // as well. The label below needs the same, while the button and the list draw their own
    // surfaces.
    EXPECT_TRUE(w.autoFillBackground());
    EXPECT_EQ(w.Frame1.palette().color(QPalette::WindowText), blue);
    // The frame's blue text does not reach the check box inside it.
    EXPECT_EQ(w.Check1.palette().color(QPalette::WindowText), standard.color(QPalette::WindowText));
    // This yellow comes from the check box's own row, not from the frame, which happens to have
    // the same colour.
    EXPECT_EQ(w.Check1.palette().color(QPalette::Window), yellow);
    // A button's colour is its face; it paints no surface around it.
    EXPECT_EQ(w.Command1.palette().color(QPalette::Button), grey);
    EXPECT_FALSE(w.Command1.autoFillBackground());
    EXPECT_EQ(w.Command1.palette().color(QPalette::Disabled, QPalette::ButtonText),
        standard.color(QPalette::Disabled, QPalette::ButtonText))
        << "disabled text stays the standard grey";
    // A list's colours are its entries'.
    EXPECT_EQ(w.List1.palette().color(QPalette::Base), grey);
    EXPECT_EQ(w.List1.palette().color(QPalette::Text), QColor(0, 0, 128));
    EXPECT_FALSE(w.List1.autoFillBackground());
    EXPECT_EQ(w.Label1.palette().color(QPalette::Window), grey);
    EXPECT_TRUE(w.Label1.autoFillBackground());
    // The scroll bar's row has no colours at all and its container is yellow, so an inherited
    // colour would show here.
    EXPECT_EQ(w.HScroll1.palette().color(QPalette::Window), standard.color(QPalette::Window));
    EXPECT_FALSE(w.HScroll1.autoFillBackground());
}

// A bad row must yield its fault by name and leave the other rows built. Each row is joined to one
// good row for Frame1, the container that most of the bad ones name.
TEST(Builder, ReportsWhatDoesNotFitAndBuildsTheRest)
{
    const struct {
        const char* name;
        const char* row;
        const char* fault;
    } rows[] = {
        { "a row without its member",
            R"(Command9 | button | Frame1 | "x" | 0 | 0 | 15 | 15 | - | - | - | - | - | - | -)",
            "Command9: no such control" },
        { "a member of another kind",
            R"(Command1 | label | Frame1 | "x" | 0 | 0 | 15 | 15 | - | - | - | - | - | - | -)",
            "Command1: no control of kind label" },
        { "an unknown kind",
            R"(Command1 | knob | Frame1 | "x" | 0 | 0 | 15 | 15 | - | - | - | - | - | - | -)",
            "Command1: no control of kind knob" },
        { "in another container",
            R"(Command1 | button | window | "x" | 0 | 0 | 15 | 15 | - | - | - | - | - | - | -)",
            "Command1: not inside window" },
        { "an unknown state word",
            R"(Command1 | button | Frame1 | "x" | 0 | 0 | 15 | 15 | greyed | - | - | - | - | - | -)",
            "Command1: unknown state greyed" },
        { "a word the kind does not know",
            R"(Command1 | button | Frame1 | "x" | 0 | 0 | 15 | 15 | centred | - | - | - | - | - | -)",
            "Command1: unknown state centred" },
        { "a property the control lacks",
            R"(Command1 | button | Frame1 | "x" | 0 | 0 | 15 | 15 | pattern=*.mid | - | - | - | - | - | -)",
            "Command1: unknown state pattern=*.mid" },
        { "a value the property cannot take",
            R"(HScroll1 | scrollbar | window | "" | 0 | 0 | 15 | 15 | value=fifty | - | - | - | - | - | -)",
            "HScroll1: unknown state value=fifty" },
    };
    const QString good = QStringLiteral(
        R"(Frame1 | frame | window | "背景の色" | 150 | 300 | 3000 | 1500 | - | - | - | - | - | - | -)");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new window for each row, so that nothing set by one table is left for the next.
        Sample w;
        // The rows are text in UTF-8, joined by a line break: the good one first, then the bad
        // one.
        const QStringList faults = w.build((good + QLatin1Char('\n') + QString::fromUtf8(row.row)).toUtf8());
        // The other members have no row in this table.
        EXPECT_TRUE(faults.contains(QString::fromUtf8(row.fault)))
            << faults.join(QLatin1Char('\n')).toStdString();
        // Members without a row add faults of their own, so the list is searched for the expected
        // text and not compared whole.
        EXPECT_TRUE(faults.contains(QStringLiteral("List1: no row in the table")));
        EXPECT_FALSE(faults.contains(QStringLiteral("Frame1: no row in the table")));
        EXPECT_EQ(w.Frame1.geometry(), QRect(10, 20, 200, 100)) << "the good row is built";
    }
}

// The numbers in the table are HScroll1 0, Check1 1, Command1 3 and List1 4, which differs from
// the order in which the members are created.
TEST(Builder, TabOrderFollowsTheNumbersAmongControlsThatTakeTheFocus)
{
    Sample w;
    ASSERT_EQ(w.build(kTable), QStringList());
    // Label1 (2) and Frame1 (5) take no focus; PicCOLOR has no number.
    std::vector<QWidget*> order;
    // The focus chain is a ring, so the walk may start anywhere; it starts at the control numbered
    // 0 to make the result read in table order.
    QWidget* at = &w.HScroll1;
    // The test comes after the step, since the walk begins on the very control that ends it. Ten
    // tab stops without a return to it end the loop too, so that a wrong chain fails the
    // comparison.
    do {
        // Labels and frames are links of the ring as well and are passed over. Only the policy is
        // asked, not whether the control is enabled: Command1 is disabled by its row and still has
        // its place.
        if (at->focusPolicy() & Qt::TabFocus)
            order.push_back(at);
        at = at->nextInFocusChain();
    } while (at != &w.HScroll1 && order.size() < 10);
    const std::vector<QWidget*> expected { &w.HScroll1, &w.Check1, &w.Command1, &w.List1 };
    EXPECT_EQ(order, expected);
}

// Places are worked out for the outer frame, 4 pixels wider and higher than the client. For 400 x
// 300 that is 404 x 304, so left is (800 - 404) / 2 = 198 and top (800 - 304) / 2 = 248; for 401 x
// 301 the halves 197.5 and 247.5 go up to the same numbers.
TEST(Builder, PlacesTheOuterFrameAcrossTheScreen)
{
    // The expected points below hold for this screen alone, so any other size stops the test
    // before it compares them.
    ASSERT_EQ(desktop::primaryScreenGeometry(), QRect(0, 0, 800, 800));
    // The offscreen screen is 800 x 800 and gives a window a frame of 2
    // pixels a side.
    const struct {
        const char* name;
        // SixthOfWidth sets the top from the frame's width and leaves the height out: 404 / 6 =
        // 67.3 gives 67 for a client 500 high. The left edge is centred in both modes.
        controls::WindowTop top;
        QSize client;
        QPoint topLeft;
    } rows[] = {
        { "centred", controls::WindowTop::Centred, { 400, 300 }, { 198, 248 } },
        { "centred, halves rounded up", controls::WindowTop::Centred, { 401, 301 }, { 198, 248 } },
        { "a sixth of its width", controls::WindowTop::SixthOfWidth, { 400, 500 }, { 198, 67 } },
        { "a sixth of 405 is 67.5", controls::WindowTop::SixthOfWidth, { 401, 100 }, { 198, 68 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget w;
        w.setFixedSize(row.client);
        // A position unlike any expected one, so that a placement that did nothing would be
        // noticed.
        w.move(5, 5);
        controls::placeWindow(w, row.top);
        w.show();
        // Checked before the position, because the expected points rest on a frame of 2 pixels a
        // side.
        ASSERT_EQ(w.frameGeometry().size(), row.client + QSize(4, 4));
        EXPECT_EQ(w.frameGeometry().topLeft(), row.topLeft);
    }
}

} // namespace
