// Night-sky scenes for the demo show.

#include "demo/DemoArt.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace demo {
namespace {

// A small generator of our own (splitmix64), so that the pictures come out
// the same with every compiler and library.
class Rng {
public:
    explicit Rng(std::uint64_t seed)
        : m_state(seed)
    { }

    double next() // uniform in [0, 1)
    {
        // The state moves on before it is mixed, and the unsigned sum and products wrap modulo
        // 2^64 by design.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The
        // largest result is (2^53 - 1) / 2^53, so 1.0 is never returned.
        return static_cast<double>(z >> 11) / 9007199254740992.0;
    }
    // Takes one draw. Cast to int, range(0, 3) gives 0, 1 or 2, which is how the callers pick an
    // index or a small count.
    double range(double low, double high) { return low + (high - low) * next(); }
    double gauss() // standard normal, by Box and Muller
    {
        // next() can be 0 but not 1, so u lies in (0, 1] and the logarithm stays finite. Each call
        // takes two draws, this one first.
        const double u = 1.0 - next();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * next());
    }

private:
    std::uint64_t m_state;
};

// A picture being drawn: its image, an antialiased painter on it and its own
// random source.
struct Scene {
    Scene(int width, int height, std::uint64_t seed)
        : image(width, height, QImage::Format_RGB32)
        , rng(seed)
    {
        // A new QImage holds undefined pixels, so it is filled before anything is blended onto it.
        image.fill(Qt::black);
        p.begin(&image);
        p.setRenderHint(QPainter::Antialiasing);
    }

    // Ends the painter before the image is copied out, so call it once, after the last drawing
    // step.
    QImage finish()
    {
        p.end();
        return image;
    }

    // Declared before the painter, so that it is destroyed after it: a QPainter must not outlive
    // the device it paints on.
    QImage image;
    QPainter p;
    Rng rng;
};

