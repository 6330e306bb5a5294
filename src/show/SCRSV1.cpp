#include "show/SCRSV1.h"

#include "desktop/MessageBox.h"
#include "desktop/Pointer.h"
#include "desktop/Screens.h"
#include "desktop/WindowSystem.h"
#include "files/FileStore.h"
#include "pictures/Picture.h"
#include "process/Terminate.h"
#include "settings/SettingsFile.h"
#include "show/FirstFrame.h"
#include "show/LayerMessage.h"
#include "units/Colour.h"

#include <QCloseEvent>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QThreadPool>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>

namespace show {

namespace {

// Which input ended the show, one line on standard error when
// QT_LOGGING_RULES turns on "tsukimi3.show.end.info"; the end-to-end tests
// tell by it the input that ended the show from the inputs before it.
Q_LOGGING_CATEGORY(lcEnd, "tsukimi3.show.end", QtWarningMsg)
// Which surfaces the show took, one line when "tsukimi3.show.surfaces.info"
// is on: layer shell, xdg toplevel (the show's own on Wayland), qt toplevel
// (Qt's full-screen windows on Wayland) or x11.
Q_LOGGING_CATEGORY(lcSurfaces, "tsukimi3.show.surfaces", QtWarningMsg)
// When the show's windows took over from the backdrop, one line when
// "tsukimi3.show.backdrop.info" is on; for the start-up benchmark.
Q_LOGGING_CATEGORY(lcBackdrop, "tsukimi3.show.backdrop", QtWarningMsg)

QRect pixelsOf(const Box& b)
{
    const PixelRect r = boxPixels(b);
    return QRect(r.x, r.y, r.width, r.height);
}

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

