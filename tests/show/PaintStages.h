#pragma once

// Stages for the painting tests: the six lane boxes in the arrangements that
// painting must get right, over a 320 x 240 pixel window (4800 x 3600
// twips), with the pictures written into a folder of the test's own.

#include "show/FirstFrame.h"
#include "show/ShowPainter.h"
#include "show/Stage.h"
#include "support/TestData.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace paintstages {

inline constexpr int kWidth = 320, kHeight = 240;

struct Row {
    std::string name;
    show::Stage stage;
};

inline show::Box box(double L, double T, double W, double H, show::PictureRef picture, std::uint32_t colour)
{
    return { L, T, W, H, std::move(picture), colour };
}

// A bitmap of w x h pixels in blocks of colour, so that any shift shows.
inline std::string writeBitmap(const QString& folder, const char* name, int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                qRgb((x * 7 + seed * 40) % 256, (y * 11 + seed * 90) % 256, ((x / 4 + y / 4) * 37) % 256));
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    image.save(path, "BMP");
    return path.toStdString();
}

inline std::vector<Row> rows(const QString& folder)
{
    using show::PictureRef;
    const auto file = [](const std::string& f) { return PictureRef::fromFile(f); };
    const auto pool1 = [](int m) { return PictureRef::pool(PictureRef::Source::Picture1, m); };
    const auto pool2 = [](int m) { return PictureRef::pool(PictureRef::Source::Picture2, m); };
    const std::string a = writeBitmap(folder, "a.bmp", 64, 48, 1);
    const std::string b = writeBitmap(folder, "b.bmp", 20, 30, 2);
    const std::string tall = writeBitmap(folder, "tall.bmp", 40, 200, 3);
    constexpr std::uint32_t red = 0x0000FF, navy = 0x800000;

    std::vector<Row> rows;
    const auto add = [&](std::string name, std::vector<show::Box> boxes) {
        show::Stage s;
        s.backColor = navy;
        s.picdisplay = boxes[0];
        s.picdisplay2 = boxes[1];
        s.pic1 = boxes[2];
        s.pic2 = boxes[3];
        s.pic3 = boxes[4];
        s.pic4 = boxes[5];
        rows.push_back({ std::move(name), s });
    };
    add("pictures apart, icons beside them",
        { box(300, 600, 64 * 15, 48 * 15, file(a), navy), box(3000, 1500, 20 * 15, 30 * 15, file(b), navy),
            box(1400, 800, 480, 480, pool2(3), navy), box(2500, 1600, 480, 480, pool1(1), navy),
            box(-380, 800, 480, 480, pool2(3), navy), box(3500, 1600, 480, 480, pool1(1), navy) });
    add("icons over the other lane's picture, pictures overlapping",
        { box(1000, 900, 64 * 15, 48 * 15, file(a), navy), box(1500, 1200, 20 * 15, 30 * 15, file(b), navy),
            box(1600, 1000, 480, 480, pool2(7), navy), box(1100, 1000, 480, 480, pool1(4), navy),
            box(1300, 1300, 480, 480, pool2(7), navy), box(2000, 1250, 480, 480, pool1(4), navy) });
    add("partly outside every edge",
        { box(-500, -300, 64 * 15, 48 * 15, file(a), navy), box(4600, 3400, 20 * 15, 30 * 15, file(b), navy),
            box(-200, 3300, 480, 480, pool2(0), red), box(4500, -200, 480, 480, pool1(2), red),
            box(4700, 1000, 480, 480, pool2(0), red), box(-400, 2000, 480, 480, pool1(2), red) });
    add("a box cut shorter than its picture, a box wider than its icon",
        { box(600, 300, 40 * 15, 3000, file(tall), navy), box(2400, 600, 20 * 15, 30 * 15, file(b), red),
            box(1400, 900, 900, 480, pool2(5), red), box(1800, 700, 480, 480, pool1(0), navy),
            box(100, 900, 480, 480, pool2(5), red), box(2900, 700, 480, 480, pool1(0), navy) });
    add("edges between pixels",
        { box(307, 611, 64 * 15, 48 * 15, file(a), navy), box(2993, 1508, 20 * 15, 30 * 15, file(b), navy),
            box(1418, 806, 480, 480, pool2(6), navy), box(2491, 1597, 480, 480, pool1(3), navy),
            box(-367, 806, 480, 480, pool2(6), navy), box(3512, 1597, 480, 480, pool1(3), navy) });
    // Edges on half pixels left of the window round away from zero: such a
    // box is a pixel wider than its picture.
    add("edges on half pixels",
        { box(-22.5, 607.5, 64 * 15, 48 * 15, file(a), red),
            box(2992.5, -7.5, 20 * 15, 30 * 15, file(b), red), box(-487.5, 1507.5, 480, 480, pool2(6), navy),
            box(2482.5, 1597, 480, 480, pool1(3), navy), box(1417.5, -247.5, 480, 480, pool2(6), navy),
            box(3502.5, 1597.5, 480, 480, pool1(3), navy) });
    add("empty boxes and a file that does not load",
        { box(300, 600, 0, 0, PictureRef::empty(), navy),
            box(3000, 1500, 0, 0, file(QDir(folder).filePath(QStringLiteral("missing.bmp")).toStdString()),
                navy),
            box(1400, 800, 480, 480, pool2(1), navy), box(2500, 1600, 480, 480, pool1(1), navy),
            box(800, 800, 480, 480, pool2(1), navy), box(3500, 1600, 480, 480, pool1(1), navy) });
    // A metafile: drawn once at its own size, with transparent parts. From
    // the shared corpus: without it the row is left out, and under CI the
    // test fails (support/TestData.h).
    if (const auto cell = support::sharedTestData("pictures/good/cell.wmf", support::IfMissing::GoOn)) {
        const QString wmf = QFileInfo(*cell).filePath();
        const show::SizeTwips size { double(pictures::loadPicture(wmf).sizeTwips().width()),
            double(pictures::loadPicture(wmf).sizeTwips().height()) };
        add("a metafile over an icon",
            { box(200, 200, 64 * 15, 48 * 15, file(a), navy),
                box(900, 400, size.W, size.H, file(wmf.toStdString()), red),
                box(1400, 800, 480, 480, pool2(2), navy), box(2500, 1600, 480, 480, pool1(2), navy),
                box(-380, 800, 480, 480, pool2(2), navy), box(3500, 1600, 480, 480, pool1(2), navy) });
    }
    return rows;
}

