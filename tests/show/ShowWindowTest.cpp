// The show window under the offscreen platform: the first frame from a real
// settings file, and the input that ends the show.

#include "audio/AudioOutput.h"
#include "desktop/Screens.h"
#include "fakes/FakeAudioOutput.h"
#include "files/FileStore.h"
#include "process/Terminate.h"
#include "show/Backdrop.h"
#include "show/SCRSV1.h"
#include "support/DiskOutput.h"
#include "units/Twips.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Ending is recorded instead of ending the test process.
class ShowWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ends = 0;
        process::setTerminateHook([this](int) { ++ends; });
        std::string error;
        ASSERT_TRUE(files::writeFileAtomically(files::settingsFilePath(), settingsText(), error)) << error;
    }
    void TearDown() override
    {
        process::setTerminateHook({});
        std::remove(files::settingsFilePath().c_str());
    }
    virtual std::string settingsText() const
    {
        return "[Screen "
               "Option]\r\nopBackColor=255\r\nopBackColor2=0\r\nopSpeed=0\r\nopRandom=0\r\nopRmusic=0\r\n"
               "[Bmp Data]\r\n[Midi Wave Data]\r\n";
    }

    static void move(QWidget& w, QPoint p)
    {
        QMouseEvent e(QEvent::MouseMove, p, w.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    }
    static void click(QWidget& w, QPoint p)
    {
        QMouseEvent e(
            QEvent::MouseButtonPress, p, w.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    }
    // A point of the surface that no box covers.
    static QPoint freePoint(const show::SCRSV1& w, int dx = 0, int dy = 0)
    {
        const auto& s = w.stage();
        const int iconY = units::twipsToPixels(s.pic1.T);
        const int y = iconY > 200 ? 100 : 300;
        return QPoint(200 + dx, y + dy);
    }

    int ends = 0;
};

TEST_F(ShowWindow, MouseMoveRule)
{
    // Moves as offsets from the first report; true where the show ends.
    struct Case {
        const char* name;
        std::vector<QPoint> moves;
        int expectEnds;
    };
    const std::vector<Case> cases = {
        { "first report alone", { { 0, 0 } }, 0 },
        { "first report far away", { { 150, 120 } }, 0 },
        { "keeping Y", { { 0, 0 }, { 40, 0 }, { 90, 0 } }, 0 },
        { "keeping X", { { 0, 0 }, { 0, 40 }, { 0, 90 } }, 0 },
        { "both changed", { { 0, 0 }, { 1, 1 } }, 1 },
        { "along the row then off it", { { 0, 0 }, { 30, 0 }, { 30, 5 } }, 1 },
        { "back to the first position", { { 0, 0 }, { 30, 0 }, { 0, 0 } }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ends = 0;
        show::SCRSV1 w;
        w.Show();
        const QPoint base = freePoint(w);
        for (QPoint d : c.moves)
            move(w, base + d);
        EXPECT_EQ(ends, c.expectEnds);
    }
}

TEST_F(ShowWindow, KeysAndClicksEnd)
{
    for (Qt::Key key : { Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_A, Qt::Key_Escape }) {
        ends = 0;
        show::SCRSV1 w;
        w.Show();
        QTest::keyPress(&w, key);
        EXPECT_EQ(ends, 1) << key;
    }
    show::SCRSV1 w;
    w.Show();
    ends = 0;
    click(w, freePoint(w));
    EXPECT_EQ(ends, 1) << "a click on the surface";
}

TEST_F(ShowWindow, IconsSwallowClicksAndMoves)
{
    show::SCRSV1 w;
    w.Show();
    const auto& s = w.stage();
    // pic1 stands at the left edge of the display after the load.
    const QRect icon = units::twipsToPixels(s.pic1.L, s.pic1.T, s.pic1.W, s.pic1.H);
    ASSERT_EQ(icon.left(), 0);
    ASSERT_TRUE(w.rect().contains(icon.center())) << "icon below the display";
    click(w, icon.center());
    move(w, icon.center());
    move(w, icon.center() + QPoint(3, 3));
    move(w, icon.center() + QPoint(-4, -4));
    EXPECT_EQ(ends, 0);
}

TEST_F(ShowWindow, FirstFrameComesFromTheSettingsFile)
{
    show::SCRSV1 w;
    w.Show();
    const auto& s = w.stage();
    const QRect screen = desktop::primaryScreenGeometry();
    EXPECT_EQ(w.geometry(), screen);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(s.backColor, 255u);
    EXPECT_EQ(s.Label1, "0");
    EXPECT_EQ(s.Label4, "0");
    EXPECT_EQ(s.Label5, "-1");
    EXPECT_EQ(s.Label6, "0");
    EXPECT_EQ(s.Label7, "999999");
    EXPECT_DOUBLE_EQ(s.picfocus.T, screen.height() * 15 + 10);
    // Plain red background (00BBGGRR 255), no gradient.
    const QImage shot = w.grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, 2), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 2), QColor(255, 0, 0));
}

