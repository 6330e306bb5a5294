/*
 * Sets up a box on the stack and blocks in its event loop until it is closed.
 */
#include "dialog/MessageBox.h"

#include <QMessageBox>

namespace dialog {

void messageBox(QWidget* parent, const QString& text)
{
    QMessageBox box(
        QMessageBox::NoIcon, QStringLiteral("ほしぞらｽｸﾘｰﾝｾｰﾊﾞｰ"), QString(), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.exec();
}

} // namespace dialog
