// The folder list over a list widget.

#include "search/FolderList.h"

#include "search/Entries.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QStringList>

namespace search {

namespace {

// Doubled separators and a trailing one go; the root stays "/".
std::string normalised(const std::string& folder)
{
    std::string out;
    for (const char c : folder) {
        // Skips a "/" that follows another: "//a//b/" becomes "/a/b/", and the loop below makes it
        // "/a/b".
        if (c != '/' || out.empty() || out.back() != '/')
            out += c;
    }
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out.empty() ? std::string("/") : out;
}

QString indent(std::size_t level)
{
    return QString(static_cast<qsizetype>(level * 2), u' ');
}

} // namespace

FolderList::FolderList(QWidget* parent)
    : QListWidget(parent)
{
    setUniformItemSizes(true);
    // entryPath returns a copy, so the path stays valid while fill replaces m_ancestors.
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { setPath(entryPath(currentRow())); });
}

bool FolderList::setPath(const std::string& folder)
{
    const std::string next = normalised(folder);
    if (!files::isFolder(next))
        return false;
    // m_path starts empty and normalised never returns an empty text, so the first folder that
    // exists always fills the list and emits Change.
    if (next == m_path)
        return true;
    m_path = next;
    // Rows are rebuilt before Change, so its handlers find path() and the rows in agreement.
    fill();
    emit Change();
    return true;
}

std::string FolderList::entryPath(int row) const
{
    if (row < 0 || row >= count())
        return m_path;
    const auto r = static_cast<std::size_t>(row);
    // Rows run through m_ancestors first, then m_subfolders: with 3 ancestors, row 4 is
    // m_subfolders[1].
    if (r < m_ancestors.size())
        return m_ancestors[r];
    return joinPath(m_path, m_subfolders[r - m_ancestors.size()].name);
}

void FolderList::fill()
{
    const int volume = files::volumeHolding(m_volumes, m_path);
    const std::string root = volume >= 0 ? m_volumes[static_cast<std::size_t>(volume)].mountPoint : "/";
    m_ancestors.assign(1, root);
    QStringList rows { textOf(root) };
    // Adds one ancestor per path part below the root. For root "/" and path "/a/b", pos 1 gives
    // "/a", then pos 2 steps over the "/" and gives "/a/b".
    for (std::size_t pos = root.size(); pos < m_path.size();) {
        if (m_path[pos] == '/')
            ++pos;
        // find gives npos for the last part; min turns that into the path's end.
        const std::size_t end = std::min(m_path.find('/', pos), m_path.size());
        m_ancestors.push_back(m_path.substr(0, end));
        rows.push_back(
            indent(m_ancestors.size() - 1) + textOf(std::string_view(m_path).substr(pos, end - pos)));
        pos = end;
    }
    // A folder that cannot be read lists no subfolders.
    files::listSubfolders(m_path, m_subfolders);
    dropHidden(m_subfolders);
    const QString inner = indent(m_ancestors.size());
    rows.reserve(rows.size() + static_cast<qsizetype>(m_subfolders.size()));
    for (const auto& e : m_subfolders)
        rows.push_back(inner + e.text);
    clear();
    addItems(rows);
    // Highlights the current folder, the last ancestor; opening that row again changes nothing.
    setCurrentRow(static_cast<int>(m_ancestors.size()) - 1);
}

void FolderList::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    // A popup, such as a menu, takes the focus only for a while, so it does not count as leaving
    // the list.
    if (event->reason() != Qt::PopupFocusReason)
        emit LostFocus();
}

void FolderList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        setPath(entryPath(currentRow()));
        return;
    }
    QListWidget::keyPressEvent(event);
}

} // namespace search
