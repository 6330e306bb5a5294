#pragma once

// The search window "画像登録": browses drives, folders and files, previews
// pictures, and registers the selected files into the settings dialog's
// picture or music list.

#include "controls/ImageBox.h"
#include "search/DriveList.h"
#include "search/FileList.h"
#include "search/FolderList.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace dialog {
class SCRSV2;
}

namespace search {

class WinSeek : public QWidget {
    Q_OBJECT
public:
    // The dialog it serves; its Label2 is read once, when the window opens,
    // and its List1 or List2 receives the registered files.
    explicit WinSeek(dialog::SCRSV2& owner);
    ~WinSeek() override;

    // Runs the opening sequence and shows the window modelessly.
    void Show();

    // Opens a new search window serving owner and returns it: the dialog's
    // "追加 ..." buttons open the window this way (its search window opener).
    static QWidget* Open(dialog::SCRSV2& owner);

    QFrame Picture1 { this }; // the panel that holds the browsing controls
    QLabel Label1 { &Picture1 }; // the mode text
    FileList filList { &Picture1 };
    QLabel Label3 { &Picture1 };
    DriveList drvList { &Picture1 };
    QLabel Label4 { &Picture1 }; // the current folder as text
    QLabel Label2 { &Picture1 };
    FolderList dirList { &Picture1 };
    controls::ImageBox Image1 { &Picture1 };
    QPushButton cmdSearch { this }; // 登録
    QPushButton cmdExit { this }; // キャンセル

private:
    void buildFromTable();
    bool inMode(QStringView mode) const;
    void preview(int row);

    void drvList_Change();
    void dirList_Change();
    void dirList_LostFocus();
    void filList_Click();
    void filList_DblClick();
    void cmdSearch_Click();
    void cmdExit_Click();
    void connectHandlers();

    dialog::SCRSV2& m_owner;
};

} // namespace search
