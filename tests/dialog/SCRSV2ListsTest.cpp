// List editing in the settings dialog: the clicks on the lists, removing
// entries, the colour dialog, the speed display and the search window.

#include "dialog/DialogFixture.h"
#include "files/Volumes.h"
#include "search/WinSeek.h"

#include <QColorDialog>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {

using dialogtest::clickEntry;
using dialogtest::DialogTest;
using dialogtest::whenModal;

// Copies the texts in row order, so that one comparison covers number, content and order.
std::vector<QString> entries(const QListWidget& list)
{
    std::vector<QString> out;
    out.reserve(static_cast<std::size_t>(list.count()));
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list.item(i)->text());
    return out;
}

// The pictures differ in width, so the preview's size tells which entry it shows: 30 x 8 can only
// be p3.bmp. The music paths name no real files, since List2's entries are only compared as text.
class ListEditing : public DialogTest {
protected:
    // Five pictures of widths 10 to 50, registered in that order.
    dialog::SCRSV2& openWithPictures()
    {
        std::string text = "[Bmp Data]\r\n";
        for (int i = 1; i <= 5; ++i) {
            names.push_back(picture(QStringLiteral("p%1.bmp").arg(i), 10 * i, 8));
            text += names.back().toStdString() + "\r\n";
        }
        writeSettings(text + "[Midi Wave Data]\r\n/m/a.mid\r\n/m/b.wav\r\n/m/c.mid\r\n");
        return open();
    }
    // Paths in list order. Each call of openWithPictures() appends five more, so a test that calls
    // it again must clear this first.
    std::vector<QString> names;
};

