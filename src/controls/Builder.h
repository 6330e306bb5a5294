#pragma once

// The one builder both windows use: a window and its controls take their
// captions, boxes, colours, fonts, initial states and tab order from the
// window's control table (see ControlTable.h), and the window is placed on
// the screen when it opens.

#include "controls/ControlTable.h"

#include <QString>
#include <QStringList>
#include <initializer_list>

class QWidget;

namespace controls {

// A control of a window, by the name its table gives it. The window itself
// is not one: the table's row of kind "window" is the window's.
struct Member {
    const char* name;
    QWidget* control;
};

// Builds window from the table: every row finds the member of its name, of
// its kind and inside its container, and takes its row; the window takes
// its title and client size; the tab order follows the tab numbers among
// the controls that take the focus. Rows of kind "device" have no widget.
// Each member is named (objectName) after its row. Returns what did not fit,
// one text per fault: a row without its member, a member without its row, a
// control of another kind or in another container, an unknown state word.
// A faulty row is left out; the rest is built.
QStringList buildWindow(QWidget& window, const ControlTable& table, std::initializer_list<Member> members);

// The same from a table file or resource; the table's faults and the
// build's are also logged, one warning each, after the table's file name.
QStringList buildWindow(QWidget& window, const QString& tablePath, std::initializer_list<Member> members);

// Where a window's top goes when it opens.
enum class WindowTop {
    Centred, // half the screen's height less half the window's
    SixthOfWidth, // a sixth of the window's own outer width, whatever the screen's height
};

// Places the window's outer frame (title bar and border included) across
// the primary screen: its left at half the screen's width less half its
// own, its top as asked. The one place a window is positioned.
void placeWindow(QWidget& window, WindowTop top);

} // namespace controls
