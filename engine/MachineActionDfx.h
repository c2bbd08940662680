// One of the program's four actions on one machine, as the window's runner and
// the command-line runner both run it, and the texts the queue shows for it.
#pragma once

#include "FolderTreeDfx.h"

#include <string>

// The actions by the index of the action combo.
constexpr int DFX_ACTION_BACKUP = 0;
constexpr int DFX_ACTION_RESTORE = 1;
constexpr int DFX_ACTION_COPY = 2;
constexpr int DFX_ACTION_CLEAR = 3;

// The queue's status texts.
extern const char* const kStatusProcessing;      // "Processing..."
extern const char* const kStatusDone;            // "Done"
extern const char* const kStatusRestored;        // "Succsessfully Restore The Favorites"
extern const char* const kStatusRestoreFailed;   // Restore's long failure text
extern const char* const kStatusError;           // "Error": the action raised
extern const char* const kStatusNoDefaultFolder; // Backup or Restore without a folder

// What one machine is to get, as the window's fields (or the command line) stood
// when the machine was handed out.
struct TMachineJob {
    bool Valid = false; // false: the run is over for this worker
    std::string MachineName;
    std::string DefaultFolder;
    bool AbortOnFailure = false;
    int ActionIndex = -1;
    std::string CopyFolder;
};

// How the action went on the machine.
struct TMachineOutcome {
    bool Ran = false;       // false: no such action, nothing ran
    bool Error = false;     // the machine is marked failed
    std::string Status;     // the queue's Information text
    std::string Reason;     // what went wrong ("no user is logged on"; "" when done)
    unsigned long Code = 0; // the last-error code of a failure
    TDfxWalkStats Stats;    // what the walk did (or, in a plan, would do)
};

// The backup folder of a machine: the default folder, one "\", the machine name
// without its leading backslashes.
std::string DfxMachineBackupFolder(const std::string& defaultFolder, const std::string& machine);

// Runs the job's action. Every exception the engine raises is caught: the
// machine then shows "Error", and the reason is the exception's message.
TMachineOutcome DfxRunMachineJob(const TMachineJob& job, const TDfxWalkOptions& options);

// The reason for a failed action's last-error code: a short text for the
// engine's own codes, otherwise the system's text of the code.
std::string DfxActionReason(unsigned long code);
// "Error: " and that reason, as the queue shows it.
std::string DfxActionErrorText(unsigned long code);