void skyGradient(QPainter& p, const QRectF& area, const QColor& top, const QColor& bottom)
{
    // Both ends have the same x, so the colour changes only with height. fillRect() uses neither
    // the painter's pen nor its brush and leaves both as they were.
    QLinearGradient g(area.topLeft(), area.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(area, g);
}

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

// Stars thicken towards the top of area; a few bright ones get a small cross.
void scatterStars(QPainter& p, Rng& rng, const QRectF& area, int count)
{
    for (int i = 0; i < count; ++i) {
        const double x = area.left() + area.width() * rng.next();
        // The power pulls values towards 0, the top edge: a draw of 0.5 becomes about 0.33, so
        // half the stars fall in the upper third.
        const double y = area.top() + area.height() * std::pow(rng.next(), 1.6);
        const double light = rng.range(0.25, 1.0);
        const int tint = static_cast<int>(rng.range(0, 3));
        const QColor tints[] = { QColor(255, 255, 255), QColor(200, 220, 255), QColor(255, 240, 200) };
        const QColor c = withAlpha(tints[tint], light);
        // Whole coordinates keep a one-pixel star from being spread over its neighbours by
        // antialiasing.
        const QPointF at(std::floor(x), std::floor(y));
        p.fillRect(QRectF(at, QSizeF(1, 1)), c);
        // With light uniform from 0.25 to 1, about 9 stars in 100 pass this and get a cross.
        if (light > 0.93) {
            p.fillRect(QRectF(at + QPointF(-1, 0), QSizeF(3, 1)), withAlpha(tints[tint], 0.6));
            p.fillRect(QRectF(at + QPointF(0, -1), QSizeF(1, 3)), withAlpha(tints[tint], 0.6));
            // The two arms overlap in the middle; the white pixel covers that spot.
            p.fillRect(QRectF(at, QSizeF(1, 1)), Qt::white);
        }
    }
}

// A mountain ridge by midpoint displacement, closed along the bottom edge.
QPolygonF ridge(Rng& rng, double width, double baseY, double amplitude, double bottom)
{
    // Must be a power of two: the halving below then reaches every index between the ends, first
    // 32, then 16 and 48, and at last the odd ones.
    const int steps = 64;
    std::vector<double> h(steps + 1, 0.0);
    h[0] = rng.range(-0.5, 0.5);
    h[steps] = rng.range(-0.5, 0.5);
    double spread = 1.0;
    // Each pass fills the midpoints between heights already set, so the order from wide to narrow
    // matters. The spread falls from 1 to about 0.08 over the six passes: large shapes first, then
    // small roughness.
    for (int span = steps; span > 1; span /= 2, spread *= 0.6) {
        for (int i = span / 2; i < steps; i += span)
            h[i] = (h[i - span / 2] + h[i + span / 2]) / 2 + rng.range(-spread, spread);
    }
    QPolygonF poly;
    poly << QPointF(0, bottom);
    // Image y grows downwards, so a positive height is subtracted: base 200, amplitude 95 and
    // height 0.5 put the point at 152.5.
    for (int i = 0; i <= steps; ++i)
        poly << QPointF(width * i / steps, baseY - amplitude * h[i]);
    poly << QPointF(width, bottom);
    return poly;
}

// r is the radius of the disc and glow that of the halo, which fades to nothing at its rim. The
// craters scale with r. The painter is left without a pen and with the crater brush.
void glowingMoon(QPainter& p, const QPointF& c, double r, double glow)
{
    QRadialGradient halo(c, glow);
    halo.setColorAt(0, QColor(255, 250, 215, 110));
    halo.setColorAt(1, QColor(255, 250, 215, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(c, glow, glow);
    p.setBrush(QColor(246, 242, 214));
    p.drawEllipse(c, r, r);
    p.setBrush(QColor(222, 216, 184));
    p.drawEllipse(c + QPointF(-r * 0.35, -r * 0.2), r * 0.22, r * 0.18);
    p.drawEllipse(c + QPointF(r * 0.3, r * 0.25), r * 0.28, r * 0.22);
    p.drawEllipse(c + QPointF(r * 0.05, -r * 0.5), r * 0.12, r * 0.1);
}

// The caller must have switched the pen off, or each tier is outlined. For a height of 20 on
// ground 272 the tiers start at 252, 257 and 262 and are 8 tall, so they overlap; the trunk fills
// the last 3 pixels.
void pine(QPainter& p, double x, double groundY, double height, const QColor& colour)
{
    p.setBrush(colour);
    for (int tier = 0; tier < 3; ++tier) {
        const double top = groundY - height + tier * height * 0.25;
        const double half = height * (0.18 + 0.08 * tier);
        p.drawPolygon(QPolygonF({ QPointF(x, top), QPointF(x + half, top + height * 0.4),
            QPointF(x - half, top + height * 0.4) }));
    }
    p.fillRect(QRectF(x - 1, groundY - height * 0.15, 2, height * 0.15), colour);
}

} // namespace

QImage moonlitMountains()
{
    Scene scene(480, 320, 0x7A5C1);
    QPainter& p = scene.p;
    Rng& rng = scene.rng;
    skyGradient(p, QRectF(0, 0, 480, 270), QColor(6, 6, 32), QColor(40, 52, 110));
    scatterStars(p, rng, QRectF(0, 0, 480, 220), 260);
    glowingMoon(p, QPointF(370, 70), 26, 95);

    const struct {
        double base, amplitude;
        QColor fill, rim;
    } ranges[] = {
        { 200, 95, QColor(44, 54, 102), QColor(120, 132, 176) },
        { 232, 50, QColor(22, 29, 64), QColor(70, 84, 130) },
        { 262, 26, QColor(9, 12, 28), QColor(30, 38, 70) },
    };
    // Painted from far to near: each later range has a lower base, less amplitude and a darker
    // fill, and covers the foot of the one before.
    for (const auto& range : ranges) {
        const QPolygonF poly = ridge(rng, 480, range.base, range.amplitude, 320);
        p.setPen(QPen(range.rim, 1.2));
        p.setBrush(range.fill);
        p.drawPolygon(poly);
    }
    // The last range left its rim pen set, and the pines are to have no outline.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 14; ++i)
        pine(p, rng.range(0, 480), 272, rng.range(14, 30), QColor(4, 6, 14));

    // The lake, with the moon's reflection broken by ripples.
    skyGradient(p, QRectF(0, 272, 480, 48), QColor(22, 30, 66), QColor(4, 6, 16));
    // Nineteen rows, from 274 to 319. The spread grows from 7 to 29.5 pixels, so the reflection
    // widens towards the viewer.
    for (double y = 274; y < 320; y += 2.5) {
        const double spread = 6 + (y - 272) * 0.5;
        const int strokes = 2 + static_cast<int>(rng.range(0, 3));
        for (int s = 0; s < strokes; ++s) {
            // 370 is the moon's x, so the strokes gather below it; moving the moon means changing
            // this too.
            const double x = 370 + rng.gauss() * spread;
            const double w = rng.range(4, 18);
            p.fillRect(
                QRectF(x - w / 2, y, w, 1), QColor(230, 226, 190, static_cast<int>(rng.range(80, 220))));
        }
    }
    return scene.finish();
}

QImage starfield()
{
    Scene scene(320, 240, 0x57A125);
    QPainter& p = scene.p;
    Rng& rng = scene.rng;
    QLinearGradient deep(QPointF(0, 0), QPointF(320, 240));
    deep.setColorAt(0, QColor(2, 2, 12));
    deep.setColorAt(1, QColor(14, 10, 42));
    p.fillRect(scene.image.rect(), deep);

    // The milky way: a soft band, a dark lane of dust along it and a crowd of faint stars.
    const QPointF from(-20, 215), to(340, 25);
    // Twelve strokes, 100 down to 12 wide, each nearly transparent. They add up along the middle
    // to about 28 percent opacity against 3 at the edge, which makes the band soft. The line ends
    // lie outside the picture.
    for (double width = 100; width > 8; width -= 8) {
        p.setPen(QPen(QColor(130, 120, 190, 7), width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(from, to);
    }
    p.setPen(QPen(QColor(0, 0, 10, 70), 5));
    p.drawLine(from + QPointF(0, 6), to + QPointF(0, 6));
    // Without this the halo of the first bright star below would be outlined with the dust's pen.
    p.setPen(Qt::NoPen);
    const QPointF along = to - from;
    const double length = std::hypot(along.x(), along.y());
    // A unit vector at right angles to the band, here about (0.47, 0.88), so the gaussian factor
    // below is in pixels. along keeps its full length, so a draw in [0, 1) covers the whole band.
    const QPointF across(-along.y() / length, along.x() / length);
    for (int i = 0; i < 2200; ++i) {
        const QPointF at = from + along * rng.next() + across * (rng.gauss() * 16);
        p.fillRect(QRectF(std::floor(at.x()), std::floor(at.y()), 1, 1),
            QColor(220, 220, 255, static_cast<int>(rng.range(30, 150))));
    }
    scatterStars(p, rng, QRectF(0, 0, 320, 240), 170);

    // A few bright stars of different colours, each with four rays.
    const QColor bright[] = { QColor(200, 220, 255), QColor(255, 240, 176), QColor(255, 190, 128),
        QColor(255, 140, 110), QColor(170, 200, 255), QColor(255, 255, 255) };
    for (const QColor& c : bright) {
        // The half pixel centres the star on a pixel, so its one-pixel rays stay sharp. The margin
        // of 12 exceeds the longest ray, so none is cut off.
        const QPointF at(std::floor(rng.range(12, 308)) + 0.5, std::floor(rng.range(12, 228)) + 0.5);
        const double ray = rng.range(4, 9);
        QRadialGradient halo(at, ray);
        halo.setColorAt(0, withAlpha(c, 0.7));
        halo.setColorAt(1, withAlpha(c, 0.0));
        p.setBrush(halo);
        p.drawEllipse(at, ray, ray);
        p.setPen(QPen(withAlpha(c, 0.8), 1));
        p.drawLine(at - QPointF(ray, 0), at + QPointF(ray, 0));
        p.drawLine(at - QPointF(0, ray), at + QPointF(0, ray));
        // Clears the ray pen for the white core and for the next star's halo.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(at, 1.3, 1.3);
    }
    return scene.finish();
}

QImage tsukimi()
{
    Scene scene(256, 256, 0x75C1);
    QPainter& p = scene.p;
    Rng& rng = scene.rng;
    skyGradient(p, QRectF(0, 0, 256, 256), QColor(0, 0, 24), QColor(0, 0, 128));
    scatterStars(p, rng, QRectF(0, 0, 256, 150), 60);

    const QPointF moon(172, 82);
    p.setPen(Qt::NoPen);
    // An opaque ring of dull blue around the disc; it also hides the stars behind it.
    p.setBrush(QColor(64, 64, 128));
    p.drawEllipse(moon, 56, 56);
    p.setBrush(QColor(255, 255, 160));
    p.drawEllipse(moon, 46, 46);
    p.setBrush(QColor(255, 255, 190));
    p.drawEllipse(moon + QPointF(-8, -8), 24, 24);
    // A thin cloud drifting across the moon.
    p.setBrush(QColor(150, 150, 170, 170));
    p.drawRoundedRect(QRectF(108, 104, 120, 7), 3.5, 3.5);
    p.drawRoundedRect(QRectF(140, 96, 70, 6), 3, 3);

    // The hill the grass grows on.
    QPainterPath hill;
    // Down the left edge, along the curved crest and back by the bottom edge, so the fill reaches
    // the bottom of the picture.
    hill.moveTo(0, 256);
    hill.lineTo(0, 214);
    hill.cubicTo(60, 196, 150, 206, 256, 222);
    hill.lineTo(256, 256);
    hill.closeSubpath();
    p.setBrush(QColor(0, 0, 0));
    p.drawPath(hill);

    // Pampas grass: bending stalks with silver plumes.
    for (int i = 0; i < 9; ++i) {
        // Over these x values the crest lies above y 214, so every stalk starts on the black of
        // the hill.
        const QPointF root(rng.range(8, 120), rng.range(214, 236));
        const double height = rng.range(90, 150);
        const double bend = rng.range(20, 45);
        const QPointF tip = root + QPointF(bend, -height);
        // The control point is high but barely to the side, so the stalk rises almost straight and
        // bends near its tip.
        const QPointF control = root + QPointF(bend * 0.1, -height * 0.6);
        QPainterPath stalk(root);
        stalk.quadTo(control, tip);
        // An open path is filled as if it were closed, so a brush would turn the stalk into a
        // sickle shape.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(128, 128, 0), 1.6));
        p.drawPath(stalk);
        for (int f = 0; f < 16; ++f) {
            // Runs from 0.72 to 0.9825 of the stalk, so the plume covers the last quarter or so.
            const double t = 0.72 + 0.28 * f / 16.0;
            const QPointF at = stalk.pointAtPercent(t);
            // The factor falls from 0.48 to about 0.22, so the hairs get shorter towards the tip.
            const double drop = rng.range(8, 16) * (1.2 - t);
            p.setPen(QPen(f % 3 == 0 ? QColor(255, 255, 255) : QColor(192, 192, 192), 1.2));
            p.drawLine(at, at + QPointF(drop * 1.3, drop * 0.9));
            p.drawLine(at, at + QPointF(drop * 0.4, drop * 1.2));
        }
    }

    // Dango heaped on a wooden stand.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(128, 128, 0));
    p.drawPolygon(QPolygonF({ QPointF(178, 214), QPointF(238, 214), QPointF(232, 240), QPointF(184, 240) }));
    p.setBrush(QColor(128, 0, 0));
    p.drawRect(QRectF(172, 208, 72, 7));
    p.fillRect(QRectF(200, 222, 16, 10), QColor(0, 0, 0));
    // Listed from the bottom row up: rows are 14 apart and balls 16 across, so the upper ones must
    // be painted over the lower.
    const QPointF balls[]
        = { { 192, 198 }, { 208, 198 }, { 224, 198 }, { 200, 184 }, { 216, 184 }, { 208, 170 } };
    for (const QPointF& b : balls) {
        p.setBrush(QColor(192, 192, 192));
        p.drawEllipse(b, 8, 8);
        p.setBrush(QColor(255, 255, 255));
        // The smaller white disc, shifted up and left, just reaches the grey one's edge there and
        // leaves a shaded crescent at the lower right.
        p.drawEllipse(b + QPointF(-1.2, -1.2), 6.3, 6.3);
    }
    return scene.finish();
}

QImage nightTower()
{
    Scene scene(200, 400, 0x70E3);
    QPainter& p = scene.p;
    Rng& rng = scene.rng;
    skyGradient(p, QRectF(0, 0, 200, 400), QColor(3, 3, 26), QColor(24, 56, 96));
    scatterStars(p, rng, QRectF(0, 0, 200, 300), 150);

    QPainterPath crescent;
    crescent.addEllipse(QPointF(150, 58), 18, 18);
    QPainterPath bite;
    bite.addEllipse(QPointF(159, 51), 15, 15);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 244, 196));
    // The bite is cut out of the shape, not painted over it, so sky and stars show through.
    p.drawPath(crescent.subtracted(bite));

    // A five-storeyed pagoda: each storey narrower, under an upturned roof.
    const double cx = 92;
    // The foot of the storey being drawn; each pass moves it up to the top of the roof just
    // painted.
    double y = 352;
    const QColor wall(12, 12, 26), roof(6, 6, 14), rim(64, 80, 124), window(255, 208, 112);
    for (int storey = 0; storey < 5; ++storey) {
        // From the ground storey to the top one the body shrinks from 64 to 28, the height from 30
        // to 22 and the roof span from 98 to 62.
        const double body = 64 - storey * 9, height = 30 - storey * 2, span = body + 34;
        p.fillRect(QRectF(cx - body / 2, y - height, body, height), wall);
        const int lit = 1 + static_cast<int>(rng.range(0, 3));
        for (int w = 0; w < lit; ++w) {
            // Centres the windows in equal shares of the wall: with two on the ground storey they
            // start at x 78 and 102.
            const double wx = cx - body / 2 + 6 + (body - 16) * (w + 0.5) / lit;
            p.fillRect(QRectF(wx, y - height + 8, 5, 9), window);
        }
        const double eave = y - height;
        QPainterPath r;
        // The roof's corners are 8 above the eave line and curve down to it, which gives the
        // upturned tips.
        r.moveTo(cx - span / 2, eave - 8);
        r.quadTo(cx - span / 2 + 10, eave, cx - span / 2 + 18, eave);
        r.lineTo(cx + span / 2 - 18, eave);
        r.quadTo(cx + span / 2 - 10, eave, cx + span / 2, eave - 8);
        r.lineTo(cx + span / 2 - 24, eave - 14);
        r.lineTo(cx - span / 2 + 24, eave - 14);
        r.closeSubpath();
        p.setBrush(roof);
        p.setPen(QPen(rim, 1));
        p.drawPath(r);
        p.setPen(Qt::NoPen);
        y = eave - 14;
    }
    // The spire with its nine rings.
    p.fillRect(QRectF(cx - 1.5, y - 58, 3, 58), roof);
    // After the loop y is 152: the rings climb from 142 to 102 in steps of 5, and the ball sits
    // just above the spire's top at 94.
    for (int ring = 0; ring < 9; ++ring)
        p.fillRect(QRectF(cx - 5, y - 10 - ring * 5, 10, 2), rim);
    p.setBrush(rim);
    p.drawEllipse(QPointF(cx, y - 62), 3, 3);

    // The wooded ground in front.
    p.setBrush(QColor(2, 2, 8));
    // Starts 2 pixels above the foot of the walls, so no gap shows beneath the tower.
    p.drawRect(QRectF(0, 350, 200, 50));
    for (int i = 0; i < 18; ++i) {
        const double x = rng.range(0, 200);
        // Keeps tree centres away from the tower. A rejected tree is not replaced, so fewer than
        // 18 may appear.
        if (std::abs(x - cx) < 40)
            continue;
        const double r = rng.range(10, 22);
        // The crown straddles the ground line: for r = 20 it reaches from 328 to 360, and its
        // lower part merges with the ground.
        p.drawEllipse(QPointF(x, 352 - r * 0.4), r, r * 0.8);
    }
    return scene.finish();
}

} // namespace demo
