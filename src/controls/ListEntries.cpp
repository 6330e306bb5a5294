/*
 * Turns lines of bytes into list entries and back without loss. A line that does not survive the
 * trip through QString has its own bytes stored in the item under a private role, and reading the
 * list back prefers those bytes to the shown text. Adding and removing entries both carry the
 * bytes along with their row.
 */
#include "controls/ListEntries.h"

#include <QByteArray>
#include <QItemSelectionModel>
#include <QStringList>
#include <utility>

namespace controls {

namespace {
constexpr int kLineBytesRole = Qt::UserRole + 1; // the line's own bytes, where the text cannot hold them

// Appends texts in one insertion, then gives the entries that need them
// their own bytes (rows of texts, with the bytes).
void appendTexts(
    QListWidget& list, const QStringList& texts, const std::vector<std::pair<int, QByteArray>>& bytes)
{
    // Rows in bytes count from the start of texts: with 3 entries already in the list, row 1 is
    // item 4.
    const int first = list.count();
    list.addItems(texts);
    for (const auto& [row, line] : bytes)
        list.item(first + row)->setData(kLineBytesRole, line);
}

} // namespace

void insertEntry(QListWidget& list, int row, const std::string& line)
{
    const QString text = QString::fromStdString(line);
    list.insertItem(row, text);
    // An invalid byte such as 0x83 becomes U+FFFD, which encodes as three other bytes, so the
    // comparison fails and the original is kept.
    if (text.toStdString() != line)
        list.item(row)->setData(kLineBytesRole, QByteArray::fromStdString(line));
}

void appendEntries(QListWidget& list, const std::vector<std::string>& lines)
{
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(lines.size()));
    std::vector<std::pair<int, QByteArray>> bytes;
    for (const std::string& line : lines) {
        texts << QString::fromStdString(line);
        QByteArray own = QByteArray::fromStdString(line);
        if (texts.back().toUtf8() != own)
            bytes.emplace_back(static_cast<int>(texts.size() - 1), std::move(own));
    }
    appendTexts(list, texts, bytes);
}

void removeSelectedEntries(QListWidget& list)
{
    // Removing entry by entry would move the rest of the list at each one;
    // the kept entries are built anew in one insertion instead.
    const QItemSelection selection = list.selectionModel()->selection();
    if (selection.isEmpty())
        return;
    // One mark per row makes the later check constant in time, whatever the order of the
    // selection's ranges.
    std::vector<char> selected(static_cast<std::size_t>(list.count()), 0);
    for (const QItemSelectionRange& range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            selected[static_cast<std::size_t>(row)] = 1;
    }
    const int current = list.currentRow();
    int newCurrent = -1;
    QStringList texts;
    std::vector<std::pair<int, QByteArray>> bytes;
    for (int row = 0; row < list.count(); ++row) {
        if (selected[static_cast<std::size_t>(row)])
            continue;
        const QListWidgetItem* item = list.item(row);
        // The new row is the number of entries kept so far: with rows 1 and 3 removed, current row
        // 4 becomes 2. It stays -1 when the current entry is removed itself.
        if (row == current)
            newCurrent = static_cast<int>(texts.size());
        const QVariant own = item->data(kLineBytesRole);
        if (own.isValid())
            bytes.emplace_back(static_cast<int>(texts.size()), own.toByteArray());
        texts << item->text();
    }
    // This deletes the items, so their texts, their bytes and the current row must have been read
    // before.
    list.clear();
    appendTexts(list, texts, bytes);
    // NoUpdate makes the entry current without selecting it.
    if (newCurrent >= 0)
        list.setCurrentRow(newCurrent, QItemSelectionModel::NoUpdate);
}

std::vector<std::string> entryLines(const QListWidget& list)
{
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(list.count()));
    for (int i = 0; i < list.count(); ++i) {
        const QListWidgetItem* item = list.item(i);
        const QVariant bytes = item->data(kLineBytesRole);
        lines.push_back(bytes.isValid() ? bytes.toByteArray().toStdString() : item->text().toStdString());
    }
    return lines;
}

} // namespace controls