    // Where the window system can hold the pictures, it is given them and
    // draws every frame from them. Qt then keeps no image of the window:
    // every paint event is answered by the server's copies.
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
    setGeometry(screen);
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
    if (!m_host.hosted()) {
        if (keyboardGrabber() != this)
            grabKeyboard();
    }
}

// Every other screen is covered, as screens come and go. A cover that
// appears under the pointer reports it there, as at the start, so that only
// a pointer that has really moved ends the show.
void SCRSV1::coverOtherScreens()
{
    m_covers = std::make_unique<ScreenCovers>(units::colourFromSystem(m_stage.backColor),
        CoverInput { [this] { surfaceClick(); },
            [this](QPoint global) {
                m_pointerMoved = true;
                coverMouseMove(global);
            },
            [this](QPoint global) {
                m_host.pointerCameOver(global);
                if (appearanceCounts())
                    coverMouseMove(global);
            },
            [this] {
                qCInfo(lcEnd, "ended by a key on a cover");
                anyKeyDown();
            } },
        [this] { return m_host.screen(); });
}

// On Wayland the show draws on surfaces of its own (Qt itself offscreen,
// see wayland::LayerShow::prepareProcess): layer surfaces in the overlay
// layer where the compositor offers layer shell (sway, Hyprland, river,
// labwc, wayfire, Plasma), above every window and listed as none; else
// full-screen toplevels of its own (GNOME, weston, cage).
// TSUKIMI3_WAYLAND_SHELL=qt keeps Qt's full-screen windows. The surfaces
// are taken before anything is drawn: they decide the stage's pixels.
void SCRSV1::connectLayers()
{
    const bool onWayland = QGuiApplication::platformName() == QLatin1String("wayland")
        || wayland::LayerShow::preparedProcess();
    if (m_host.hosted() || !onWayland) {
        qCInfo(lcSurfaces, "show surfaces: x11");
        return;
    }
    m_layers = wayland::LayerShow::connect();
    if (m_layers)
        qCInfo(lcSurfaces, "show surfaces: %s", m_layers->roleName());
    else
        qCInfo(lcSurfaces, "show surfaces: qt toplevel");
}

// The stage on area: its size in logical pixels, and the ratio of the
// pixels it is drawn in. The show's own surfaces are drawn at one buffer
// pixel to a logical pixel (the compositor scales them); a window of Qt's
// at its screen's device-pixel ratio.
StageGeometry SCRSV1::stageGeometry(QRect area)
{
    double ratio = 1;
    if (!m_layers && !m_host.hosted()) {
        const QScreen* screen = m_host.screen();
        ratio = screen ? screen->devicePixelRatio() : devicePixelRatioF();
    }
    return StageGeometry(area.width(), area.height(), ratio);
}

bool SCRSV1::startOnLayers(bool music)
{
    if (!m_layers)
        return false;
    m_painter.drawOnLayers(*m_layers);
    m_painter.advance(m_stage);
    preloadUpcoming();
    const QScreen* primary = QGuiApplication::primaryScreen();
    m_layers->start(primary ? primary->name() : QString(), m_painter.surfaceOnLayers(),
        units::colourFromSystem(m_stage.backColor), kLaneBoxCount, layerInput());
    m_painter.paintLayers(m_stage);
    // As in windows: the music last, its message box (a piece that cannot
    // be opened) over the show.
    if (music)
        m_music->start();
    if (!m_layers->settle())
        qWarning("TSUKIMI3: the compositor did not show the show's surfaces");
    withdrawBackdrop();
    return true;
}

// The show's windows stand on the screen (or a message box is to come
// before them): the backdrop goes, and what met it is handled as input of
// this window's, in order, with the stage's place on the display for the
// window's: a key or click ends the show, a move counts under the pointer
// rule (on another screen as over its cover).
void SCRSV1::withdrawBackdrop()
{
    Backdrop* backdrop = std::exchange(m_backdrop, nullptr);
    if (!backdrop)
        return;
    desktop::waitForWindowSystem();
    // The backdrop tells device pixels of the whole display; the stage's
    // screen keeps its corner there and is scaled from it.
    const StageGeometry& geometry = m_painter.geometry();
    const QPoint origin = m_host.area().topLeft();
    const QRect stage(origin, QSize(geometry.deviceWidth(), geometry.deviceHeight()));
    const std::vector<EarlyInput> met = backdrop->withdraw();
    // The show's hold on the keyboard follows the backdrop's at once (the
    // keys between go to its windows, which stand under the pointer).
    if (isVisible() && !m_host.hosted())
        grabKeyboard();
    qCInfo(lcBackdrop, "the show's windows took over from the backdrop");
    for (const EarlyInput& input : met) {
        if (m_unloaded)
            return;
        const QPoint global(input.x, input.y);
        const QPoint pixel(geometry.logical(input.x - origin.x()), geometry.logical(input.y - origin.y()));
        const bool onStage = stage.contains(global);
        switch (input.kind) {
        case EarlyInput::Kind::Key:
            qCInfo(lcEnd, "ended by a key on the backdrop");
            anyKeyDown();
            break;
        case EarlyInput::Kind::Click:
            if (onStage)
                pressAt(pixel);
            else
                surfaceClick();
            break;
        case EarlyInput::Kind::Move:
            m_pointerMoved = true;
            if (onStage)
                surfaceMouseMove(pixel);
            else
                mouseMoveAt(pixel);
            break;
        }
    }
}

// The surfaces' input, fed to the window's own handlers: the stage's
// output as the window's surface, every other as a cover.
wayland::ShowInput SCRSV1::layerInput()
{
    const auto move = [this](QPoint pixel, bool onStage) {
        if (onStage)
            surfaceMouseMove(pixel);
        else
            mouseMoveAt(pixel);
    };
    return {
        [this, move](QPoint pixel, bool onStage) {
            if (appearanceCounts())
                move(pixel, onStage);
        },
        [this, move](QPoint pixel, bool onStage) {
            m_pointerMoved = true;
            move(pixel, onStage);
        },
        [this](QPoint pixel, bool onStage) {
            if (onStage)
                pressAt(pixel);
            else
                surfaceClick();
        },
        [this](const QString& key) {
            qCInfo(lcEnd, "ended by the key %s", qPrintable(key));
            anyKeyDown();
        },
        // The compositor has gone: so has the session.
        [this] { close(); },
    };
}

void SCRSV1::MMControl1_Done()
{
    m_music->done();
}

// A failed piece is told in a message box over the show; the show goes on
// while it is up. The box stands above the show window, and the keyboard is
// handed to it until it is closed (the pointer stays hidden: Enter closes
// it). Inside a host's window no box could be seen or answered, so the text
// goes to standard error instead.
void SCRSV1::showMessage(const std::string& text)
{
    // Over layer surfaces no window could stand: the box comes in a panel
    // of the show's own, which has the keyboard while it is up.
    if (m_layers && m_painter.drawsOnLayers()) {
        layerMessageBox(*m_layers, QString::fromStdString(text));
        return;
    }
    if (m_host.hosted()) {
        std::fprintf(stderr, "TSUKIMI3: %s\n", text.c_str());
        return;
    }
    const bool grabbed = isVisible();
    // A box before the show stands on the desktop, as the show is not yet
    // there.
    if (!grabbed)
        withdrawBackdrop();
    // Where the box cannot take the keyboard itself, the show keeps it and
    // passes it on to the box.
    const bool handOver = grabbed && desktop::messageBoxTakesKeyboard();
    if (handOver)
        releaseKeyboard();
    // Before the show is on the screen the box stands on its own, centred on
    // the screen rather than on a window that still lies beyond its edge.
    desktop::messageBox(grabbed ? this : nullptr, QString::fromStdString(text), true);
    if (handOver && isVisible())
        grabKeyboard();
}

QPaintEngine* SCRSV1::paintEngine() const
{
    return m_painter.drawsOnServer() ? nullptr : QWidget::paintEngine();
}

void SCRSV1::paintEvent(QPaintEvent* event)
{
    if (m_painter.drawsOnServer()) {
        m_painter.paint(m_stage, event->region());
        return;
    }
    QPainter painter(this);
    m_painter.paint(painter, m_stage, event->region());
}

SCRSV1::Hit SCRSV1::hitTest(QPoint pixel) const
{
    // Topmost first, as drawn.
    const std::pair<const Box*, Hit> boxes[] = {
        { &m_stage.pic4, Hit::Icon },
        { &m_stage.pic3, Hit::Icon },
        { &m_stage.pic2, Hit::Icon },
        { &m_stage.pic1, Hit::Icon },
        { &m_stage.picdisplay2, Hit::Picdisplay2 },
        { &m_stage.picdisplay, Hit::Picdisplay },
        { &m_stage.picfocus, Hit::Focus },
    };
    for (const auto& [box, hit] : boxes)
        if (pixelsOf(*box).contains(pixel))
            return hit;
    return Hit::Surface;
}

void SCRSV1::mousePressEvent(QMouseEvent* event)
{
    pressAt(event->position().toPoint());
}

void SCRSV1::pressAt(QPoint pixel)
{
    switch (hitTest(pixel)) {
    case Hit::Surface:
        Form_Click();
        break;
    case Hit::Picdisplay:
        picdisplay_Click();
        break;
    case Hit::Picdisplay2:
        picdisplay2_Click();
        break;
    case Hit::Icon:
    case Hit::Focus:
        break;
    }
}

void SCRSV1::mouseMoveEvent(QMouseEvent* event)
{
    m_pointerMoved = true;
    surfaceMouseMove(event->position().toPoint());
}

// The window system reports the pointer when the window appears under it;
// that report counts as the first mouse move.
void SCRSV1::enterEvent(QEnterEvent* event)
{
    m_host.pointerCameOver(event->globalPosition().toPoint());
    if (appearanceCounts())
        surfaceMouseMove(event->position().toPoint());
}

// Where the report of the window appearing under the pointer carries a
// stale position, the pointer's first real movement is the first report;
// once it has moved, the pointer coming over a window counts again.
bool SCRSV1::appearanceCounts() const
{
    return m_host.pointerKnownOnAppearance() || m_pointerMoved;
}

void SCRSV1::keyPressEvent(QKeyEvent* event)
{
    qCInfo(lcEnd, "ended by the key %s", qPrintable(QKeySequence(event->key()).toString()));
    anyKeyDown();
}

void SCRSV1::surfaceClick()
{
    Form_Click();
}

// A cover has no boxes: every report over it counts, in the show window's
// coordinates, so one rule spans all screens.
void SCRSV1::coverMouseMove(QPoint global)
{
    mouseMoveAt(mapFromGlobal(global));
}

void SCRSV1::surfaceMouseMove(QPoint pixel)
{
    if (hitTest(pixel) != Hit::Surface)
        return;
    mouseMoveAt(pixel);
}

// A move to a logical pixel of the show window's, in twips.
void SCRSV1::mouseMoveAt(QPoint pixel)
{
    Form_MouseMove(StageGeometry::twips(pixel.x()), StageGeometry::twips(pixel.y()));
}

// The shell leaves its overview. Its opening again is the key Super, which
// the shell keeps from the show, and ends the show as any key does.
void SCRSV1::leaveShellOverview()
{
    m_overview.leave([this] {
        qCInfo(lcEnd, "ended by the shell's overview opening");
        anyKeyDown();
    });
}

// Every key reaches the focus box, Shift, Ctrl and Alt alone included.
void SCRSV1::anyKeyDown()
{
    picfocus_KeyDown();
}

void SCRSV1::Form_Click()
{
    qCInfo(lcEnd, "ended by a click on the surface");
    close();
}
void SCRSV1::picdisplay_Click()
{
    qCInfo(lcEnd, "ended by a click on picdisplay");
    close();
}
void SCRSV1::picdisplay2_Click()
{
    qCInfo(lcEnd, "ended by a click on picdisplay2");
    close();
}
void SCRSV1::picfocus_KeyDown()
{
    close();
}

void SCRSV1::Form_MouseMove(float X, float Y)
{
    if (m_seen == 0) {
        m_firstX = X;
        m_firstY = Y;
        m_seen = -1;
        return;
    }
    if (X == m_firstX)
        return;
    if (Y == m_firstY)
        return;
    qCInfo(lcEnd, "ended by a move to %g,%g twips", double(X), double(Y));
    close();
}

void SCRSV1::closeEvent(QCloseEvent* event)
{
    event->accept();
    Form_Unload();
}

void SCRSV1::Form_Unload()
{
    m_unloaded = true;
    MMControl1.send("close");
    desktop::ShowCursor(true);
    process::terminateNow(0);
}

} // namespace show
