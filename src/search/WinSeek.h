#pragma once

// The search window "画像登録": browses drives, folders and files, previews
// pictures, and registers the selected files into the settings dialog's
// picture or music list.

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

private:
    dialog::SCRSV2& m_owner;
};

} // namespace search
