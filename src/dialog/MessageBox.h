#pragma once

// The program's message box: caption "ほしぞらｽｸﾘｰﾝｾｰﾊﾞｰ", the text as plain
// text (a file name is never read as markup), an OK button only.

#include <QString>

class QWidget;

namespace dialog {

// Shows text modally over parent and returns when the user has closed it.
void messageBox(QWidget* parent, const QString& text);

} // namespace dialog
