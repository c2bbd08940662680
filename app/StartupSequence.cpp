/*
 * Runs the main window's first-show steps one after another on the targets it is given. Only the
 * first step is left outside a try, so a settings failure there reaches the caller. The later
 * settings reads catch their own failures and fall back to defaults.
 */
#include "StartupSequence.h"

#include "ContactDfx.h"
#include "SettingsStore.h"
#include "TipOfDayFrm.h"

#include "controls/DialogsDFX.h"
#include "controls/EditFieldsDfx.h"
#include "controls/ShellOpenDfx.h"
#include "discovery/TreeViewDfx.h"
#include "engine/RegIniFileDfx.h"

const char* const kDfxFirstRunMessage =
    "For the first time you use this tool\n"
    "we open up our website to make a notice of other tools we have.\n"
    "\n"
    "Thanks!!!";
const char* const kDfxEmptyTreeQuestion =
    "Machine Tree is empty, do you like to enumerate your network now?\n";

namespace {

void LoadDefaultEnumFile(const TStartupTargets& targets) {
    try {
        // An empty setting means no default enum file, and the tree is left as it is.
        const std::string fileName =
            targets.RegIni->ReadString(DFX_SETTINGS_SECTION, DFX_DEFAULT_ENUM_FILE, "");
        std::string error;
        if (!fileName.empty()) {
            // The loader's error text is collected and then dropped.
            DfxLoadEnumFile(targets.TreeView, fileName, error); // failures stay quiet here
        }
    } catch (const std::exception&) {
        // An unreadable setting is no reason to hold up the start.
    }
}

} // namespace

void StartupSequence(const TStartupTargets& targets) {
    // Not guarded: an exception from this read leaves StartupSequence, and the caller ends the
    // sequence there.
    targets.CopyFolderField->SetText(
        targets.RegIni->ReadString(DFX_SETTINGS_SECTION, DFX_COPY_FAVORITES_FOLDER, ""));
    LoadDefaultEnumFile(targets);
    // The first start is marked before the notice shows, so a crash during the notice does not
    // bring it back at the next start.
    if (IsFirstRun()) {
        MarkFirstRun();
        DfxShowMessage(TMsgDlgType::mtInformation, kDfxFirstRunMessage);
        DfxShellOpen(kDfxWebSite); // a notice only: no browser is no reason for a message
        // Turns the tips on, so that the first start shows the Tip of the Day.
        WriteShowTips(true);
    }
    // Read back from the store instead of assuming true, so a write that failed leaves the tips
    // off.
    const bool showTips = ReadShowTips();
    targets.TipDialog->SetShowAtStart(showTips);
    if (showTips) {
        targets.TipDialog->exec();
    }
    // Asked only after the default enum file has been tried, so a file that fills the tree avoids
    // the question.
    if (targets.TreeView->topLevelItemCount() == 0 &&
        DfxMessageDlg(kDfxEmptyTreeQuestion, TMsgDlgType::mtInformation, DfxButtons({mbYes, mbNo}),
                      1, "", 0, nullptr, DFX_DLG_FOREGROUND) == mrYes) {
        targets.EnumerateLan();
    }
}
