// The window builder: a control table's rows applied to a window's members,
// and the window's placement on the screen.

#include "controls/Builder.h"

#include "controls/ColourBox.h"
#include "desktop/Fonts.h"
#include "desktop/Screens.h"
#include "units/Twips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <utility>
#include <vector>

namespace controls {

namespace {

// The Qt class a member of each kind must be (or derive from).
const char* classOfKind(const QString& kind)
{
    static const struct {
        const char* kind;
        const char* className;
    } kClasses[] = {
        { "window", "QWidget" },
        { "frame", "QGroupBox" },
        { "panel", "QFrame" },
        { "picture", "controls::ColourBox" },
        { "image", "controls::ImageBox" },
        { "label", "QLabel" },
        { "button", "QPushButton" },
        { "check", "QCheckBox" },
        { "option", "QRadioButton" },
        { "scrollbar", "QScrollBar" },
        { "list", "QListWidget" },
        { "filelist", "QListWidget" },
        { "folderlist", "QListWidget" },
        { "drivelist", "QComboBox" },
        { "colourdialog", "QColorDialog" },
    };
    for (const auto& c : kClasses) {
        if (kind == QLatin1String(c.kind))
            return c.className;
    }
    return nullptr;
}

bool isList(const QString& kind)
{
    return kind == QLatin1String("list") || kind == QLatin1String("filelist")
        || kind == QLatin1String("folderlist");
}

// The palette roles a kind paints its background and its text with: a list
// its entries, the others their face (buttons) or their surface.
struct Roles {
    QPalette::ColorRole back[2], fore[2];
};
Roles rolesOfKind(const QString& kind)
{
    if (isList(kind))
        return { { QPalette::Base, QPalette::Base }, { QPalette::Text, QPalette::Text } };
    return { { QPalette::Window, QPalette::Button }, { QPalette::WindowText, QPalette::ButtonText } };
}

// Colours the table leaves to the default take the application's, not the
// container's: a frame's blue text must not reach the check box inside it.
// Disabled text keeps the standard grey.
void applyColours(QWidget& w, const ControlRow& row)
{
    const Roles roles = rolesOfKind(row.kind);
    const QPalette standard = QApplication::palette(&w);
    QPalette pal = w.palette();
    for (QPalette::ColorRole role : roles.back)
        pal.setColor(role, row.back.value_or(standard.color(role)));
    for (QPalette::ColorRole role : roles.fore) {
        for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
            pal.setColor(group, role, row.fore.value_or(standard.color(group, role)));
        }
        pal.setColor(QPalette::Disabled, role, standard.color(QPalette::Disabled, role));
    }
    w.setPalette(pal);
    if (row.back && !isList(row.kind) && row.kind != QLatin1String("button"))
        w.setAutoFillBackground(true);
}

void applyCaption(QWidget& w, const ControlRow& row)
{
    if (row.kind == QLatin1String("window"))
        w.setWindowTitle(row.caption);
    else if (auto* button = qobject_cast<QAbstractButton*>(&w))
        button->setText(row.caption);
    else if (auto* frame = qobject_cast<QGroupBox*>(&w))
        frame->setTitle(row.caption);
    else if (auto* label = qobject_cast<QLabel*>(&w)) {
        // Captions are never markup; some labels later show file names.
        label->setTextFormat(Qt::PlainText);
        label->setText(row.caption);
    }
}

// One word of the initial state; false for a word the control does not know.
bool applyState(QWidget& w, const QString& word)
{
    auto* button = qobject_cast<QAbstractButton*>(&w);
    if (word == QLatin1String("enabled") || word == QLatin1String("disabled"))
        w.setEnabled(word == QLatin1String("enabled"));
    else if (word == QLatin1String("hidden"))
        w.hide();
    else if (button && (word == QLatin1String("checked") || word == QLatin1String("selected")))
        button->setChecked(true);
    else if (button && (word == QLatin1String("unchecked") || word == QLatin1String("cleared")))
        button->setChecked(false);
    else if (auto* label = qobject_cast<QLabel*>(&w); label && word == QLatin1String("centred"))
        label->setAlignment(Qt::AlignCenter);
    else if (const qsizetype eq = word.indexOf(QLatin1Char('=')); eq > 0) {
        // name=value: a property of the control, its value converted to the property's type.
        const QByteArray name = word.left(eq).toLatin1();
        return w.metaObject()->indexOfProperty(name.constData()) >= 0
            && w.setProperty(name.constData(), word.mid(eq + 1));
    } else
        return false;
    return true;
}

// Caption, box, colours, font and initial state of one control. The
// window's row gives its client size; it is placed when it opens.
void applyRow(QWidget& w, const ControlRow& row, QStringList& faults)
{
    applyCaption(w, row);
    if (row.kind == QLatin1String("window"))
        w.setFixedSize(units::twipsToPixels(row.W), units::twipsToPixels(row.H));
    else if (row.placed)
        w.setGeometry(units::twipsToPixels(row.L, row.T, row.W, row.H));
    applyColours(w, row);
    if (!row.font.isEmpty())
        w.setFont(desktop::systemFont(row.font, row.pointSize, row.bold));
    for (const QString& word : row.state) {
        if (!applyState(w, word))
            faults << QStringLiteral("%1: unknown state %2").arg(row.name, word);
    }
}

// The accessible name: the caption without its trailing blanks, or for a
// control without one the caption of the frame around it.
QString accessibleNameOf(const ControlRow& row, const QHash<QString, const ControlRow*>& rows)
{
    for (const ControlRow* r = &row; r; r = rows.value(r->container)) {
        if (!r->caption.trimmed().isEmpty())
            return r->caption.trimmed();
    }
    return row.name;
}

// The member a row stands for, or what is wrong with the row.
QWidget* controlOf(
    QWidget& window, const ControlRow& row, const QHash<QString, QWidget*>& members, QStringList& faults)
{
    const bool isWindow = row.kind == QLatin1String("window");
    QWidget* w = isWindow ? &window : members.value(row.name);
    const char* className = classOfKind(row.kind);
    if (!w)
        faults << QStringLiteral("%1: no such control").arg(row.name);
    else if (!className || !w->inherits(className))
        faults << QStringLiteral("%1: no control of kind %2").arg(row.name, row.kind);
    else if (isWindow ? row.container != QLatin1String("-")
                      : w->parentWidget() != members.value(row.container))
        faults << QStringLiteral("%1: not inside %2").arg(row.name, row.container);
    else
        return w;
    return nullptr;
}

void setTabOrder(std::vector<std::pair<int, QWidget*>>& tabOrder)
{
    std::stable_sort(
        tabOrder.begin(), tabOrder.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
}

} // namespace

QStringList buildWindow(QWidget& window, const ControlTable& table, std::initializer_list<Member> members)
{
    QHash<QString, QWidget*> byName { { QStringLiteral("window"), &window } };
    for (const Member& m : members) {
        m.control->setObjectName(QLatin1String(m.name));
        byName.insert(m.control->objectName(), m.control);
    }
    QStringList faults;
    QHash<QString, const ControlRow*> rows;
    std::vector<std::pair<int, QWidget*>> tabOrder;
    for (const ControlRow& row : table.rows) {
        rows.insert(row.name, &row);
        if (row.kind == QLatin1String("device"))
            continue; // driven by commands only, never shown
        QWidget* w = controlOf(window, row, byName, faults);
        if (!w)
            continue;
        if (w == &window)
            window.setObjectName(row.name);
        applyRow(*w, row, faults);
        w->setAccessibleName(accessibleNameOf(row, rows));
        if (row.tab >= 0 && w->focusPolicy() != Qt::NoFocus)
            tabOrder.emplace_back(row.tab, w);
    }
    for (const Member& m : members) {
        if (!rows.contains(m.control->objectName()))
            faults << QStringLiteral("%1: no row in the table").arg(m.control->objectName());
    }
    setTabOrder(tabOrder);
    return faults;
}

QStringList buildWindow(QWidget& window, const QString& tablePath, std::initializer_list<Member> members)
{
    const ControlTable table = loadControlTable(tablePath);
    QStringList faults = table.errors + buildWindow(window, table, members);
    const QByteArray name = QFileInfo(tablePath).fileName().toUtf8();
    for (const QString& fault : faults)
        qWarning("%s: %s", name.constData(), qPrintable(fault));
    return faults;
}

// On a window system that places windows itself, the move is a wish it may
// ignore; the window stays usable wherever it appears.
void placeWindow(QWidget& window, WindowTop top)
{
    window.winId(); // the window system's window, so that the frame's size is known
    const QRect screen = desktop::primaryScreenGeometry();
    const QSize outer = window.frameGeometry().size();
    const double left = screen.width() / 2.0 - outer.width() / 2.0;
    const double y
        = top == WindowTop::Centred ? screen.height() / 2.0 - outer.height() / 2.0 : outer.width() / 6.0;
    window.move(screen.x() + qRound(left), screen.y() + qRound(y));
}

} // namespace controls
