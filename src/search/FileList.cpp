// The file list over a list widget.

#include "search/FileList.h"

#include "search/Entries.h"

#include <QKeyEvent>
#include <QStringList>

namespace search {

// Keeps the widget's rows and m_entries in step: a new path or pattern reads the folder again, and
// row i shows the text of m_entries[i], whose raw name entryName returns. Mouse clicks and keys
// that move the current row both end in Click.
FileList::FileList(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemClicked, this, &FileList::Click);
    connect(this, &QListWidget::itemDoubleClicked, this, &FileList::DblClick);
}

void FileList::setPath(const std::string& folder)
{
    m_path = folder;
    refresh();
}

void FileList::setPattern(const QString& pattern)
{
    m_pattern = pattern;
    refresh();
}

const std::string& FileList::entryName(int row) const
{
    // Static, because the function returns a reference that must outlive the call.
    static const std::string none;
    return row >= 0 && row < static_cast<int>(m_entries.size())
        ? m_entries[static_cast<std::size_t>(row)].name
        : none;
}

void FileList::refresh()
{
    // A folder that cannot be read lists no files.
    if (m_path.empty())
        m_entries.clear();
    else
        files::listFiles(m_path, m_pattern, m_entries);
    // Must run before the rows are built, or row numbers would no longer match m_entries.
    dropHidden(m_entries);
    QStringList rows;
    rows.reserve(static_cast<qsizetype>(m_entries.size()));
    for (const auto& e : m_entries)
        rows.push_back(e.text);
    clear();
    addItems(rows);
}

void FileList::keyPressEvent(QKeyEvent* event)
{
    // The base class moves the row, so only a comparison around its call shows a move.
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before)
        emit Click();
}

} // namespace search
