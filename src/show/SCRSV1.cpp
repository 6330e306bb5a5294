#include "show/SCRSV1.h"

#include "desktop/Screens.h"
#include "desktop/WindowSystem.h"
#include "files/FileStore.h"
#include "pictures/Picture.h"
#include "settings/SettingsFile.h"
#include "show/FirstFrame.h"
#include "show/ShowLog.h"
#include "units/Colour.h"

#include <QLoggingCategory>
#include <QThreadPool>
#include <chrono>
#include <random>
#include <utility>

namespace show {

Q_LOGGING_CATEGORY(lcEnd, "tsukimi3.show.end", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSurfaces, "tsukimi3.show.surfaces", QtWarningMsg)
Q_LOGGING_CATEGORY(lcBackdrop, "tsukimi3.show.backdrop", QtWarningMsg)

namespace {

settings::ShowValues readShowSettings()
{
    settings::ShowValues values;
    if (auto bytes = files::readWholeFile(files::settingsFilePath()))
        values = settings::readForShow(*bytes);
    return values;
}

} // namespace

// The outside world of the show's engine: the covered screen's size, the
// picture loader, and a generator seeded from the clock.
class SCRSV1::Env : public show::Env {
public:
    explicit Env(SCRSV1& window)
        : m_window(window)
    {
        reseed();
    }
    double SW() override { return m_window.m_painter.geometry().SW(); }
    double SH() override { return m_window.m_painter.geometry().SH(); }
    // Known at once: the decode goes on while the lanes do.
    SizeTwips pictureSize(const std::string& file) override
    {
        const QSize s = m_window.m_painter.pictureSize(PictureRef::fromFile(file));
        return { double(s.width()), double(s.height()) };
    }
    double rnd() override { return std::generate_canonical<double, 53>(m_generator); }
    void reseed() override
    {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        m_generator.seed(
            static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count())
            ^ (++m_reseeds * 0x9E3779B97F4A7C15ull));
    }

private:
    SCRSV1& m_window;
    std::mt19937_64 m_generator;
    std::uint64_t m_reseeds = 0;
};

SCRSV1::SCRSV1()
    : m_env(std::make_unique<Env>(*this))
    , m_painter(ShowPainter::workInBackground())
{
    // No border, no title bar (the host decides the rest).
    setWindowFlags(m_host.windowFlags());
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(QStringLiteral("TSUKIMI3"));
    // Both timers run from the moment the window exists; their first ticks
    // come after the load, which runs before the event loop is reached. They
    // are never stopped or re-timed.
    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(firstLane().intervalMs);
    Timer2.setTimerType(Qt::PreciseTimer);
    Timer2.setInterval(secondLane().intervalMs);
    m_music = std::make_unique<MusicPlayer>(
        m_stage, MMControl1, *m_env, [this](const std::string& text) { showMessage(text); });
    connectHandlers();
    Timer1.start();
    Timer2.start();
}

SCRSV1::~SCRSV1() = default;

// The load procedure starts the music where the settings ask for it; its
// audio output (SDL's device and the synthesiser) then comes up on a thread
// of its own while the load builds the first frame, so that the start finds
// it ready; the soundfont goes on loading there after that. Called once the
// application object has connected to the display, whose platform plugin
// the dynamic linker then no longer loads beside the audio module. Only the
// music cells of a scratch stage are written here.
void SCRSV1::prepareMusic()
{
    Stage scratch;
    if (writeMusicCells(scratch, readShowSettings()))
        mci::MciDevice::prepareOutput();
}

wayland::LayerShow::FirstLook SCRSV1::firstLook()
{
    const FirstLook look = show::firstLook(readShowSettings());
    return { look.backColor, look.gradient };
}

void SCRSV1::connectHandlers()
{
    // The host taking its window away ends the show as a close would.
    connect(&m_host, &desktop::ShowHost::hostGone, this, &QWidget::close);
    connect(&m_host, &desktop::ShowHost::areaChanged, this, &SCRSV1::screenChanged);
    MMControl1.setDoneHandler([this] { MMControl1_Done(); });
    connect(&Timer1, &QTimer::timeout, this, &SCRSV1::Timer1_Timer);
    connect(&Timer2, &QTimer::timeout, this, &SCRSV1::Timer2_Timer);
}

// The show's screen changed its size or place: the window follows it (the
// compositor sizes it where it places windows) and its retained image grows
// or shrinks with it, the new area in the background colour; the lanes take
// the new size at their next tick.
void SCRSV1::screenChanged(QRect area)
{
    if (!m_loaded)
        return;
    m_painter.resizeSurface(stageGeometry(area));
    if (!desktop::compositorPlacesWindows())
        setGeometry(area);
    update();
}

void SCRSV1::Timer1_Timer()
{
    laneTick(firstLane(), 1);
}

void SCRSV1::Timer2_Timer()
{
    laneTick(secondLane(), 2);
}

