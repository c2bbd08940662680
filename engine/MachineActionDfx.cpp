/*
 * Runs one of the four actions for one machine job and turns the result into the queue's texts.
 * DfxRunMachineJob first checks the action index and the default folder, then points the walk's
 * Stats at the outcome and calls RunAction, which picks the shell-folder call for the action. A
 * failure's last-error code is read right after the action returns and is mapped to a reason by
 * DfxActionReason. Any exception from the engine is caught and shown as "Error".
 */
#include "MachineActionDfx.h"

#include "FavoritesDfx.h"
#include "FolderGuardDfx.h"
#include "RegistryDfx.h"
#include "ShellFolderDfx.h"

#include "platform/WinApi.h"
#include "support/SysErrorDfx.h"

#include <exception>

const char* const kStatusProcessing = "Processing...";
const char* const kStatusDone = "Done";
const char* const kStatusRestored = "Succsessfully Restore The Favorites";
const char* const kStatusRestoreFailed =
    "Not All Favorites Files/Folders Where Restored, Or Machine Is Unavailable, Or Machine "
    "Folder Does Not Exist Or More Privileges Is Needed";
const char* const kStatusError = "Error";
const char* const kStatusNoDefaultFolder = "Error: no default folder is set";

// The engine's own codes get fixed short texts; every other code falls through to the system's
// message for it.
std::string DfxActionReason(unsigned long code) {
    switch (code) {
    case ERROR_NOT_LOGGED_ON:
        return "no user is logged on";
    case ERROR_NO_NET_OR_BAD_PATH:
        return "the Favorites folder is not set";
    case ERROR_REGISTRY_IO_FAILED:
        return "the registry cannot be read";
    case ERROR_NO_TOKEN:
        return "the folder path holds an unknown token";
    case ERROR_INVALID_NAME:
        return "invalid machine name";
    case ERROR_BAD_PATHNAME:
        return "the Favorites folder is not on a local drive";
    case ERROR_CIRCULAR_DEPENDENCY:
        return "the folder path refers to itself";
    case DFX_ERROR_FOLDER_OUTSIDE_USER:
        return "the Favorites folder points outside the user's own folders";
    default:
        return DfxSysErrorMessage(static_cast<DWORD>(code));
    }
}

std::string DfxActionErrorText(unsigned long code) {
    return "Error: " + DfxActionReason(code);
}

// For example, "D:\Backup" and "\\PC1" give "D:\Backup\PC1". The default folder is used as given,
// so a final backslash on it would leave a doubled separator.
std::string DfxMachineBackupFolder(const std::string& defaultFolder, const std::string& machine) {
    return defaultFolder + "\\" + ExcludeLeadingBackslashes(machine);
}

namespace {

// Restore and Copy make the same call and differ only in the folder: Restore reads the machine's
// backup folder, Copy reads the job's CopyFolder. After the range check in DfxRunMachineJob, only
// Clear reaches the default branch.
bool RunAction(const TMachineJob& job, const TDfxWalkOptions& options) {
    const std::string local = DfxMachineBackupFolder(job.DefaultFolder, job.MachineName);
    switch (job.ActionIndex) {
    case DFX_ACTION_BACKUP:
        return DfxBackupUserShellFolder(job.MachineName, local, DFX_FAVORITES_FOLDER,
                                        job.AbortOnFailure, true, options);
    case DFX_ACTION_RESTORE:
        return DfxRestoreUserShellFolder(job.MachineName, local, DFX_FAVORITES_FOLDER, "",
                                         job.AbortOnFailure, true, options);
    case DFX_ACTION_COPY:
        return DfxRestoreUserShellFolder(job.MachineName, job.CopyFolder, DFX_FAVORITES_FOLDER, "",
                                         job.AbortOnFailure, true, options);
    default:
        return DfxClearUserShellFolder(job.MachineName, "", DFX_FAVORITES_FOLDER, options);
    }
}

} // namespace

TMachineOutcome DfxRunMachineJob(const TMachineJob& job, const TDfxWalkOptions& options) {
    TMachineOutcome outcome;
    // An index outside Backup..Clear returns with Ran false and Error false, so the machine is
    // neither done nor failed.
    if (job.ActionIndex < DFX_ACTION_BACKUP || job.ActionIndex > DFX_ACTION_CLEAR) {
        return outcome; // no such action: nothing runs
    }
    outcome.Ran = true;
    const bool backupOrRestore =
        job.ActionIndex == DFX_ACTION_BACKUP || job.ActionIndex == DFX_ACTION_RESTORE;
    if (backupOrRestore && job.DefaultFolder.empty()) {
        // Not the root of a drive: no folder at all is chosen.
        outcome.Error = true;
        outcome.Status = kStatusNoDefaultFolder;
        outcome.Reason = "no default folder is set";
        return outcome;
    }
    // The caller's options are copied so that the walk fills this outcome's Stats and never the
    // Stats pointer the caller passed.
    TDfxWalkOptions walk = options;
    walk.Stats = &outcome.Stats;
    try {
        const bool ok = RunAction(job, walk);
        outcome.Error = !ok;
        // The code is read before any text is built, so no later call can change it. On success
        // Code is 0 and Reason is empty.
        outcome.Code = ok ? 0 : GetLastError();
        outcome.Reason = ok ? std::string() : DfxActionReason(outcome.Code);
        // Restore shows its own fixed pair of texts, which do not depend on the code. The other
        // actions show "Done" or "Error: " plus the reason.
        if (job.ActionIndex == DFX_ACTION_RESTORE) {
            outcome.Status = ok ? kStatusRestored : kStatusRestoreFailed;
        } else {
            outcome.Status = ok ? kStatusDone : DfxActionErrorText(outcome.Code);
        }
    } catch (const std::exception& e) {
        outcome.Error = true;
        outcome.Status = kStatusError;
        outcome.Reason = e.what();
    } catch (...) {
        outcome.Error = true;
        outcome.Status = outcome.Reason = kStatusError;
    }
    return outcome;
}
