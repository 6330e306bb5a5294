#pragma once

// The show's two icon pools and the program's window icon, compiled into the
// program as Qt resources.

#include <QIcon>
#include <QImage>
#include <QString>

namespace icons {

// The resource path of a pool icon: pool 1 is Picture1, pool 2 is Picture2.
// A pool, or a member, that the resources do not hold gives the empty text.
QString poolIconPath(int pool, int member);

// An icon of the resources, read as the XPM it is: no image plugin of the
// system is loaded or asked (Qt's reader otherwise loads every one of them
// to ask whether it reads the format), so that the first frame waits for
// none. A path that holds no readable icon gives a null image.
QImage readIcon(const QString& path);

// The crescent over a night-blue square, in every size drawn (32 and 64 pixels).
QIcon windowIcon();

} // namespace icons
