// The settings dialog's two ways out: ＯＫ saves every setting into the
// settings file and ends the program, キャンセル ends it without saving.

#include "controls/ListEntries.h"
#include "desktop/MessageBox.h"
#include "dialog/SCRSV2.h"
#include "files/FileStore.h"
#include "process/Terminate.h"
#include "settings/SettingsFile.h"

#include <QDate>

namespace dialog {

// A file that cannot be written is reported with the system's reason; the
// old file stays whole and the dialog stays open, so that the user can try
// again or cancel.
void SCRSV2::Command2_Click()
{
    settings::WriterInput in;
    in.opBackColor = PicCOLOR.backColor();
    in.opBackColor2 = Check1.isChecked();
    in.opSpeed = HScroll1.value();
    in.opRandom = !Option1.isChecked();
    in.opRmusic = musicButtonsValue();
    in.pictures = controls::entryLines(List1);
    in.music = controls::entryLines(List2);
    const QDate today = QDate::currentDate();
    const std::string bytes = settings::write(in, { today.year(), today.month(), today.day() });
    const std::string path = files::settingsFilePath();
    std::string error;
    if (!files::writeFileAtomically(path, bytes, error)) {
        desktop::messageBox(
            this, QString::fromStdString(path) + QLatin1Char('\n') + QString::fromStdString(error));
        return;
    }
    process::terminateNow(0);
}

// The music buttons in their test order: Option5, then Option3; Option4, and
// the dialog's initial choice should none be selected, is 1.
int SCRSV2::musicButtonsValue() const
{
    if (Option5.isChecked())
        return 0;
    if (Option3.isChecked())
        return 2;
    return 1;
}

void SCRSV2::Command7_Click()
{
    process::terminateNow(0);
}

} // namespace dialog
