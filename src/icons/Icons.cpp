// Resource paths of the pool icons and the window icon.

#include "icons/Icons.h"

#include <QFile>
#include <QImageReader>
#include <QPixmap>

namespace icons {

QString poolIconPath(int pool, int member)
{
    // Pools run from 1 to 2 and members from 0 with no upper limit here; the exists() check below
    // turns a member past the end into the empty text.
    if (pool < 1 || pool > 2 || member < 0)
        return {};
    const QString path = QStringLiteral(":/icons/picture%1_%2.xpm").arg(pool).arg(member);
    return QFile::exists(path) ? path : QString();
}

QImage readIcon(const QString& path)
{
    QImageReader reader(path, "XPM");
    // Naming the format is not enough: with detection left on, the reader may still try other
    // formats.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QIcon windowIcon()
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(readIcon(QStringLiteral(":/icons/tsukimi3.xpm"))));
    icon.addPixmap(QPixmap::fromImage(readIcon(QStringLiteral(":/icons/tsukimi3_64.xpm"))));
    return icon;
}

} // namespace icons