// One lane's tick, then only what it changed is painted again: the old and
// the new rectangle of every box that moved or changed its look, and every
// box whose image was made since it was painted in its colour alone. A new
// pass lets go of the picture that has left.
void SCRSV1::laneTick(const LaneParams& lane, int timer)
{
    if (!m_loaded)
        return;
    const LaneBoxes before = laneBoxes(m_stage);
    const bool newPass = tick(m_stage, lane, *m_env);
    const QRegion dirty = (ShowPainter::changedRegion(before, m_stage) + m_painter.advance(m_stage)) & rect();
    if (m_painter.drawsOnLayers()) {
        m_painter.paintLayers(m_stage);
    } else if (!dirty.isEmpty()) {
        if (m_painter.drawsOnServer())
            m_painter.paint(m_stage, dirty);
        else
            update(dirty);
    }
    if (newPass) {
        m_painter.dropUnusedPictures(m_stage);
        preloadUpcoming();
    }
    if (m_tickHook)
        m_tickHook(timer);
}

// The picture that the next pass will load is decoded on a thread of the
// pool while the lanes go on; the picture cache keeps it, within a budget
// of one screen's worth of pixels, and the pass takes it from there. A pass
// that comes before the decode has ended places its box by the size the
// picture's headers tell, and the painter shows the box in its colour
// until the picture is decoded and composed (ShowPainter::advance).
void SCRSV1::preloadUpcoming()
{
    const QString upcoming = QString::fromStdString(upcomingPicture(m_stage));
    if (!upcoming.isEmpty())
        QThreadPool::globalInstance()->start([upcoming] { pictures::preloadPicture(upcoming); });
}

void SCRSV1::Show()
{
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    // On layer surfaces the window stays unseen (and no window of the
    // compositor's).
    if (!m_layers)
        show();
}

void SCRSV1::Form_Load()
{
    // Retained drawing, at the display's size, beyond its right edge. The
    // native window is created here but mapped only at the end: a mapped
    // window off the screen could be pulled onto it by a window manager.
    const QRect screen = m_host.area();
    setGeometry(screen.x() + screen.width(), screen.y(), screen.width(), screen.height());
    m_host.adopt(*this);
    // Where the compositor offers the show surfaces of its own, they are
    // taken before anything is drawn: they decide the stage's pixels.
    connectLayers();
    const StageGeometry geometry = stageGeometry(screen);
    m_painter.resetSurface(geometry, 0);
    pictures::setPictureCacheBudget(qsizetype { geometry.deviceWidth() } * geometry.deviceHeight() * 4);

    // The settings file, with the show reader. A missing or unreadable file
    // gives an empty show: icons over the background, ended as usual.
    const settings::ShowValues values = readShowSettings();
    const LoadValues load = applySettings(m_stage, values);
    m_painter.resetSurface(geometry, m_stage.backColor);

    // Both slide pictures and their icons, outside the display.
    placeFirstPictures(m_stage, load, *m_env);

    // The music cells. The music itself starts below, the last thing before
    // the window comes onto the screen: what lies between (the focus box,
    // the gradient, the server's copy of the surface) is never seen before
    // then, so a piece that cannot be opened still has its box before the
    // show appears, and the audio output coming up on its own thread has
    // the longest time to get there first.
    const bool music = writeMusicCells(m_stage, values);

    // The focus box, below the display.
    parkFocusBox(m_stage, *m_env);

    // The gradient, into the retained image.
    if (drawsGradient(values))
        m_painter.drawGradient(load.backColor);

    // In windows of its own the show comes above every window, but no
    // window comes above GNOME Shell's overview.
    if (!m_host.hosted())
        leaveShellOverview();

    // On layer surfaces of its own the show is complete once they are up.
    if (startOnLayers(music))
        return;

    showInWindows(music);
}

// The show in windows: its own over the stage's screen and covers over the
// others, or a host's. Where the window system can hold the pictures, it is
// given them and draws every frame from them. Qt then keeps no image of the
// window: every paint event is answered by the server's copies.
void SCRSV1::showInWindows(bool music)
{
    if (auto server = desktop::ServerPictures::create(*this)) {
        m_painter.drawOnServer(std::move(server));
        setAttribute(Qt::WA_PaintOnScreen);
    }

    if (music)
        m_music->start();
    // Onto the screen, complete. Where the compositor places the windows
    // (it ignores positions), the show is full screen on its screen, each
    // cover on its own, and the compositor keeps them above every other
    // window.
    setGeometry(m_host.area());
    if (!m_host.hosted())
        coverOtherScreens();
    if (!m_host.hosted() && desktop::compositorPlacesWindows())
        desktop::showFullScreenOn(*this, m_host.screen());
    else
        show();
    withdrawBackdrop();
    // The first pictures' boxes are composed once the window is on the
    // screen, and the picture of the first new pass is decoded ahead.
    m_painter.advance(m_stage);
    preloadUpcoming();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    m_host.holdKeyboard();
    // A host holds the keyboard itself and ends the show on its own input.
    if (!m_host.hosted() && keyboardGrabber() != this)
        grabKeyboard();
}

void SCRSV1::MMControl1_Done()
{
    m_music->done();
}

} // namespace show
