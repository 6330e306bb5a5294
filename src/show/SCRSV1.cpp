#include "show/SCRSV1.h"

#include "platform/Colour.h"
#include "platform/Display.h"
#include "platform/FileStore.h"
#include "platform/MessageBox.h"
#include "platform/Terminate.h"
#include "resources/Icons.h"
#include "settings/SettingsFile.h"
#include "show/Gradient.h"

#include <QCloseEvent>
#include <QColor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <chrono>
#include <cstdio>

namespace show {

namespace {

QRect pixelsOf(const Box& b)
{
    return platform::twipsToPixels(b.L, b.T, b.W, b.H);
}

#ifdef TSUKIMI3_BENCH_TICKS
// Benchmark builds only: the time of every tick of both timers, written to
// standard error when the show ends.
std::vector<std::pair<int, long long>> g_ticks;
void recordTick(int timer)
{
    g_ticks.emplace_back(timer,
        std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
            .count());
}
void writeTicks()
{
    for (const auto& [timer, us] : g_ticks)
        std::fprintf(stderr, "tick %d %lld\n", timer, us);
}
#else
void recordTick(int) { }
void writeTicks() { }
#endif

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
    double SW() override { return m_window.m_host.area().width() * double(platform::kTwipsPerPixel); }
    double SH() override { return m_window.m_host.area().height() * double(platform::kTwipsPerPixel); }
    SizeTwips pictureSize(const std::string& file) override
    {
        const QSize s = m_window.pictureOf(PictureRef::fromFile(file)).sizeTwips();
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

// A plain window in the background colour over every screen but the primary
// one; it ends the show on the same input as the show window's surface.
class SCRSV1::Cover : public QWidget {
public:
    Cover(SCRSV1& show, QScreen* screen, QColor colour)
        : m_show(show)
        , m_colour(colour)
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setGeometry(screen->geometry());
    }

protected:
    void paintEvent(QPaintEvent* e) override { QPainter(this).fillRect(e->rect(), m_colour); }
    void mousePressEvent(QMouseEvent*) override { m_show.surfaceClick(); }
    void mouseMoveEvent(QMouseEvent* e) override { m_show.coverMouseMove(e->globalPosition().toPoint()); }
    void enterEvent(QEnterEvent* e) override { m_show.coverMouseMove(e->globalPosition().toPoint()); }
    void keyPressEvent(QKeyEvent*) override { m_show.anyKeyDown(); }

private:
    SCRSV1& m_show;
    QColor m_colour;
};

SCRSV1::SCRSV1()
    : m_env(std::make_unique<Env>(*this))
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
        m_stage, m_musicDevice, *m_env, [this](const std::string& text) { showMessage(text); });
    connectHandlers();
    Timer1.start();
    Timer2.start();
    for (int m = 0; m < kPoolSize; ++m) {
        Picture1[m] = platform::Picture(QImage(resources::poolIconPath(1, m)));
        Picture2[m] = platform::Picture(QImage(resources::poolIconPath(2, m)));
    }
}

SCRSV1::~SCRSV1() = default;

void SCRSV1::connectHandlers()
{
    // The host taking its window away ends the show as a close would.
    connect(&m_host, &platform::ShowHost::hostGone, this, &QWidget::close);
    connect(&MMControl1, &platform::MciDevice::Done, this, &SCRSV1::MMControl1_Done);
    connect(&Timer1, &QTimer::timeout, this, &SCRSV1::Timer1_Timer);
    connect(&Timer2, &QTimer::timeout, this, &SCRSV1::Timer2_Timer);
}

void SCRSV1::Timer1_Timer()
{
    laneTick(firstLane(), 1);
}

void SCRSV1::Timer2_Timer()
{
    laneTick(secondLane(), 2);
}

// One lane's tick, then the boxes it changed painted again; a new pass lets
// go of the picture that has left.
void SCRSV1::laneTick(const LaneParams& lane, int timer)
{
    if (!m_loaded)
        return;
    recordTick(timer);
    const LaneBoxes before = laneBoxes(m_stage);
    if (tick(m_stage, lane, *m_env))
        dropUnusedPictures();
    repaintChanged(before);
}

