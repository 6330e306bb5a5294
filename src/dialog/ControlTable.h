#pragma once

// A window's control table, read from its text under resources/: one row per
// control with its kind, container, caption, box in twips, initial state,
// tab order, colours and font. The window builds itself from the rows.

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace dialog {

struct ControlRow {
    QString name; // the system's name of the control
    QString kind; // "button", "frame", "list", ... ("window" for the window itself)
    QString container; // "window", or the name of a frame
    QString caption; // exactly as shown, blanks included
    bool placed = false; // false for controls that have no box ("-")
    int L = 0, T = 0, W = 0, H = 0; // twips, inside the container
    QStringList state; // "enabled", "disabled", "hidden", "value=50", ...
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

// Reads the table's text. Lines that are empty or begin with "#" are
// comments; every other line must have all fifteen columns.
ControlTable parseControlTable(const QString& text);

// Reads the table from a file or a resource path (":/dialog/SCRSV2.table").
ControlTable loadControlTable(const QString& path);

} // namespace dialog
