// libFuzzer target: metafiles, parsed and played into a small image and,
// when the box is small enough to keep the run fast, at their own size.

#include "picture/WmfPlayer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const platform::picture::ByteView bytes(data, static_cast<qsizetype>(size));
    QString error, warning;
    const auto metafile = platform::picture::Metafile::parse(bytes, error, warning);
    if (!metafile)
        return 0;
    QImage small(64, 48, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    {
        QPainter painter(&small);
        metafile->play(painter, QRectF(0, 0, 64, 48));
    }
    if (std::int64_t { metafile->sizePixels().width() } * metafile->sizePixels().height() <= 256 * 256)
        (void)metafile->rendering().pixel(0, 0);
    return 0;
}