// What ticks do to the boxes: moves, jumps, new looks, parking.
struct Tick {
    const char* name;
    void (*change)(show::Stage&);
};
inline std::vector<Tick> ticks()
{
    using show::PictureRef;
    return {
        { "both lanes move",
            [](show::Stage& s) {
                for (show::Box* b : { &s.picdisplay, &s.pic1, &s.pic3 })
                    b->L += 50;
                for (show::Box* b : { &s.picdisplay2, &s.pic2, &s.pic4 })
                    b->L -= 150;
            } },
        { "a jump up, the icons re-centred",
            [](show::Stage& s) {
                for (show::Box* b : { &s.picdisplay2, &s.pic2, &s.pic4 })
                    b->T -= 700;
            } },
        { "a new icon",
            [](show::Stage& s) {
                s.pic1.picture = PictureRef::pool(PictureRef::Source::Picture2, 6);
                s.pic3.picture = s.pic1.picture;
            } },
        { "parked below the display",
            [](show::Stage& s) {
                for (show::Box* b : { &s.picdisplay, &s.pic1, &s.pic3 })
                    b->T = kHeight * 15;
            } },
        { "the pictures change places",
            [](show::Stage& s) {
                std::swap(s.picdisplay.picture, s.picdisplay2.picture);
                std::swap(s.picdisplay.W, s.picdisplay2.W);
                std::swap(s.picdisplay.H, s.picdisplay2.H);
            } },
    };
}

// The retained image of the tests: the gradient from white, drawn at ratio.
inline void prepareSurface(show::ShowPainter& painter, double ratio = 1)
{
    painter.resetSurface(show::StageGeometry(kWidth, kHeight, ratio), 0xFFFFFF);
    painter.drawGradient(0xFFFFFF);
}

// Work that the test does by hand: a file's size is known when its load
// starts, its decode ends when the test says, and composing waits in a
// queue until the test runs it.
class HandWork : public show::ShowPainter::Work {
public:
    struct Shared {
        std::map<std::string, std::promise<pictures::Picture>> decodes;
        std::deque<std::function<void()>> jobs;
    };
    explicit HandWork(std::shared_ptr<Shared> shared)
        : m_shared(std::move(shared))
    { }
    Load load(const std::string& file) override
    {
        std::promise<pictures::Picture>& decode = m_shared->decodes[file];
        decode = {};
        return { pictures::loadPicture(QString::fromStdString(file)).sizeTwips(),
            decode.get_future().share() };
    }
    void run(std::function<void()> job) override { m_shared->jobs.push_back(std::move(job)); }

private:
    std::shared_ptr<Shared> m_shared;
};

inline void finishDecodes(HandWork::Shared& work)
{
    for (auto& [file, decode] : work.decodes)
        decode.set_value(pictures::loadPicture(QString::fromStdString(file)));
    work.decodes.clear();
}

inline void runJobs(HandWork::Shared& work)
{
    for (; !work.jobs.empty(); work.jobs.pop_front())
        work.jobs.front()();
}

// The stage with every file picture gone: each such box in its colour alone.
inline show::Stage withoutFiles(show::Stage stage)
{
    for (int i = 0; i < show::kLaneBoxCount; ++i) {
        show::Box& b = show::box(stage, static_cast<show::LaneBox>(i));
        if (b.picture.source == show::PictureRef::Source::File)
            b.picture = show::PictureRef::empty();
    }
    return stage;
}

// The first pixel where two frames differ, for a failure message.
inline std::string firstDifference(const QImage& a, const QImage& b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "at " + std::to_string(x) + "," + std::to_string(y) + ": "
                    + QColor(a.pixel(x, y)).name().toStdString() + " instead of "
                    + QColor(b.pixel(x, y)).name().toStdString();
    return "none";
}

} // namespace paintstages
