// The settings dialog stand-in of the search window's tests.

#include "dialog/SCRSV2.h"

#include "search/WinSeek.h"

namespace dialog {

SCRSV2::SCRSV2()
{
    Frame1.setTitle(QStringLiteral("画像(BMP)"));
    Frame3.setTitle(QStringLiteral("音楽(MIDI.WAV)"));
    Frame1.setGeometry(0, 0, 400, 150);
    Frame3.setGeometry(0, 160, 400, 150);
    List1.setGeometry(10, 20, 250, 120);
    List2.setGeometry(10, 20, 250, 120);
    List1.setSelectionMode(QAbstractItemView::ExtendedSelection);
    List2.setSelectionMode(QAbstractItemView::ExtendedSelection);
    Command10.setGeometry(270, 20, 100, 25);
    Command11.setGeometry(270, 20, 100, 25);
    // These three stay disabled until a list click is reported through List1_Click or List2_Click.
    Command4.setEnabled(false);
    Command5.setEnabled(false);
    Command8.setEnabled(false);
    Label2.hide();
    connect(&Command10, &QPushButton::clicked, this, [this] { openSearch(Frame1.title()); });
    connect(&Command11, &QPushButton::clicked, this, [this] { openSearch(Frame3.title()); });
}

// No signal is connected to this handler here; whoever selects an entry for the user calls it
// directly.
void SCRSV2::List1_Click()
{
    ++list1Clicks;
    Command4.setEnabled(true);
}

void SCRSV2::List2_Click()
{
    ++list2Clicks;
    Command5.setEnabled(true);
    Command8.setEnabled(true);
}

void SCRSV2::openSearch(const QString& mode)
{
    // Set on each press, even if the window is already open; that window is then only raised and
    // keeps the mode it was opened in.
    Label2.setText(mode);
    if (m_seek) {
        m_seek->raise();
        m_seek->activateWindow();
        return;
    }
    // m_seek is a QPointer and turns null when the window is destroyed, so the next press builds a
    // new one.
    m_seek = new search::WinSeek(*this);
    m_seek->Show();
}

} // namespace dialog
