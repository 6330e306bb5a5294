#include "dialog/SCRSV2.h"

#include "platform/Display.h"

#include <QColor>
#include <QIcon>
#include <QPalette>

namespace dialog {

SCRSV2::SCRSV2()
{
    setWindowTitle(QStringLiteral("Screen Saver の設定"));
    setFixedSize(platform::twipsToPixels(9600), platform::twipsToPixels(6585));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 192));
    setPalette(pal);
    setAutoFillBackground(true);
}

} // namespace dialog
