// The search window as its control table draws it: boxes, fonts, colours,
// captions and the tab order.

#include "search/WinSeekFixture.h"

#include <QPalette>

namespace searchtest {
namespace {

// Global because a Qt message handler is a plain function pointer: the lambda that fills it may
// capture nothing. The test empties it before installing the handler.
QStringList g_warnings;

TEST_F(WinSeekTest, ControlsSitWhereTheTableSaysInPixels)
{
    // Every row finds its control of the right kind in the right container.
    g_warnings.clear();
    // Installed before the window is built, so that messages sent during the opening are caught.
    // Texts with another start are dropped while this handler is in place.
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
              if (m.startsWith(QLatin1String("WinSeek.table")))
                  g_warnings << m;
          });
    search::WinSeek& w = open(true);
    // Put back before the checks, so that later messages take their usual way again.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(QLatin1Char('\n')).toStdString();
    // Twips / 15, rounded: 50 twips is 3 pixels, 255 is 17.
    const struct {
        // Each box is left, top, width and height in pixels, counted from the corner of its
        // container. Label1 at (8, 3) in Picture1, itself at (8, 8), thus lies at (16, 11) in the
        // window.
        const char* name;
        QWidget* control;
        QRect box;
        QWidget* container;
    } rows[] = {
        { "Picture1", &w.Picture1, QRect(8, 8, 417, 401), &w },
        { "Label1", &w.Label1, QRect(8, 3, 113, 17), &w.Picture1 },
        { "filList", &w.filList, QRect(8, 24, 217, 372), &w.Picture1 },
        { "Label3", &w.Label3, QRect(232, 3, 113, 17), &w.Picture1 },
        { "drvList", &w.drvList, QRect(232, 24, 177, 24), &w.Picture1 },
        { "Label4", &w.Label4, QRect(232, 64, 177, 17), &w.Picture1 },
        { "Label2", &w.Label2, QRect(232, 81, 113, 17), &w.Picture1 },
        { "dirList", &w.dirList, QRect(232, 103, 177, 164), &w.Picture1 },
        { "Image1", &w.Image1, QRect(232, 272, 177, 123), &w.Picture1 },
        { "cmdSearch", &w.cmdSearch, QRect(432, 32, 105, 33), &w },
        { "cmdExit", &w.cmdExit, QRect(432, 80, 105, 33), &w },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.control->geometry(), row.box);
        // The same box in another container would be another place on the screen, so the geometry
        // alone does not settle the position.
        EXPECT_EQ(row.control->parentWidget(), row.container);
    }
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(w.minimumSize(), QSize(551, 420));
    EXPECT_EQ(w.maximumSize(), QSize(551, 420));
}

TEST_F(WinSeekTest, FontsColoursAndCaptionsAreTheSystems)
{
    search::WinSeek& w = open(true);
    const QColor orange(255, 192, 128);
    const QColor darkBlue(0, 0, 192);
    const QColor grey(192, 192, 192);
    EXPECT_EQ(w.palette().color(QPalette::Window), orange);
    EXPECT_EQ(w.Picture1.palette().color(QPalette::Window), orange);
    for (QLabel* label : { &w.Label1, &w.Label2, &w.Label3, &w.Label4 }) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_EQ(label->palette().color(QPalette::WindowText), darkBlue);
        // QLabel by default guesses whether a text is rich text. Label4 shows folder paths, in
        // which a name such as <b> must stay visible as typed.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    EXPECT_EQ(w.cmdSearch.palette().color(QPalette::Button), grey);
    EXPECT_EQ(w.cmdExit.palette().color(QPalette::Button), grey);
    // 12 pt is 16 pixels, 9 pt 12; IPA fonts stand in for the system's.
    const struct {
        const char* name;
        QWidget* control;
        const char* family;
        int pixels;
    } fonts[] = {
        { "filList", &w.filList, "IPAPGothic", 16 },
        { "dirList", &w.dirList, "IPAPGothic", 16 },
        { "Label4", &w.Label4, "IPAPGothic", 16 },
        { "Label1", &w.Label1, "IPAGothic", 12 },
        { "drvList", &w.drvList, "IPAGothic", 12 },
        { "cmdSearch", &w.cmdSearch, "IPAGothic", 16 },
    };
    for (const auto& row : fonts) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.control->font().family(), QString::fromLatin1(row.family));
        // pixelSize() is -1 for a font sized in points, so this also demands a size set in pixels.
        // family() returns the name asked for, whether or not such a font is installed.
        EXPECT_EQ(row.control->font().pixelSize(), row.pixels);
    }
    EXPECT_EQ(w.Label2.text(), QStringLiteral("フォルダ"));
    EXPECT_EQ(w.Label3.text(), QStringLiteral("ドライブ"));
    EXPECT_EQ(w.cmdSearch.text(), QStringLiteral("登録"));
    EXPECT_EQ(w.cmdExit.text(), QStringLiteral("キャンセル"));
}

TEST_F(WinSeekTest, TabGoesFromRegisterThroughThePanelToTheDriveList)
{
    search::WinSeek& w = open(true);
    std::vector<QWidget*> order;
    QWidget* at = &w.cmdSearch;
    // The focus chain is a ring that also holds widgets Tab skips, such as labels. Seven stops are
    // gathered for six controls, so that the last shows the ring closing on cmdSearch; the guard
    // ends the walk if too few widgets accept Tab.
    for (int guard = 0; order.size() < 7 && guard < 100; ++guard) {
        if (at->focusPolicy() & Qt::TabFocus)
            order.push_back(at);
        at = at->nextInFocusChain();
    }
    const std::vector<QWidget*> expected { &w.cmdSearch, &w.cmdExit, &w.Picture1, &w.filList, &w.dirList,
        &w.drvList, &w.cmdSearch };
    EXPECT_EQ(order, expected);
}

} // namespace
} // namespace searchtest