// Only what a tick changed is painted again: the old and the new rectangle
// of every box that moved or changed its look, from the retained image.
void SCRSV1::repaintChanged(const LaneBoxes& before)
{
    const LaneChanges changes = changesSince(before, m_stage);
    if (!changes.any())
        return;
#ifdef TSUKIMI3_BENCH_FULL_REPAINT
    // Benchmark builds only: the whole window at every change, to compare.
    update();
    return;
#endif
    QRegion dirty;
    for (int i = 0; i < kLaneBoxCount; ++i) {
        const auto which = static_cast<LaneBox>(i);
        if (!changes.has(which))
            continue;
        dirty += pixelsOf(before[static_cast<std::size_t>(i)]);
        dirty += pixelsOf(box(m_stage, which));
    }
    update(dirty);
}

// The show holds the pictures its slide boxes show and lets go of the
// others at each new pass; the picture loader's own cache, bounded in
// memory, spares a second decode of a picture that comes round again.
void SCRSV1::dropUnusedPictures()
{
    for (auto it = m_pictures.begin(); it != m_pictures.end();) {
        if (it->first != m_stage.picdisplay.picture.file && it->first != m_stage.picdisplay2.picture.file)
            it = m_pictures.erase(it);
        else
            ++it;
    }
}

void SCRSV1::Show()
{
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    show();
}

void SCRSV1::Form_Load()
{
    // 1. Retained drawing, the display's size, beyond its right edge. The
    // native window is created here but mapped only at the end: a mapped
    // window off the screen could be pulled onto it by a window manager.
    const QRect screen = m_host.area();
    setGeometry(screen.x() + screen.width(), screen.y(), screen.width(), screen.height());
    m_surface = QImage(screen.size(), QImage::Format_RGB32);
    m_surface.fill(Qt::black);
    m_host.adopt(*this);

    // 2. The settings file, with the show reader. A missing or unreadable file
    // gives an empty show: icons over the background, ended as usual.
    settings::ShowValues values;
    if (auto bytes = platform::readWholeFile(platform::settingsFilePath()))
        values = settings::readForShow(*bytes);
    const LoadValues load = applySettings(m_stage, values);
    m_surface.fill(platform::colourFromSystem(m_stage.backColor));

    // 3. to 19. Both slide pictures and their icons, outside the display.
    placeFirstPictures(m_stage, load, *m_env);

    // 20. The music.
    if (writeMusicCells(m_stage, load))
        m_music->start();

    // 21. The focus box below the display.
    parkFocusBox(m_stage, *m_env);

    // 22. The gradient, into the retained image.
    drawGradient(load);

    // 23. Onto the screen, complete.
    setGeometry(screen);
    if (!m_host.hosted())
        coverOtherScreens();
    show();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    // A host holds the keyboard itself and ends the show on its own input.
    // In a window of its own, the show asks the desktop's blanker to wait.
    if (!m_host.hosted()) {
        grabKeyboard();
        m_inhibit.inhibit();
    }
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
    if (m_host.hosted()) {
        std::fprintf(stderr, "TSUKIMI3: %s\n", text.c_str());
        return;
    }
    const bool grabbed = isVisible();
    if (grabbed)
        releaseKeyboard();
    // Before the show is on the screen the box stands on its own, centred on
    // the screen rather than on a window that still lies beyond its edge.
    platform::messageBox(grabbed ? this : nullptr, QString::fromStdString(text), true);
    if (grabbed && isVisible())
        grabKeyboard();
}

void SCRSV1::drawGradient(const LoadValues& values)
{
    if (values.gradientFlag != "1")
        return;
    QPainter painter(&m_surface);
    const double sw = m_env->SW();
    for (const Band& band : gradientBands(static_cast<std::int32_t>(values.backColor), m_env->SH())) {
        const QColor c(
            std::clamp(band.red, 0, 255), std::clamp(band.green, 0, 255), std::clamp(band.blue, 0, 255));
        painter.fillRect(platform::twipsToPixels(0, band.top, sw, 100), c);
    }
}

void SCRSV1::coverOtherScreens()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* s : QGuiApplication::screens()) {
        if (s == primary)
            continue;
        auto cover = std::make_unique<Cover>(*this, s, platform::colourFromSystem(m_stage.backColor));
        cover->show();
        m_covers.push_back(std::move(cover));
    }
}

