#pragma once

// A stand-in for the settings dialog, built only into the search window's
// tests while the dialog itself is not there yet: the controls and handlers
// the search window uses, nothing else. A list click enables the buttons
// as the dialog's does and counts itself.

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace search {
class WinSeek;
}

namespace dialog {

class SCRSV2 : public QWidget {
    Q_OBJECT
public:
    SCRSV2();

    QGroupBox Frame1 { this };
    QListWidget List1 { &Frame1 };
    QPushButton Command10 { &Frame1 };
    QPushButton Command4 { &Frame1 };
    QGroupBox Frame3 { this };
    QListWidget List2 { &Frame3 };
    QPushButton Command11 { &Frame3 };
    QPushButton Command5 { &Frame3 };
    QPushButton Command8 { &Frame3 };
    QLabel Label2 { this };

    void List1_Click();
    void List2_Click();

    int list1Clicks = 0;
    int list2Clicks = 0;

private:
    void openSearch(const QString& mode);
    QPointer<search::WinSeek> m_seek;
};

} // namespace dialog
