// libFuzzer target: metafiles, parsed and played into a small image and,
// when the box is small enough to keep the run fast, at their own size.

#include "pictures/wmf/WmfPlayer.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sanitizer/lsan_interface.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    // Qt's font database loads fontconfig's configuration once for the
    // process; a few hundred bytes of it (from FcInitLoadConfigAndFonts) are
    // held where LeakSanitizer cannot see them and, depending on what the
    // stack happens to hold, reported as leaked by whichever input first
    // draws text. Fontconfig's frames carry no frame pointers, so a
    // suppression by function name would not match; the database is loaded
    // here, before any input, with only these allocations left unchecked.
    __lsan_disable();
    (void)QFontDatabase::families();
    __lsan_enable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const pictures::ByteView bytes(data, static_cast<qsizetype>(size));
    QString error, warning;
    const auto metafile = pictures::Metafile::parse(bytes, error, warning);
    // Where the headers tell a size ahead of the parse, the parse gives a
    // metafile of that size.
    const std::optional<QSize> ahead = pictures::Metafile::sizeFromHeaders(bytes);
    if (ahead && (!metafile || metafile->sizeTwips() != *ahead))
        std::abort();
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
    // Qt drops the font engines that no font uses any more on a timer of
    // its event loop; the show has one, and so must a long run here.
    QCoreApplication::processEvents();
    return 0;
}