const platform::Picture& SCRSV1::pictureOf(const PictureRef& ref)
{
    static const platform::Picture none;
    switch (ref.source) {
    case PictureRef::Source::Empty:
        return none;
    case PictureRef::Source::Picture1:
        return Picture1[static_cast<std::size_t>(ref.member) % kPoolSize];
    case PictureRef::Source::Picture2:
        return Picture2[static_cast<std::size_t>(ref.member) % kPoolSize];
    case PictureRef::Source::File:
        break;
    }
    auto it = m_pictures.find(ref.file);
    if (it == m_pictures.end())
        it = m_pictures.emplace(ref.file, platform::loadPicture(QString::fromStdString(ref.file))).first;
    return it->second;
}

// Boxes are drawn in this order, later ones on top: the two slide pictures
// (the second lane's above the first lane's), then the four icons, so that
// a lane's icons stay visible where they pass over the other lane's picture.
void SCRSV1::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRegion& dirty = event->region();
    const Box* boxes[] = { &m_stage.picdisplay, &m_stage.picdisplay2, &m_stage.pic1, &m_stage.pic2,
        &m_stage.pic3, &m_stage.pic4 };
    // The retained image is copied back only where no opaque picture will
    // cover it anyway.
    QRegion background = dirty;
    for (const Box* b : boxes)
        if (coveredOpaquely(*b))
            background -= pixelsOf(*b);
    for (const QRect& r : background)
        painter.drawImage(r, m_surface, r);
    painter.setClipRegion(dirty);
    for (const Box* b : boxes)
        paintBox(painter, *b, dirty);
}

// True where the box's picture fills the whole box with opaque pixels, so
// that neither the retained image nor the box's colour shows through.
bool SCRSV1::coveredOpaquely(const Box& box)
{
    const QRect r = pixelsOf(box);
    if (r.isEmpty())
        return false;
    const platform::Picture& picture = pictureOf(box.picture);
    if (picture.isEmpty() || picture.isMetafile() || picture.image().hasAlphaChannel())
        return false;
    return picture.sizePixels().width() >= r.width() && picture.sizePixels().height() >= r.height()
        && picture.sizeTwips() == picture.sizePixels() * platform::kTwipsPerPixel;
}

void SCRSV1::paintBox(QPainter& painter, const Box& box, const QRegion& dirty)
{
    const QRect r = pixelsOf(box);
    if (r.isEmpty() || !dirty.intersects(r))
        return;
    if (!coveredOpaquely(box))
        painter.fillRect(r, platform::colourFromSystem(box.backColor));
    const platform::Picture& picture = pictureOf(box.picture);
    if (picture.isEmpty())
        return;
    // The picture sits at the box's top-left corner at its own size; a box
    // cut shorter than its picture hides the picture's lower part.
    const QSize size(platform::twipsToPixels(picture.sizeTwips().width()),
        platform::twipsToPixels(picture.sizeTwips().height()));
    painter.save();
    painter.setClipRect(r, Qt::IntersectClip);
    picture.paint(painter, QRectF(r.topLeft(), size));
    painter.restore();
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
    switch (hitTest(event->position().toPoint())) {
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
    surfaceMouseMove(event->position().toPoint());
}

// The window system reports the pointer when the window appears under it;
// that report counts as the first mouse move.
void SCRSV1::enterEvent(QEnterEvent* event)
{
    surfaceMouseMove(event->position().toPoint());
}

void SCRSV1::keyPressEvent(QKeyEvent*)
{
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
    const QPoint pixel = mapFromGlobal(global);
    Form_MouseMove(float(pixel.x() * platform::kTwipsPerPixel), float(pixel.y() * platform::kTwipsPerPixel));
}

void SCRSV1::surfaceMouseMove(QPoint pixel)
{
    if (hitTest(pixel) != Hit::Surface)
        return;
    Form_MouseMove(float(pixel.x() * platform::kTwipsPerPixel), float(pixel.y() * platform::kTwipsPerPixel));
}

// Every key reaches the focus box, Shift, Ctrl and Alt alone included.
void SCRSV1::anyKeyDown()
{
    picfocus_KeyDown();
}

void SCRSV1::Form_Click()
{
    close();
}
void SCRSV1::picdisplay_Click()
{
    close();
}
void SCRSV1::picdisplay2_Click()
{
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
    close();
}

void SCRSV1::closeEvent(QCloseEvent* event)
{
    event->accept();
    Form_Unload();
}

void SCRSV1::Form_Unload()
{
    MMControl1.send(QStringLiteral("close"));
    platform::ShowCursor(true);
    m_inhibit.release();
    writeTicks();
    platform::terminateNow(0);
}

} // namespace show
