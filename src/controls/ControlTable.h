#pragma once

// A window's control table, read from its text under resources/: one row per
// control, as the system lists its controls, the window's own row first.
// Both windows use this one format:
//
//   name | kind | container | caption | L | T | W | H | state | tab | back | fore | font | size | weight
//
// - name: the system's name of the control; the window's row carries the
//   window's name.
// - kind: window, frame, panel (a picture box that holds controls), picture
//   (a picture box showing its colour), image, label, button, check, option,
//   scrollbar, list, filelist, folderlist, drivelist, device (driven by
//   commands, never shown), colourdialog (shown when used).
// - container: "-" for the window, "window" for the window's own controls,
//   else the name of the frame or panel that holds the control; containers
//   come before their children.
// - caption: quoted, so that its own blanks count ("削除  ").
// - L, T, W, H: twips inside the container; the window's row gives its client
//   area; all four "-" for a control without a box.
// - state: "-", or words separated by blanks: enabled, disabled, hidden,
//   selected, cleared, checked, unchecked, centred, or name=value for a
//   property of the control (value=50, backColor=0, pattern=*.mid;*.wav).
// - tab: the tab order number, "-" for none.
// - back, fore: R,G,B; "-" leaves the application's standard colour, not the
//   container's.
// - font, size, weight: the system's font name, points, bold or normal; all
//   three "-" for the container's font.
//
// Columns are separated by "|"; blanks around a column do not count. Empty
// lines and lines that begin with "#" are comments.

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace controls {

struct ControlRow {
    QString name; // the system's name of the control
    QString kind; // "button", "frame", "list", ... ("window" for the window itself)
    QString container; // "-" for the window, "window", or the name of a frame or panel
    QString caption; // exactly as shown, blanks included
    bool placed = false; // false for controls that have no box ("-")
    int L = 0, T = 0, W = 0, H = 0; // twips, inside the container
    QStringList state; // "enabled", "disabled", "hidden", "value=50", "pattern=*.mid;*.wav", ...
    int tab = -1; // tab order; -1 for none
    std::optional<QColor> back; // empty: the system's default
    std::optional<QColor> fore;
    QString font; // the system's font name; empty: the container's
    double pointSize = 0;
    bool bold = false;
};

struct ControlTable {
    std::vector<ControlRow> rows; // in the table's order
    QStringList errors; // one per malformed line: "line 12: ..."
};

// Reads the table's text; every line that is no comment must have all
// fifteen columns, and a malformed one is left out and reported.
ControlTable parseControlTable(const QString& text);

// Reads the table from a file or a resource path (":/search/WinSeek.table").
ControlTable loadControlTable(const QString& path);

} // namespace controls
