#pragma once

// The program's message box: caption "ほしぞらｽｸﾘｰﾝｾｰﾊﾞｰ", the text as plain
// text (a file name is never read as markup), an OK button only.

#include <QMessageBox>
#include <QString>
#include <memory>

class QWidget;

namespace desktop {

// The box itself, not yet shown: for a caller that shows it its own way.
std::unique_ptr<QMessageBox> makeMessageBox(QWidget* parent, const QString& text);

// Shows text modally over parent and returns when the user has closed it.
// aboveEverything: the box stands above windows that stay on top and bypass
// the window manager (the show's), which would otherwise hide it.
void messageBox(QWidget* parent, const QString& text, bool aboveEverything = false);

} // namespace desktop
