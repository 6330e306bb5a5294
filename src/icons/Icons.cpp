// Resource paths of the pool icons and the window icon.

#include "icons/Icons.h"

#include <QFile>
#include <QSize>

namespace icons {

QString poolIconPath(int pool, int member)
{
    if (pool < 1 || pool > 2 || member < 0)
        return {};
    const QString path = QStringLiteral(":/icons/picture%1_%2.xpm").arg(pool).arg(member);
    return QFile::exists(path) ? path : QString();
}

QIcon windowIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/tsukimi3.xpm"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/icons/tsukimi3_64.xpm"), QSize(64, 64));
    return icon;
}

} // namespace icons
