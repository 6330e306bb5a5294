// The settings dialog's music preview: "テスト" plays the current entry of
// List2 on MMControl1, "ストップ" stops it; while it plays the music list
// and its buttons are locked.

#include "desktop/MessageBox.h"
#include "dialog/SCRSV2.h"

#include <QFocusEvent>

namespace dialog {

void SCRSV2::Command8_Click()
{
    const QListWidgetItem* entry = List2.currentItem();
    const QString f = entry ? entry->text() : QString();
    MMControl1.setNotify(false);
    MMControl1.setWait(true);
    MMControl1.setShareable(false);
    MMControl1.setFileName(f.toStdString());
    // The type comes from the last three characters, trimmed; another
    // ending keeps the type of the last piece.
    const QString e = f.right(3).trimmed();
    if (e == QLatin1String("wav") || e == QLatin1String("Wav") || e == QLatin1String("WAV"))
        MMControl1.setDeviceType("WaveAudio");
    else if (e == QLatin1String("mid") || e == QLatin1String("Mid") || e == QLatin1String("MID"))
        MMControl1.setDeviceType("Sequencer");
    MMControl1.send("open");
    if (MMControl1.error() != 0) {
        desktop::messageBox(this, f + QString::fromStdString(MMControl1.errorMessage()));
        return;
    }
    MMControl1.setNotify(true);
    MMControl1.send("play");
    if (MMControl1.error() != 0) {
        const QString text = f + QString::fromStdString(MMControl1.errorMessage());
        // Left open, the device would refuse the next "テスト" as busy.
        MMControl1.send("close");
        desktop::messageBox(this, text);
        return;
    }
    // The focus goes with the one button left to press.
    const bool focusInMusic = List2.hasFocus() || Command5.hasFocus() || Command8.hasFocus();
    Command9.setEnabled(true);
    if (focusInMusic)
        Command9.setFocus(Qt::OtherFocusReason);
    List2.setEnabled(false);
    Command5.setEnabled(false);
    Command8.setEnabled(false);
}

void SCRSV2::Command9_Click()
{
    MMControl1.send("stop");
    MMControl1.send("close");
    unlockMusic();
}

// The piece has played to its end (or was stopped).
void SCRSV2::MMControl1_Done()
{
    MMControl1.send("close");
    unlockMusic();
}

void SCRSV2::unlockMusic()
{
    const bool focusOnStop = Command9.hasFocus();
    Command5.setEnabled(true);
    Command8.setEnabled(true);
    if (focusOnStop)
        Command8.setFocus(Qt::OtherFocusReason);
    Command9.setEnabled(false);
    List2.setEnabled(true);
}

// Runs only when the window itself held the focus, not one of its controls.
void SCRSV2::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    Form_LostFocus();
}

void SCRSV2::Form_LostFocus()
{
    MMControl1.send("stop");
    MMControl1.send("close");
}

} // namespace dialog
