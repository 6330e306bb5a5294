// Picture loading of a 4000 x 3000 24-bit BMP: reading its bytes, decoding
// it (from the file and from memory), a cached reload, and Qt's reader for
// comparison.

#include "pictures/Picture.h"
#include "pictures/PictureCache.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <optional>

namespace {

// A row of 4000 pixels takes 12,000 bytes, already a multiple of the four that BMP rows are padded
// to, so bigBmp() writes no padding. A width that is not a multiple of 4 would need it.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Stores v lowest byte first, as BMP and ICO headers expect: 4000 (0xFA0) becomes A0 0F 00 00. It
// overwrites in place, so b must already reach at + 4.
void put32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 4000 x 3000 24-bit BMP with a gradient, written once for all runs.
const QString& bigBmp()
{
    // Declared before path, whose initialiser writes into it; the folder and its file last until
    // the process exits.
    static QTemporaryDir dir;
    static const QString path = [] {
        const qsizetype stride = qsizetype { kWidth } * 3;
        // The pixels start after a 14-byte file header and a 40-byte info header. The zero fill
        // also sets the compression field to 0, meaning uncompressed.
        QByteArray file(54 + stride * kHeight, '\0');
        file[0] = 'B';
        file[1] = 'M';
        put32(file, 2, static_cast<quint32>(file.size()));
        put32(file, 10, 54);
        put32(file, 14, 40);
        put32(file, 18, kWidth);
        // A positive height means the rows run bottom-up, so y = 0 is the picture's lowest row.
        put32(file, 22, kHeight);
        file[26] = 1;
        file[28] = 24;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                char* px = file.data() + 54 + stride * y + qsizetype { 3 } * x;
                // Bytes go blue, green, red; x = 300, y = 2 gives 44, 2, 46.
                px[0] = static_cast<char>(x & 0xFF);
                px[1] = static_cast<char>(y & 0xFF);
                px[2] = static_cast<char>((x + y) & 0xFF);
            }
        QString name = dir.filePath(QStringLiteral("big.bmp"));
        QFile out(name);
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
            std::abort();
        return name;
    }();
    return path;
}

void BM_ReadFileBytes(benchmark::State& state)
{
    for (auto _ : state) {
        QFile file(bigBmp());
        if (!file.open(QIODevice::ReadOnly))
            std::abort();
        QByteArray bytes = file.readAll();
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_LoadPictureUncached(benchmark::State& state)
{
    for (auto _ : state) {
        // Emptied inside the loop, so that each iteration decodes; otherwise later ones could be
        // served from the cache.
        pictures::PictureCache::shared().clear();
        const pictures::Picture picture = pictures::loadPicture(bigBmp());
        benchmark::DoNotOptimize(picture.image().constBits());
    }
}

void BM_DecodeFromMemory(benchmark::State& state)
{
    QFile file(bigBmp());
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    // Read ahead of the loop, which leaves file access out of the timing.
    const QByteArray bytes = file.readAll();
    for (auto _ : state) {
        const pictures::Picture picture = pictures::loadPictureFromBytes(bytes);
        benchmark::DoNotOptimize(picture.image().constBits());
    }
}

void BM_LoadPictureCached(benchmark::State& state)
{
    // One load before the loop fills the cache, so even the first timed iteration can find the
    // picture there.
    pictures::PictureCache::shared().clear();
    const pictures::Picture first = pictures::loadPicture(bigBmp());
    for (auto _ : state) {
        const pictures::Picture picture = pictures::loadPicture(bigBmp());
        benchmark::DoNotOptimize(picture.image().constBits());
    }
}

void BM_QtImageReader(benchmark::State& state)
{
    // The limit is in megabytes and holds for the whole process; this picture needs about 46 at 32
    // bits a pixel.
    QImageReader::setAllocationLimit(256);
    for (auto _ : state) {
        const QImage image(bigBmp());
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The size told ahead of an icon whose directory holds the most entries it
// can, 65,535, each naming an image of its own: the choice reads every
// image's header, as the decode's does.
void BM_SizeAheadOfTheLargestIconDirectory(benchmark::State& state)
{
    static QTemporaryDir dir;
    constexpr int kEntries = 65535;
    constexpr qsizetype kImage = 40 + 8 + 8; // header, two colours, a 1 x 1 image and its mask
    QByteArray file(6 + qsizetype { 16 } * kEntries + kImage * kEntries, '\0');
    file[2] = 1;
    file[4] = static_cast<char>(kEntries & 0xFF);
    file[5] = static_cast<char>(kEntries >> 8);
    for (int i = 0; i < kEntries; ++i) {
        // The images follow the whole directory, 56 bytes apart: image 0 lies at 1,048,566, image
        // 1 at 1,048,622.
        const qsizetype image = 6 + qsizetype { 16 } * kEntries + kImage * i;
        // Bytes 8 and 12 of a directory entry hold the image's length and its offset from the
        // start of the file.
        put32(file, 6 + qsizetype { 16 } * i + 8, kImage);
        put32(file, 6 + qsizetype { 16 } * i + 12, static_cast<quint32>(image));
        put32(file, image, 40);
        put32(file, image + 4, static_cast<quint32>(1 + i % 64)); // widths that the choice must weigh
        // An icon's header counts the colour rows and the mask rows together, so 2 means one row
        // of each.
        put32(file, image + 8, 2);
        file[image + 12] = 1;
        file[image + 14] = 1;
    }
    const QString path = dir.filePath(QStringLiteral("wide.ico"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
        std::abort();
    // out stays in scope during the loop, so it is closed here to get buffered bytes to disk
    // before the file is read.
    out.close();
    pictures::PictureCache::shared().clear();
    for (auto _ : state) {
        const std::optional<QSize> size = pictures::pictureSizeAhead(path);
        benchmark::DoNotOptimize(size);
    }
}

} // namespace

BENCHMARK(BM_SizeAheadOfTheLargestIconDirectory)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadPictureUncached)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DecodeFromMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadPictureCached)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_QtImageReader)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    // Built before bigBmp()'s folder, and so destroyed after it.
    static QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
