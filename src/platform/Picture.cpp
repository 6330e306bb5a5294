#include "Picture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QRectF>

#include <cstdio>

namespace platform {

Picture::Picture(QImage image)
    : m_image(std::move(image))
    , m_sizeTwips(m_image.isNull() ? QSize() : m_image.size() * kTwipsPerPixel)
{
}

void Picture::paint(QPainter& painter, const QRectF& target) const
{
    if (!m_image.isNull())
        painter.drawImage(target, m_image);
}

namespace {

void complain(const QString& fileName, const QString& reason)
{
    std::fprintf(stderr, "TSUKIMI3: %s: %s\n", fileName.toLocal8Bit().constData(), reason.toLocal8Bit().constData());
}

} // namespace

Picture loadPicture(const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    // A ".dib" suffix makes Qt pick its headerless-DIB handler; most DIB files
    // carry a file header, so let the content decide.
    QImageReader reader(fileName);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid()) {
        complain(fileName, reader.errorString());
        return {};
    }
    // Read into a pre-filled image: the decoder leaves pixels it skips
    // (truncated files, run-length delta escapes) untouched.
    QImage image(size, reader.imageFormat() == QImage::Format_Invalid ? QImage::Format_ARGB32 : reader.imageFormat());
    if (image.isNull()) {
        complain(fileName, QStringLiteral("too large"));
        return {};
    }
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono
        || image.format() == QImage::Format_MonoLSB)
        image.setColorCount(image.format() == QImage::Format_Indexed8 ? 256 : 2);
    image.fill(0);
    if (!reader.read(&image) || image.isNull()) {
        complain(fileName, reader.errorString());
        return {};
    }
    return Picture(std::move(image));
}

} // namespace platform
