// The settings dialog's two ways out: ＯＫ saves every setting into the
// settings file and ends the program, キャンセル ends it without saving.

#include "controls/ListEntries.h"
#include "dialog/SCRSV2.h"
#include "platform/FileStore.h"
#include "platform/MessageBox.h"
#include "platform/Terminate.h"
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
    in.gradient = Check1.isChecked();
    in.opSpeed = HScroll1.value();
    in.pictureListOrder = Option1.isChecked();
    in.option5 = Option5.isChecked();
    in.option3 = Option3.isChecked();
    in.option4 = Option4.isChecked();
    in.pictures = controls::entryLines(List1);
    in.music = controls::entryLines(List2);
    const QDate today = QDate::currentDate();
    const std::string bytes = settings::write(in, { today.year(), today.month(), today.day() });
    const std::string path = platform::settingsFilePath();
    std::string error;
    if (!platform::writeFileAtomically(path, bytes, error)) {
        platform::messageBox(
            this, QString::fromStdString(path) + QLatin1Char('\n') + QString::fromStdString(error));
        return;
    }
    platform::terminateNow(0);
}

void SCRSV2::Command7_Click()
{
    platform::terminateNow(0);
}

} // namespace dialog