TEST_F(ListEditing, ClicksOnEntriesPreviewThem)
{
    auto& d = openWithPictures();
    // Rows count from 0, so row 2 is the third picture, 30 wide.
    clickEntry(d.List1, 2);
    EXPECT_EQ(d.List1.currentRow(), 2);
    EXPECT_EQ(d.Image1.picture().sizePixels(), QSize(30, 8));
    QTest::keyClick(&d.List1, Qt::Key_Down);
    EXPECT_EQ(d.Image1.picture().sizePixels(), QSize(40, 8))
        << "a key that moves the entry counts as a click";
    // The Down key left the current entry on row 3, so a Shift click on row 0 selects rows 0 to 3,
    // four entries. The preview follows the clicked end of the range, not its start.
    clickEntry(d.List1, 0, Qt::ShiftModifier);
    EXPECT_EQ(d.List1.selectedItems().size(), 4);
    EXPECT_EQ(d.Image1.picture().sizePixels(), QSize(10, 8)) << "the entry just clicked";
    // Selecting from code is no click; the caller runs the handler.
    d.List1.setCurrentRow(4, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(d.Image1.picture().sizePixels(), QSize(10, 8));
    d.List1_Click();
    EXPECT_EQ(d.Image1.picture().sizePixels(), QSize(50, 8));
}

TEST_F(DialogTest, SelectingFromCodeRunsNoClickHandler)
{
    auto& d = open();
    d.List1.insertItem(0, picture(QStringLiteral("a.bmp"), 4, 4));
    d.List2.insertItem(0, QStringLiteral("/m/a.mid"));
    d.List1.setCurrentRow(0, QItemSelectionModel::Select);
    d.List2.setCurrentRow(0, QItemSelectionModel::Select);
    // The buttons serve as the sign that a handler ran: they start disabled, and the selections
    // above are made from code. Code that fills a list must therefore call the click handlers
    // itself, or the buttons stay out of reach.
    EXPECT_FALSE(d.Command4.isEnabled());
    EXPECT_FALSE(d.Command8.isEnabled());
    d.List1_Click();
    d.List2_Click();
    EXPECT_TRUE(d.Command4.isEnabled());
    EXPECT_TRUE(d.Image1.picture().sizePixels() == QSize(4, 4));
    EXPECT_TRUE(d.Command5.isEnabled());
    EXPECT_TRUE(d.Command8.isEnabled());
}

// Removal acts on the selected entries alone. The adjacent pair matters: once row 1 is gone the
// old row 2 becomes row 1, and a loop counting upwards would step over it.
TEST_F(ListEditing, RemovingKeepsTheOthersInOrder)
{
    const struct {
        const char* name;
        // selected holds rows counted from 0 but kept holds picture numbers counted from 1:
        // selecting rows 0 and 4 removes pictures 1 and 5 and leaves 2, 3 and 4.
        std::vector<int> selected;
        std::vector<int> kept; // of the five pictures, 1-based
    } rows[] = {
        { "first and last", { 0, 4 }, { 2, 3, 4 } },
        { "two in a row in the middle", { 1, 2 }, { 1, 4, 5 } },
        { "nothing", {}, { 1, 2, 3, 4, 5 } },
        { "everything", { 0, 1, 2, 3, 4 }, {} },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        names.clear();
        auto& d = openWithPictures();
        // Opening the dialog selects the first entry, which must not slip into the case.
        d.List1.clearSelection();
        // A plain click replaces the selection and a Ctrl click toggles one entry, so clicking
        // each row once builds up exactly the wanted set.
        for (std::size_t i = 0; i < row.selected.size(); ++i)
            clickEntry(d.List1, row.selected[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
        if (row.selected.empty())
            d.List1.clearSelection();
        // The preview shows the entry clicked last, which is then removed itself. With rows 0 and
        // 4 that is the 50 x 8 picture, and it must still be shown after its entry has gone.
        const QSize previewed = d.Image1.picture().sizePixels();
        QTest::mouseClick(&d.Command4, Qt::LeftButton);
        std::vector<QString> expected;
        for (int k : row.kept)
            expected.push_back(names[static_cast<std::size_t>(k - 1)]);
        EXPECT_EQ(entries(d.List1), expected);
        // The button stays enabled even when the last entry has been removed.
        EXPECT_TRUE(d.Command4.isEnabled());
        EXPECT_EQ(d.Image1.picture().sizePixels(), previewed) << "the preview stays";
        EXPECT_EQ(d.List2.count(), 3) << "the other list is untouched";
        dialog.reset();
    }
}

TEST_F(ListEditing, RemovingMusicLeavesPicturesAlone)
{
    auto& d = openWithPictures();
    // Row 1 is /m/b.wav, with a neighbour on either side to show that the order holds.
    clickEntry(d.List2, 1);
    QTest::mouseClick(&d.Command5, Qt::LeftButton);
    EXPECT_EQ(
        entries(d.List2), (std::vector<QString> { QStringLiteral("/m/a.mid"), QStringLiteral("/m/c.mid") }));
    EXPECT_EQ(d.List1.count(), 5);
    EXPECT_TRUE(d.Command5.isEnabled());
    EXPECT_TRUE(d.Command8.isEnabled());
}

TEST_F(DialogTest, EntriesThatAreNoPicturesPreviewEmpty)
{
    const QString good = picture(QStringLiteral("good.bmp"), 6, 6);
    writeSettings("[Bmp Data]\r\n" + good.toStdString() + "\r\n/gone/away.bmp\r\n");
    auto& d = open();
    // The preview has to hold a picture first; only then does the empty one below prove that a
    // failed load clears it instead of leaving the old picture standing.
    ASSERT_FALSE(d.Image1.picture().isEmpty());
    clickEntry(d.List1, 1);
    EXPECT_TRUE(d.Image1.picture().isEmpty());
    EXPECT_TRUE(d.isVisible());
    clickEntry(d.List1, 0);
    EXPECT_EQ(d.Image1.picture().sizePixels(), QSize(6, 6)) << "the dialog goes on working";
}

TEST_F(DialogTest, NamesWithMarkupStayPlainText)
{
    // A file whose path holds what looks like markup: folder "<b>x<", file "b>.bmp".
    const QString name = picture(QStringLiteral("<b>x</b>.bmp"), 12, 7);
    writeSettings("[Bmp Data]\r\n" + name.toStdString() + "\r\n");
    auto& d = open();
    ASSERT_EQ(d.List1.count(), 1);
    EXPECT_EQ(d.List1.item(0)->text(), name);
    EXPECT_TRUE(name.endsWith(QLatin1String("<b>x</b>.bmp")));
    EXPECT_EQ(d.Image1.picture().sizePixels(), QSize(12, 7)) << "the name is taken as it stands";
    d.Label2.setText(name);
    // A QLabel left on automatic format would take this text for rich text and swallow the tags.
    EXPECT_EQ(d.Label2.textFormat(), Qt::PlainText);
}

// Three rounds on one dialog: cancel after picking a colour, accept one, then open again to see
// that the accepted colour is the new start.
TEST_F(DialogTest, ColourDialogStartsFromTheColourAndCancelChangesNothing)
{
    writeSettings("opBackColor=-16777201\r\n"); // no RGB colour: kept exactly unless a colour is chosen
    auto& d = open();
    QString title;
    QColor start;
    // The answer has to be arranged before the click, because the click doesn't return until the
    // modal dialog has closed. It runs from a timer inside that dialog's own event loop.
    whenModal([&](QWidget& modal) {
        auto* cd = qobject_cast<QColorDialog*>(&modal);
        ASSERT_NE(cd, nullptr);
        title = cd->windowTitle();
        start = cd->currentColor();
        // Another colour is picked before rejecting, so the test shows that cancel discards a
        // choice and not just that nothing was chosen.
        cd->setCurrentColor(QColor(1, 2, 3));
        cd->reject();
    });
    QTest::mouseClick(&d.Command1, Qt::LeftButton);
    EXPECT_EQ(title, QStringLiteral("色の設定"));
    // -16777201 is 0xFF00000F in 32 bits. Its low 24 bits are 0x00000F, and with red in the low
    // byte that is red 15, green 0, blue 0.
    EXPECT_EQ(start, QColor(0x0F, 0, 0)) << "the low 24 bits, red in the low byte";
    EXPECT_EQ(d.PicCOLOR.backColor(), -16777201);

    whenModal([&](QWidget& modal) {
        auto* cd = qobject_cast<QColorDialog*>(&modal);
        ASSERT_NE(cd, nullptr);
        cd->setCurrentColor(QColor(0x12, 0x34, 0x56));
        cd->accept();
    });
    QTest::mouseClick(&d.Command1, Qt::LeftButton);
    // Red 0x12 goes to the low byte, green 0x34 to the middle and blue 0x56 to the top: 0x563412.
    EXPECT_EQ(d.PicCOLOR.backColor(), 0x563412) << "00BBGGRR";
    EXPECT_EQ(d.PicCOLOR.grab().toImage().pixelColor(10, 10), QColor(0x12, 0x34, 0x56)) << "shown at once";

    whenModal([&](QWidget& modal) {
        start = qobject_cast<QColorDialog*>(&modal)->currentColor();
        qobject_cast<QColorDialog*>(&modal)->reject();
    });
    QTest::mouseClick(&d.Command1, Qt::LeftButton);
    EXPECT_EQ(start, QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(d.PicCOLOR.backColor(), 0x563412);
}

TEST_F(DialogTest, ThumbDragUpdatesLabel1WhileItMoves)
{
    auto& d = open();
    // The scroll bar's own way to fill this option is protected, so the values are copied by hand.
    // They must match the bar's state, or the style would compute the thumb's place for another
    // position and the press would miss it.
    QStyleOptionSlider option;
    option.initFrom(&d.HScroll1);
    option.orientation = Qt::Horizontal;
    option.minimum = d.HScroll1.minimum();
    option.maximum = d.HScroll1.maximum();
    option.sliderPosition = option.sliderValue = d.HScroll1.value();
    option.pageStep = d.HScroll1.pageStep();
    option.singleStep = d.HScroll1.singleStep();
    const QRect thumb = d.HScroll1.style()->subControlRect(
        QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &d.HScroll1);
    ASSERT_TRUE(thumb.isValid());
    QTest::mousePress(&d.HScroll1, Qt::LeftButton, {}, thumb.center());
    QTest::mouseMove(&d.HScroll1, thumb.center() + QPoint(20, 0));
    const QString whileDragging = d.Label1.text();
    EXPECT_FALSE(whileDragging.isEmpty());
    EXPECT_GT(whileDragging.toInt(), 50);
    // The comparison uses sliderPosition(), which follows the thumb during a drag, whereas value()
    // may change only on release.
    EXPECT_EQ(whileDragging.toInt(), d.HScroll1.sliderPosition());
    // The offset counts from where the thumb started, not from the last move, so the pointer ends
    // up 30 pixels left of the start and the speed falls below 50.
    QTest::mouseMove(&d.HScroll1, thumb.center() - QPoint(30, 0));
    EXPECT_LT(d.Label1.text().toInt(), 50);
    QTest::mouseRelease(&d.HScroll1, Qt::LeftButton, {}, thumb.center() - QPoint(30, 0));
    EXPECT_EQ(d.Label1.text(), QString::number(d.HScroll1.value()));
}

// Arrow keys move by 1, page keys by 10, and Home and End go to the limits 0 and 100. Down and
// Page Down raise the value, just as Right does.
TEST_F(DialogTest, KeysMoveTheSpeedTheWayTheyPoint)
{
    const struct {
        Qt::Key key;
        int value;
    } rows[] = {
        { Qt::Key_Right, 51 },
        { Qt::Key_Left, 49 },
        { Qt::Key_Down, 51 },
        { Qt::Key_Up, 49 },
        { Qt::Key_PageDown, 60 },
        { Qt::Key_PageUp, 40 },
        { Qt::Key_Home, 0 },
        { Qt::Key_End, 100 },
    };
    auto& d = open();
    for (const auto& row : rows) {
        SCOPED_TRACE(QTest::toString(row.key));
        // Starting from 50 again keeps the cases independent of one another.
        d.HScroll1.setValue(50);
        QTest::keyClick(&d.HScroll1, row.key);
        EXPECT_EQ(d.HScroll1.value(), row.value);
        EXPECT_EQ(d.Label1.text(), QString::number(row.value));
    }
    // Clicks on the arrows, 1 each.
    d.HScroll1.setValue(50);
    // Three pixels in from the end lies on the arrow button. The second click starts from 51, so
    // it returns to 50.
    QTest::mouseClick(
        &d.HScroll1, Qt::LeftButton, {}, QPoint(d.HScroll1.width() - 3, d.HScroll1.height() / 2));
    EXPECT_EQ(d.HScroll1.value(), 51);
    QTest::mouseClick(&d.HScroll1, Qt::LeftButton, {}, QPoint(3, d.HScroll1.height() / 2));
    EXPECT_EQ(d.HScroll1.value(), 50);
}

// Finds search windows among the application's top-level widgets, since the test holds no pointer
// to one. Hidden windows are left out, so a closed one doesn't count even before it is deleted.
std::vector<search::WinSeek*> searchWindows()
{
    std::vector<search::WinSeek*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* s = qobject_cast<search::WinSeek*>(w); s && s->isVisible())
            out.push_back(s);
    }
    return out;
}

TEST_F(DialogTest, AnOpenSearchWindowComesForwardAndKeepsItsMode)
{
    auto& d = open();
    // The drive is the mounted volume that holds the current folder.
    const auto volumes = files::listVolumes();
    const int holding = files::volumeHolding(volumes, QDir::currentPath().toStdString());
    // A negative index means that no volume was found; converted to size_t below it would become a
    // huge number.
    ASSERT_GE(holding, 0);
    const QString drive = QString::fromStdString(volumes[static_cast<std::size_t>(holding)].mountPoint);
    QTest::mouseClick(&d.Command11, Qt::LeftButton);
    // The button's handler leaves the kind of search in the hidden Label2, and the second button
    // changes that text while the same window stays open.
    EXPECT_EQ(d.Label2.text(), QStringLiteral("音楽(MIDI.WAV)"));
    const auto first = searchWindows();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(d.isEnabled()) << "the search window is not modal";
    QTest::mouseClick(&d.Command10, Qt::LeftButton);
    EXPECT_EQ(d.Label2.text(), QStringLiteral("画像(BMP)"));
    EXPECT_EQ(searchWindows(), first) << "the same window, not a second one";
    first[0]->close();
    // Deletions put off until the event loop runs would still be pending here, so they are carried
    // out now. The pointers in first must not be followed after this.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(searchWindows().empty());
    QTest::mouseClick(&d.Command10, Qt::LeftButton);
    EXPECT_EQ(searchWindows().size(), 1u) << "once closed, a new one opens";
    EXPECT_EQ(QDir::currentPath(), drive) << "the root of the current drive";
}

} // namespace
