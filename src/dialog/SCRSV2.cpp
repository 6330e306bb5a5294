// The settings dialog: its controls built from the control table, the load
// procedure that fills them from the settings file, and the wiring of the
// handlers (the handlers themselves are in SCRSV2Lists.cpp, SCRSV2Music.cpp
// and SCRSV2Save.cpp).

#include "dialog/SCRSV2.h"

#include "controls/Builder.h"
#include "controls/ListEntries.h"
#include "files/FileStore.h"
#include "icons/Icons.h"
#include "mci/MciMusicDevice.h"
#include "pictures/Picture.h"
#include "settings/SettingsFile.h"

namespace dialog {

SCRSV2::SCRSV2()
    : SCRSV2(std::make_unique<mci::MciMusicDevice>())
{ }

SCRSV2::SCRSV2(std::unique_ptr<music::MusicDevice> device)
    : m_device(std::move(device))
    , MMControl1(*m_device)
{
    setObjectName(QStringLiteral("SCRSV2"));
    setWindowIcon(icons::windowIcon());
    // The settings file's speeds, the ones its reader accepts. An arrow
    // moves the value by 1, the trough by a tenth of the range; the
    // keyboard's arrows move it the way they point, as the arrow buttons do
    // (scrollByKey).
    HScroll1.setRange(settings::kSpeedMin, settings::kSpeedMax);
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

// The one place that ties a row of the table to its member.
void SCRSV2::buildFromTable()
{
    controls::buildWindow(*this, QStringLiteral(":/dialog/SCRSV2.table"),
        { { "Command2", &Command2 }, { "Command7", &Command7 }, { "Frame2", &Frame2 },
            { "PicCOLOR", &PicCOLOR }, { "Command1", &Command1 }, { "Check1", &Check1 },
            { "Frame4", &Frame4 }, { "HScroll1", &HScroll1 }, { "Label1", &Label1 }, { "Frame1", &Frame1 },
            { "List1", &List1 }, { "Image1", &Image1 }, { "Command10", &Command10 },
            { "Command4", &Command4 }, { "Frame5", &Frame5 }, { "Option1", &Option1 },
            { "Option2", &Option2 }, { "Frame3", &Frame3 }, { "List2", &List2 }, { "Command11", &Command11 },
            { "Command5", &Command5 }, { "Command8", &Command8 }, { "Command9", &Command9 },
            { "Frame6", &Frame6 }, { "Option5", &Option5 }, { "Option4", &Option4 }, { "Option3", &Option3 },
            { "Label2", &Label2 }, { "CMD1", &CMD1 } });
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
    controls::placeWindow(*this, controls::WindowTop::Centred);
    if (List1.count() > 0)
        Image1.setPicture(pictures::loadPicture(List1.item(0)->text()));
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
    const std::optional<std::string> bytes = files::readWholeFile(files::settingsFilePath());
    if (!bytes)
        return;
    settings::DialogValues v;
    v.opBackColor = PicCOLOR.backColor();
    v.opBackColor2 = Check1.isChecked();
    v.opSpeed = HScroll1.value();
    v.opRandom = Option2.isChecked();
    v.opRmusic = musicButtonsValue();
    settings::readForDialog(*bytes, v);
    PicCOLOR.setBackColor(v.opBackColor);
    Check1.setChecked(v.opBackColor2);
    HScroll1.setValue(v.opSpeed); // its change event writes Label1 as well
    if (v.hasOpSpeed)
        Label1.setText(QString::number(v.opSpeed));
    // Within a group only the selected one is set: selecting it clears the others.
    (v.opRandom ? Option2 : Option1).setChecked(true);
    (v.opRmusic == 0 ? Option5 : v.opRmusic == 2 ? Option3 : Option4).setChecked(true);
    controls::appendEntries(List1, v.pictures);
    controls::appendEntries(List2, v.music);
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