// A backdrop that hands over scripted input and notes when it goes.
class ScriptedBackdrop : public show::Backdrop {
public:
    std::vector<show::EarlyInput> withdraw() override
    {
        ++withdrawals;
        windowUpThen = window && window->isVisible();
        return input;
    }
    std::vector<show::EarlyInput> input;
    const QWidget* window = nullptr;
    int withdrawals = 0;
    bool windowUpThen = false;
};

TEST_F(ShowWindow, TakesOverFromTheBackdropOnceItsWindowIsUp)
{
    ScriptedBackdrop backdrop;
    show::SCRSV1 w;
    backdrop.window = &w;
    w.takeOverFrom(&backdrop);
    w.Show();
    w.Show();
    EXPECT_EQ(backdrop.withdrawals, 1);
    EXPECT_TRUE(backdrop.windowUpThen);
    EXPECT_EQ(ends, 0);
}

// What met the backdrop is judged as the window's own input, in order, in
// the display's pixels.
TEST_F(ShowWindow, InputThatMetTheBackdropCounts)
{
    using K = show::EarlyInput::Kind;
    const QPoint origin = desktop::primaryScreenGeometry().topLeft();
    const QPoint free = origin + QPoint(200, 300); // right of pic1, the only box on the display
    const QPoint beside = origin + QPoint(-100, 40); // left of the stage's screen
    const auto at = [](K kind, QPoint p) { return show::EarlyInput { kind, p.x(), p.y() }; };
    struct Case {
        const char* name;
        std::vector<show::EarlyInput> input;
        int expectEnds;
    };
    const std::vector<Case> cases = {
        { "a key", { at(K::Key, free) }, 1 },
        { "a click", { at(K::Click, free) }, 1 },
        { "a click beside the stage", { at(K::Click, beside) }, 1 },
        { "the first move alone", { at(K::Move, free) }, 0 },
        { "a move along the row", { at(K::Move, free), at(K::Move, free + QPoint(7, 0)) }, 0 },
        { "a move off the row and column", { at(K::Move, free), at(K::Move, free + QPoint(7, 3)) }, 1 },
        { "moves beside the stage", { at(K::Move, beside), at(K::Move, beside + QPoint(-5, 5)) }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ends = 0;
        ScriptedBackdrop backdrop;
        backdrop.input = c.input;
        show::SCRSV1 w;
        w.takeOverFrom(&backdrop);
        w.Show();
        EXPECT_EQ(ends, c.expectEnds);
    }
    // The first move seen on the backdrop is the one the window's own
    // reports are measured from.
    ends = 0;
    ScriptedBackdrop backdrop;
    backdrop.input = { at(K::Move, free) };
    show::SCRSV1 w;
    w.takeOverFrom(&backdrop);
    w.Show();
    move(w, w.mapFromGlobal(free));
    EXPECT_EQ(ends, 0);
    move(w, w.mapFromGlobal(free + QPoint(2, 2)));
    EXPECT_EQ(ends, 1);
}

// A WAVE piece in list order, on an output that tells when it starts.
class ShowWindowWithMusic : public ShowWindow {
protected:
    void SetUp() override
    {
        wave = std::string(std::getenv("HOME")) + "/chime.wav";
        std::ofstream(wave, std::ios::binary) << support::sineWave(22050).toStdString();
        audio::useAudioOutput(&output);
        ShowWindow::SetUp();
    }
    void TearDown() override
    {
        ShowWindow::TearDown();
        audio::useAudioOutput(nullptr);
        std::remove(wave.c_str());
    }
    std::string settingsText() const override
    {
        return "[Screen Option]\r\nopBackColor=255\r\nopBackColor2=1\r\nopSpeed=0\r\nopRandom=0\r\n"
               "opRmusic=1\r\n[Bmp Data]\r\n[Midi Wave Data]\r\n"
            + wave + "\r\n";
    }
    std::string wave;
    fakes::FakeAudioOutput output;
};

// The music starts inside the load, before the show comes onto the screen.
TEST_F(ShowWindowWithMusic, MusicStartsBeforeTheShowIsOnTheScreen)
{
    show::SCRSV1 w;
    int startsWhileVisible = 0;
    output.onStart = [&](int) { startsWhileVisible += w.isVisible() ? 1 : 0; };
    w.Show();
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(output.started.size(), 1u);
    EXPECT_EQ(startsWhileVisible, 0);
    EXPECT_EQ(w.stage().Label7, "0");
    output.onStart = nullptr;
}

// Two registered pictures in list order over a gradient from white.
class ShowWindowWithPictures : public ShowWindow {
protected:
    void SetUp() override
    {
        dir = std::string(std::getenv("HOME")) + "/pictures";
        std::filesystem::create_directories(dir);
        QImage a(64, 48, QImage::Format_RGB32);
        a.fill(QColor(10, 200, 30));
        ASSERT_TRUE(a.save(QString::fromStdString(dir + "/a.bmp"), "BMP"));
        QImage b(20, 30, QImage::Format_RGB32);
        b.fill(QColor(200, 10, 30));
        ASSERT_TRUE(b.save(QString::fromStdString(dir + "/b.BMP"), "BMP"));
        ShowWindow::SetUp();
    }
    std::string settingsText() const override
    {
        return "[Screen Option]\r\nopBackColor=16777215\r\nopBackColor2=1\r\nopSpeed=0\r\nopRandom=0\r\n[Bmp "
               "Data]\r\n"
            + dir + "/a.bmp\r\n" + dir + "/missing.bmp\r\n" + dir + "/b.BMP\r\n[Midi Wave Data]\r\n";
    }
    std::string dir;
};

TEST_F(ShowWindowWithPictures, BoxesTakeTheirPicturesSizeOverTheGradient)
{
    show::SCRSV1 w;
    w.Show();
    const auto& s = w.stage();
    EXPECT_EQ(s.picdisplay.picture.file, dir + "/a.bmp");
    EXPECT_DOUBLE_EQ(s.picdisplay.W, 64 * 15);
    EXPECT_DOUBLE_EQ(s.picdisplay.H, 48 * 15);
    EXPECT_DOUBLE_EQ(s.picdisplay.L, -64 * 15 - 200);
    EXPECT_EQ(s.picdisplay2.picture.file, dir + "/missing.bmp");
    EXPECT_DOUBLE_EQ(s.picdisplay2.W, 0); // a file that does not load: 0 x 0
    EXPECT_EQ(s.Label5, "1");
    // The gradient from white: band k in 255 - 2k; pixel row y lies in band y * 15 / 100.
    const QImage shot = w.grab().toImage();
    for (int y : { 0, 50, 100, 300 }) {
        const int k = y * 15 / 100;
        const int v = std::max(255 - 2 * k, 1);
        EXPECT_EQ(shot.pixelColor(shot.width() / 2 + 37, y), QColor(v, v, v)) << y;
    }
}

} // namespace
