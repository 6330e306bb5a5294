// The windows: the settings dialog or the show, opened as the entry
// procedure decided. Nothing loops here; the windows' handlers run on the
// application's event loop from then on.

#include "desktop/Pointer.h"
#include "dialog/SCRSV2.h"
#include "icons/Icons.h"
#include "process/CloseRequests.h"
#include "process/CloseSignals.h"
#include "process/ProcessSetup.h"
#include "process/Terminate.h"
#include "search/WinSeek.h"
#include "show/SCRSV1.h"
#include "startup/WindowsModule.h"
#include "wayland/LayerShow.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace startup {

namespace {

int runWindows(char* program, Dispatch open, show::Backdrop* backdrop, int closePipe)
{
    process::adoptCloseSignalPipe(closePipe);
    // The argument text is the system's; Qt sees only the program name, so
    // that nothing on the command line is taken as a Qt option.
    process::prepareProcess();
    // The show alone, on Wayland: its own client draws it, and Qt, on its
    // offscreen platform, makes no window of the compositor's. Its surfaces
    // go up at once in the show's background, while Qt and the show load.
    if (open.show && !open.settingsDialog)
        wayland::LayerShow::prepareProcess(&show::SCRSV1::firstLook);
    int qtArgc = 1;
    char* qtArgv[] = { program, nullptr };
    QApplication app(qtArgc, qtArgv);
    if (open.show)
        show::SCRSV1::prepareMusic();
    QCoreApplication::setApplicationName(QStringLiteral("TSUKIMI3"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.00"));
    QApplication::setWindowIcon(icons::windowIcon());
    QTranslator qtJapanese;
    if (qtJapanese.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
            QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtJapanese);

    std::unique_ptr<dialog::SCRSV2> settingsDialog;
    std::unique_ptr<show::SCRSV1> slideShow;

    // A close request from the system ends the show through its unload
    // sequence, and the dialog as its close box would.
    process::CloseRequests closeRequests;
    QObject::connect(&closeRequests, &process::CloseRequests::closeRequested, [&](int) {
        if (slideShow)
            slideShow->close();
        else
            process::terminateNow(0);
    });

    // The settings dialog.
    if (open.settingsDialog) {
        settingsDialog = std::make_unique<dialog::SCRSV2>();
        settingsDialog->setSearchWindowOpener(&search::WinSeek::Open);
        settingsDialog->Show();
    }
    // The show, whether or not the dialog opened as well: the pointer is
    // hidden once, before the show window exists.
    if (open.show) {
        desktop::ShowCursor(false);
        slideShow = std::make_unique<show::SCRSV1>();
        slideShow->takeOverFrom(backdrop);
        slideShow->Show();
    }

    return QApplication::exec();
}

const WindowsModule kModule { .run = &runWindows };

} // namespace

} // namespace startup

extern "C" __attribute__((visibility("default"))) const process::ModuleHead* tsukimi3_windows_entry()
{
    return &startup::kModule.head;
}
