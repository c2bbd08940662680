// Quillmark: backs up, restores, copies and clears the Internet Explorer
// Favorites of the users logged on at the machines of a Windows network.
#include "ApplicationDfx.h"
#include "FrmMain.h"
#include "SplashDfx.h"

#include "engine/RegistryDfx.h"

#include <memory>

int main(int argc, char** argv) {
    // Process-wide values before any window: the log (DfxLog) is named after the
    // executable when the program loads; this computer's name comes next.
    InitLocalMachineName();
    TDfxApplication app(argc, argv);
    QApplication::setApplicationName("Quillmark");
    TDfxSplash splash;
    splash.Start();
    std::unique_ptr<TFrmMain> mainForm;
    try {
        mainForm = DfxCreateProgramForms(); // the main window, the about box, the settings
    } catch (...) {
        DfxShowException(std::current_exception());
        return 1;
    }
    mainForm->HoldStartupFor(&splash);
    mainForm->show();
    splash.raise(); // in front of the window until its time is up
    return TDfxApplication::exec();
}
