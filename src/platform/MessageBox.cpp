/*
 * Shows text in a modal box with a single OK button and returns once the user has closed it.
 */
#include "platform/MessageBox.h"

#include <QMessageBox>

namespace platform {

void messageBox(QWidget* parent, const QString& text, bool aboveEverything)
{
    QMessageBox box(
        QMessageBox::NoIcon, QStringLiteral("ほしぞらｽｸﾘｰﾝｾｰﾊﾞｰ"), QString(), QMessageBox::Ok, parent);
    // Without this, text that looks like markup would be rendered as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    if (aboveEverything)
        box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    box.exec();
}

} // namespace platform
