// The control table reader.

#include "controls/ControlTable.h"

#include <QFile>

namespace controls {

namespace {

// Name, kind, container, caption, four for the box, state, tab, two colours, three for the font.
constexpr int kColumns = 15;

// "255,255,192" or "-".
bool parseColour(const QString& text, std::optional<QColor>& out)
{
    // Leaves out empty, which the builder takes as the application's own colour.
    if (text == QLatin1String("-"))
        return true;
    const QStringList parts = text.split(QLatin1Char(','));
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

bool parseNumber(const QString& text, int& out)
{
    bool ok = false;
    // A failed toInt writes 0 to out, so the value counts only when this returns true.
    out = text.toInt(&ok);
    return ok;
}

// A quoted caption keeps its blanks; the quotes themselves are not part of it.
bool parseCaption(const QString& text, QString& out)
{
    // The size check keeps a lone quote, which both starts and ends the text, from passing; "" is
    // a valid empty caption.
    if (text.size() < 2 || !text.startsWith(QLatin1Char('"')) || !text.endsWith(QLatin1Char('"')))
        return false;
    out = text.mid(1, text.size() - 2);
    return true;
}

// The four numbers of the box, all "-" for a control without one.
bool parseBox(const QStringList& c, ControlRow& row)
{
    if (c[4] == QLatin1String("-") && c[5] == QLatin1String("-") && c[6] == QLatin1String("-")
        && c[7] == QLatin1String("-"))
        return true;
    // Set before the numbers are read: a box that mixes "-" with numbers fails in parseNumber, and
    // the row is dropped with the flag.
    row.placed = true;
    return parseNumber(c[4], row.L) && parseNumber(c[5], row.T) && parseNumber(c[6], row.W)
        && parseNumber(c[7], row.H);
}

// The three font columns stand or fall together: without a name, a size or weight is an error too.
bool parseFont(const QStringList& c, ControlRow& row)
{
    if (c[12] == QLatin1String("-"))
        return c[13] == QLatin1String("-") && c[14] == QLatin1String("-");
    row.font = c[12];
    bool ok = false;
    row.pointSize = c[13].toDouble(&ok);
    row.bold = c[14] == QLatin1String("bold");
    return ok && row.pointSize > 0 && (row.bold || c[14] == QLatin1String("normal"));
}

// Fills row from the columns; the empty text, or what is wrong.
QString parseRow(const QStringList& c, ControlRow& row)
{
    row.name = c[0];
    row.kind = c[1];
    row.container = c[2];
    if (row.name.isEmpty() || row.kind.isEmpty() || row.container.isEmpty())
        return QStringLiteral("name, kind and container are required");
    if (!parseCaption(c[3], row.caption))
        return QStringLiteral("the caption must be quoted");
    if (!parseBox(c, row))
        return QStringLiteral("the box needs four numbers or four \"-\"");
    // Split at blanks, so a name=value word cannot hold one. The words themselves are checked
    // later, when the builder applies them.
    if (c[8] != QLatin1String("-"))
        row.state = c[8].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (c[9] != QLatin1String("-") && !parseNumber(c[9], row.tab))
        return QStringLiteral("the tab order must be a number or \"-\"");
    if (!parseColour(c[10], row.back) || !parseColour(c[11], row.fore))
        return QStringLiteral("a colour must be R,G,B or \"-\"");
    if (!parseFont(c, row))
        return QStringLiteral("the font needs a name, a size and bold or normal, or three \"-\"");
    return {};
}

} // namespace

// A bad line costs only its own row: its error is noted and reading goes on, so one pass reports
// the faults of the whole text.
ControlTable parseControlTable(const QString& text)
{
    ControlTable table;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The split knows nothing of quotes: a caption with one "|" in it gives 16 columns and is
        // refused. Trimming takes the blanks outside the quotes only.
        QStringList columns = line.split(QLatin1Char('|'));
        for (QString& column : columns)
            column = column.trimmed();
        // Fresh for each line, so what a failed parse leaves half filled never reaches the table.
        ControlRow row;
        const QString error = columns.size() == kColumns
            ? parseRow(columns, row)
            : QStringLiteral("%1 columns, not %2").arg(columns.size()).arg(kColumns);
        if (error.isEmpty())
            table.rows.push_back(row);
        else
            table.errors << QStringLiteral("line %1: %2").arg(i + 1).arg(error);
    }
    return table;
}

// A file that cannot be opened gives a table with no rows and one error, not an exception;
// buildWindow then also reports each member as lacking its row.
ControlTable loadControlTable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ControlTable table;
        table.errors << QStringLiteral("%1: %2").arg(path, file.errorString());
        return table;
    }
    return parseControlTable(QString::fromUtf8(file.readAll()));
}

} // namespace controls
