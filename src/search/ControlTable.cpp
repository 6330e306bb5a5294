// Reading a control table.

#include "search/ControlTable.h"

#include <QFile>
#include <QList>
#include <QtGlobal>

namespace search {

namespace {

// rowOf() reads the columns by position, so a change here must go with its indices.
constexpr qsizetype kColumns = 13;

// Splits at "|" outside quotes and trims each column; a quoted column keeps
// its inner blanks and loses its quotes.
QList<QString> splitColumns(QStringView line)
{
    QList<QString> columns;
    QString current;
    bool quoted = false;
    bool wasQuoted = false;
    const auto finish = [&] {
        columns.push_back(wasQuoted ? current : current.trimmed());
        current.clear();
        wasQuoted = false;
    };
    for (const QChar c : line) {
        if (c == u'"') {
            // An opening quote drops what stood before it in the column, normally the blanks after
            // the bar.
            if (!quoted)
                current.clear();
            quoted = !quoted;
            wasQuoted = true;
        } else if (c == u'|' && !quoted) {
            // Text between a closing quote and the next bar is skipped by the branch below. The
            // column ' "a | b" ' thus gives 'a | b'.
            finish();
        } else if (quoted || !wasQuoted) {
            current += c;
        }
    }
    // The last column has no bar after it, so a row of 13 columns has 12 bars outside quotes.
    finish();
    return columns;
}

// The quotes are gone by now, so a quoted "-" means none as well. The name, kind, container and
// caption are not tested and keep a "-" as text.
bool isNone(const QString& column)
{
    return column == u"-";
}

// Fails only for a column that is neither "-" nor readable. In that case out may already hold a
// value, which does no harm because rowOf() drops the whole row.
template <typename T, typename Read>
bool readOptional(const QString& column, std::optional<T>& out, Read read)
{
    if (isNone(column))
        return true;
    bool ok = false;
    out = read(column, ok);
    return ok;
}

// Takes exactly three whole numbers from 0 to 255, as in "255, 128, 0"; blanks around each are
// allowed.
bool readColour(const QString& column, std::optional<QColor>& out)
{
    if (isNone(column))
        return true;
    const auto parts = column.split(u',');
    if (parts.size() != 3)
        return false;
    int rgb[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        rgb[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || rgb[i] < 0 || rgb[i] > 255)
            return false;
    }
    out = QColor(rgb[0], rgb[1], rgb[2]);
    return true;
}

std::optional<ControlRow> rowOf(const QList<QString>& c)
{
    if (c.size() != kColumns)
        return std::nullopt;
    ControlRow row;
    row.name = c[0];
    row.kind = c[1];
    row.container = c[2];
    row.caption = c[3];
    const auto number = [](const QString& s, bool& ok) { return s.toDouble(&ok); };
    const auto whole = [](const QString& s, bool& ok) { return s.toInt(&ok); };
    bool ok = readOptional(c[4], row.L, number) && readOptional(c[5], row.T, number)
        && readOptional(c[6], row.W, number) && readOptional(c[7], row.H, number)
        && readOptional(c[8], row.tab, whole) && readColour(c[9], row.back) && readColour(c[10], row.fore)
        && readOptional(c[12], row.pointSize, number);
    row.font = isNone(c[11]) ? QString() : c[11];
    if (!ok || row.name.isEmpty())
        return std::nullopt;
    return row;
}

} // namespace

std::vector<ControlRow> parseControlTable(QStringView text, QString* errors)
{
    std::vector<ControlRow> rows;
    int lineNumber = 0;
    for (const auto line : text.split(u'\n')) {
        // Blank and comment lines are counted too, so the number in a message is that of the line
        // in the text.
        ++lineNumber;
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        if (auto row = rowOf(splitColumns(trimmed)))
            rows.push_back(std::move(*row));
        else if (errors)
            *errors += QStringLiteral("line %1: not a control row\n").arg(lineNumber);
    }
    return rows;
}

std::vector<ControlRow> readControlTable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("control table %s cannot be read", qPrintable(path));
    QString errors;
    auto rows = parseControlTable(QString::fromUtf8(file.readAll()), &errors);
    // Parsing runs to the end first, so the message names each bad row at once.
    if (!errors.isEmpty())
        qFatal("control table %s: %s", qPrintable(path), qPrintable(errors));
    return rows;
}

} // namespace search
