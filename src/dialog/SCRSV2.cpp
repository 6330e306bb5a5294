// The settings dialog: its controls built from the control table, the load
// procedure that fills them from the settings file, and the wiring of the
// handlers (the handlers themselves are in SCRSV2Lists.cpp, SCRSV2Music.cpp
// and SCRSV2Save.cpp).

#include "dialog/SCRSV2.h"

#include "dialog/ControlTable.h"
#include "dialog/Entries.h"
#include "platform/Display.h"
#include "platform/FileStore.h"
#include "platform/Fonts.h"
#include "platform/MciMusicDevice.h"
#include "resources/Icons.h"
#include "search/WinSeek.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QHash>
#include <QPalette>
#include <algorithm>

namespace dialog {

namespace {

// The Qt class standing for each kind of the table.
const char* classOfKind(const QString& kind)
{
    static const struct {
        const char* kind;
        const char* className;
    } kClasses[] = {
        { "window", "dialog::SCRSV2" },
        { "button", "QPushButton" },
        { "frame", "QGroupBox" },
        { "picture", "dialog::ColourBox" },
        { "check", "QCheckBox" },
        { "scrollbar", "QScrollBar" },
        { "label", "QLabel" },
        { "list", "QListWidget" },
        { "image", "dialog::ImageBox" },
        { "option", "QRadioButton" },
        { "colourdialog", "QColorDialog" },
    };
    for (const auto& c : kClasses) {
        if (kind == QLatin1String(c.kind))
            return c.className;
    }
    return nullptr;
}

// The palette roles a kind paints its background and its text with: a list
// its entries, the others their face (buttons) or their surface.
struct Roles {
    QPalette::ColorRole back[2], fore[2];
};
Roles rolesOfKind(const QString& kind)
{
    if (kind == QLatin1String("list"))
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
    if (row.back && row.kind != QLatin1String("list") && row.kind != QLatin1String("button"))
        w.setAutoFillBackground(true);
}

void applyCaption(QWidget& w, const ControlRow& row)
{
    if (auto* button = qobject_cast<QAbstractButton*>(&w))
        button->setText(row.caption);
    else if (auto* frame = qobject_cast<QGroupBox*>(&w))
        frame->setTitle(row.caption);
    else if (auto* label = qobject_cast<QLabel*>(&w)) {
        label->setTextFormat(Qt::PlainText);
        label->setText(row.caption);
    } else if (row.kind == QLatin1String("window"))
        w.setWindowTitle(row.caption);
}

// The initial state; false for a word the kind does not know.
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
    else if (auto* bar = qobject_cast<QScrollBar*>(&w); bar && word.startsWith(QLatin1String("value=")))
        bar->setValue(word.mid(6).toInt());
    else if (auto* box = qobject_cast<ColourBox*>(&w); box && word.startsWith(QLatin1String("back=")))
        box->setBackColor(word.mid(5).toInt());
    else
        return false;
    return true;
}

// Caption, box, colours, font and initial state of one control. The
// window's row gives its client size; it is placed when it opens.
void applyRow(QWidget& w, const ControlRow& row, QStringList& errors)
{
    applyCaption(w, row);
    if (row.kind == QLatin1String("window"))
        w.setFixedSize(platform::twipsToPixels(row.W), platform::twipsToPixels(row.H));
    else if (row.placed)
        w.setGeometry(platform::twipsToPixels(row.L, row.T, row.W, row.H));
    applyColours(w, row);
    if (!row.font.isEmpty())
        w.setFont(platform::systemFont(row.font, row.pointSize, row.bold));
    for (const QString& word : row.state) {
        if (!applyState(w, word))
            errors << QStringLiteral("%1: unknown state %2").arg(row.name, word);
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

} // namespace

SCRSV2::SCRSV2()
    : SCRSV2(std::make_unique<platform::MciMusicDevice>())
{ }

SCRSV2::SCRSV2(std::unique_ptr<music::MusicDevice> device)
    : m_device(std::move(device))
    , MMControl1(*m_device)
{
    setObjectName(QStringLiteral("SCRSV2"));
    setWindowIcon(resources::windowIcon());
    // From 0, the scroll bar's own lower bound: a saved file may hold
    // "opSpeed=0" (the show then stands still), and a bound above it would
    // stop the reading there and lose every list entry after it at the next
    // ＯＫ. An arrow moves the value by 1, the trough by a tenth of the
    // range; the keyboard's arrows move it the way they point, as the arrow
    // buttons do (scrollByKey).
    HScroll1.setRange(kSpeedMin, kSpeedMax);
    HScroll1.setSingleStep(1);
    HScroll1.setPageStep(10);
    HScroll1.setInvertedControls(false);
    HScroll1.setFocusPolicy(Qt::StrongFocus);
    // Long lists stay fast: every entry is one line of the same height.
    List1.setUniformItemSizes(true);
    List2.setUniformItemSizes(true);
    List1.setSelectionMode(QAbstractItemView::ExtendedSelection);
    List2.setSelectionMode(QAbstractItemView::ExtendedSelection);
    CMD1.setOption(QColorDialog::DontUseNativeDialog);
    buildFromTable();
    connectHandlers();
}

SCRSV2::~SCRSV2()
{
    // The search window refers to this dialog; it must not outlive it.
    delete m_winSeek.data();
    // The controls are destroyed after this; their last events are none of ours.
    for (QObject* watched : m_filtered)
        watched->removeEventFilter(this);
}

// The controls by their names: the one place that ties a row of the table
// to its member.
QHash<QString, QWidget*> SCRSV2::controlsByName()
{
#define CONTROL(name) std::pair<const char*, QWidget*>(#name, &name)
    const std::pair<const char*, QWidget*> members[]
        = { CONTROL(Command2), CONTROL(Command7), CONTROL(Frame2), CONTROL(PicCOLOR), CONTROL(Command1),
              CONTROL(Check1), CONTROL(Frame4), CONTROL(HScroll1), CONTROL(Label1), CONTROL(Frame1),
              CONTROL(List1), CONTROL(Image1), CONTROL(Command10), CONTROL(Command4), CONTROL(Frame5),
              CONTROL(Option1), CONTROL(Option2), CONTROL(Frame3), CONTROL(List2), CONTROL(Command11),
              CONTROL(Command5), CONTROL(Command8), CONTROL(Command9), CONTROL(Frame6), CONTROL(Option5),
              CONTROL(Option4), CONTROL(Option3), CONTROL(Label2), CONTROL(CMD1) };
#undef CONTROL
    QHash<QString, QWidget*> controls { { QStringLiteral("window"), this } };
    for (const auto& [name, w] : members) {
        w->setObjectName(QLatin1String(name));
        controls.insert(w->objectName(), w);
    }
    return controls;
}

void SCRSV2::buildFromTable()
{
    const ControlTable table = loadControlTable(QStringLiteral(":/dialog/SCRSV2.table"));
    QStringList errors = table.errors;
    const QHash<QString, QWidget*> controls = controlsByName();
    QHash<QString, const ControlRow*> rows;
    std::vector<std::pair<int, QWidget*>> tabOrder;
    for (const ControlRow& row : table.rows) {
        rows.insert(row.name, &row);
        if (row.kind == QLatin1String("device"))
            continue; // MMControl1 is driven by commands only, never shown
        QWidget* w = row.kind == QLatin1String("window") ? this : controls.value(row.name);
        const char* className = classOfKind(row.kind);
        if (!w || !className || !w->inherits(className))
            errors << QStringLiteral("%1: no control of kind %2").arg(row.name, row.kind);
        else if (w != this && w->parentWidget() != controls.value(row.container))
            errors << QStringLiteral("%1: not inside %2").arg(row.name, row.container);
        else {
            applyRow(*w, row, errors);
            w->setAccessibleName(accessibleNameOf(row, rows));
            if (row.tab >= 0 && w->focusPolicy() != Qt::NoFocus)
                tabOrder.emplace_back(row.tab, w);
        }
    }
    std::sort(
        tabOrder.begin(), tabOrder.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1].second, tabOrder[i].second);
    for (const QString& e : errors)
        qWarning("SCRSV2.table: %s", qPrintable(e));
}

void SCRSV2::Show()
{
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    show();
    // The keyboard works at once, with ＯＫ holding the focus, even where no
    // window manager gives the new window the focus.
    activateWindow();
}

void SCRSV2::Form_Load()
{
    loadSettings();
    winId(); // the window system's window, so that the frame's size is known
    const QRect screen = platform::primaryScreenGeometry();
    const QSize outer = frameGeometry().size();
    move(screen.x() + screen.width() / 2 - outer.width() / 2,
        screen.y() + screen.height() / 2 - outer.height() / 2);
    if (List1.count() > 0)
        Image1.setPicture(platform::loadPicture(List1.item(0)->text()));
    // Selecting the first entries counts as a click on them.
    if (List1.count() > 0) {
        List1.setCurrentRow(0, QItemSelectionModel::Select);
        List1_Click();
    }
    if (List2.count() > 0) {
        List2.setCurrentRow(0, QItemSelectionModel::Select);
        List2_Click();
    }
}

// The settings file's lines as the dialog reads them; a missing or damaged
// file leaves the controls it did not reach at their initial values.
void SCRSV2::loadSettings()
{
    const std::optional<std::string> bytes = platform::readWholeFile(platform::settingsFilePath());
    if (!bytes)
        return;
    settings::DialogValues v;
    v.picColor = PicCOLOR.backColor();
    v.check1 = Check1.isChecked();
    v.hscroll1 = HScroll1.value();
    v.option1 = Option1.isChecked();
    v.option2 = Option2.isChecked();
    v.option5 = Option5.isChecked();
    v.option4 = Option4.isChecked();
    v.option3 = Option3.isChecked();
    settings::readForDialog(*bytes, v, kSpeedMin, kSpeedMax);
    PicCOLOR.setBackColor(v.picColor);
    Check1.setChecked(v.check1);
    HScroll1.setValue(v.hscroll1); // its change event writes Label1 as well
    if (!v.label1.empty())
        Label1.setText(QString::fromStdString(v.label1));
    // Within a group only the selected one is set: selecting it clears the others.
    for (auto [option, selected] : { std::pair { &Option1, v.option1 }, { &Option2, v.option2 },
             { &Option5, v.option5 }, { &Option4, v.option4 }, { &Option3, v.option3 } }) {
        if (selected)
            option->setChecked(true);
    }
    appendEntries(List1, v.list1);
    appendEntries(List2, v.list2);
}

// Which Qt signal stands for which event:
// - a button's click is clicked(), from the mouse or the keyboard;
// - a list's click is the user's input on it (see eventFilter), never a
//   selection made from code;
// - HScroll1's change is valueChanged() (from code too, as the system's
//   change event is), its scroll the thumb's movement while dragged.
void SCRSV2::connectHandlers()
{
    connect(&Command2, &QPushButton::clicked, this, &SCRSV2::Command2_Click);
    connect(&Command7, &QPushButton::clicked, this, &SCRSV2::Command7_Click);
    connect(&Command1, &QPushButton::clicked, this, &SCRSV2::Command1_Click);
    connect(&Command10, &QPushButton::clicked, this, &SCRSV2::Command10_Click);
    connect(&Command11, &QPushButton::clicked, this, &SCRSV2::Command11_Click);
    connect(&Command4, &QPushButton::clicked, this, &SCRSV2::Command4_Click);
    connect(&Command5, &QPushButton::clicked, this, &SCRSV2::Command5_Click);
    connect(&Command8, &QPushButton::clicked, this, &SCRSV2::Command8_Click);
    connect(&Command9, &QPushButton::clicked, this, &SCRSV2::Command9_Click);
    connect(&HScroll1, &QScrollBar::valueChanged, this, &SCRSV2::HScroll1_Change);
    connect(&HScroll1, &QScrollBar::sliderMoved, this, &SCRSV2::HScroll1_Scroll);
    for (QListWidget* list : { &List1, &List2 }) {
        m_filtered << list << list->viewport();
        const auto changed = [this, list] {
            if (m_userInputOn == list)
                m_userChanged = true;
        };
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, changed);
        connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this, changed);
    }
    m_filtered << &Option1 << &Option2 << &Option5 << &Option4 << &Option3 << &HScroll1;
    for (QObject* watched : m_filtered)
        watched->installEventFilter(this);
    MMControl1.setDoneHandler([this] { MMControl1_Done(); });
}

} // namespace dialog
