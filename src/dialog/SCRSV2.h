#pragma once

// The settings dialog "Screen Saver の設定": the two registered lists, the
// background colour, the speed, the orders, the music preview, and ＯＫ,
// which saves everything into the settings file.
//
// The window builds itself from its control table (resources/dialog/SCRSV2.table).
//
// Clicks on the lists: List1_Click and List2_Click run for the user's input
// only, a mouse press on an entry or a key or drag that moves the list's
// current entry or selection. Selecting an entry from code never runs them.
// Code that means a selection to count as a click calls the handler itself,
// as the search window does after registering:
//
//     owner.List1.setCurrentRow(0, QItemSelectionModel::Select);
//     owner.List1_Click();

#include "controls/ColourBox.h"
#include "controls/ImageBox.h"
#include "music/MusicDevice.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QList>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QWidget>
#include <functional>
#include <memory>

namespace dialog {

class SCRSV2 : public QWidget {
    Q_OBJECT
public:
    // The dialog on the platform's multimedia device.
    SCRSV2();
    // The dialog on the given device (tests script one).
    explicit SCRSV2(std::unique_ptr<music::MusicDevice> device);
    ~SCRSV2() override;

    // The first call runs the load procedure: the settings file is read into
    // the controls and the window is centred. Then the window is shown.
    void Show();

    // How the "追加 ..." buttons open the search window: make a new one that
    // serves this dialog, run its opening, show it and return it. The search
    // window's library gives it (the dialog does not know that window).
    using SearchWindowOpener = std::function<QWidget*(SCRSV2&)>;
    void setSearchWindowOpener(SearchWindowOpener open) { m_openSearchWindow = std::move(open); }

    void List1_Click(); // preview the current entry, enable "削除  "
    void List2_Click(); // enable "削除  " and "テスト"

    QPushButton Command2 { this }; // ＯＫ
    QPushButton Command7 { this }; // キャンセル
    QGroupBox Frame2 { this }; // the background colour
    controls::ColourBox PicCOLOR { &Frame2 };
    QPushButton Command1 { &Frame2 };
    QCheckBox Check1 { &Frame2 }; // gradient
    QGroupBox Frame4 { this }; // the speed
    QScrollBar HScroll1 { Qt::Horizontal, &Frame4 };
    QLabel Label1 { &Frame4 }; // HScroll1's value
    QGroupBox Frame1 { this }; // pictures
    QListWidget List1 { &Frame1 }; // WinSeek inserts here too
    controls::ImageBox Image1 { &Frame1 };
    QPushButton Command10 { &Frame1 };
    QPushButton Command4 { &Frame1 };
    QGroupBox Frame5 { &Frame1 }; // picture order
    QRadioButton Option1 { &Frame5 };
    QRadioButton Option2 { &Frame5 };
    QGroupBox Frame3 { this }; // music
    QListWidget List2 { &Frame3 }; // WinSeek inserts here too
    QPushButton Command11 { &Frame3 };
    QPushButton Command5 { &Frame3 };
    QPushButton Command8 { &Frame3 };
    QPushButton Command9 { &Frame3 };
    QGroupBox Frame6 { &Frame3 }; // music mode
    QRadioButton Option5 { &Frame6 };
    QRadioButton Option4 { &Frame6 };
    QRadioButton Option3 { &Frame6 };
    QLabel Label2 { this }; // hidden: tells WinSeek which list it serves
    QColorDialog CMD1 { this };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void buildFromTable();
    void Form_Load();
    void Form_LostFocus();
    void Command2_Click();
    void Command7_Click();
    void Command1_Click();
    void Command10_Click();
    void Command11_Click();
    void Command4_Click();
    void Command5_Click();
    void HScroll1_Change();
    void HScroll1_Scroll();
    void Command8_Click();
    void Command9_Click();
    void MMControl1_Done();
    void connectHandlers();

    void loadSettings();
    int musicButtonsValue() const; // opRmusic as the music buttons give it
    void openSearchWindow(const QGroupBox& frame);
    void unlockMusic();
    bool scrollByKey(int key);
    void tabToSelectedOption(QObject* watched, Qt::FocusReason reason);
    bool forwardUserInput(QListWidget& list, QObject* watched, QEvent* event);

    std::unique_ptr<music::MusicDevice> m_device;
    music::MusicDevice& MMControl1;
    SearchWindowOpener m_openSearchWindow;
    QPointer<QWidget> m_winSeek; // the open search window, if any
    bool m_loaded = false;
    QList<QObject*> m_filtered; // the controls whose events eventFilter sees
    QListWidget* m_userInputOn = nullptr; // the list whose user input is being handled
    bool m_userChanged = false; // that input moved its current entry or selection
};

} // namespace dialog
