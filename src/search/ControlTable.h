#pragma once

// A window's control table, read from its file under resources/: one row per
// control with its kind, container, caption, box in twips, tab order,
// colours and font (the file's head describes the columns).

#include <QColor>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace search {

struct ControlRow {
    QString name;
    QString kind;
    QString container;
    QString caption;
    std::optional<double> L, T, W, H; // twips; empty for "-"
    std::optional<int> tab; // tab order, 0 first
    std::optional<QColor> back;
    std::optional<QColor> fore;
    QString font; // the system's font name; empty for "-"
    std::optional<double> pointSize; // empty for "-"
};

// The rows of a table text. A line that is blank or starts with "#" is no
// row. A row with a wrong number of columns or a number that does not read
// is left out and named in *errors, one line each.
std::vector<ControlRow> parseControlTable(QStringView text, QString* errors = nullptr);

// The rows of the table file at path (a resource path such as
// ":/search/WinSeek.controls"). A table that cannot be read or has a bad row
// is a fault of the build: the program stops with a message naming it.
std::vector<ControlRow> readControlTable(const QString& path);

} // namespace search
