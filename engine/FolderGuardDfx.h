// The guard of the folder an action works on. A user may write any path into
// the Favorites value of their own hive, and the actions then copy and delete
// there with the administrator's rights: only the user's own folders are fair game.
#pragma once

#include <string>
#include <vector>

// What a refused folder fails with: "The directory name is invalid."
constexpr unsigned long DFX_ERROR_FOLDER_OUTSIDE_USER = 267; // ERROR_DIRECTORY

// The folders of a machine that decide, all normalised drive paths (see
// DfxNormaliseDrivePath).
struct TGuardFolders {
    std::string OwnProfile;            // the logged-on user's profile folder
    std::string WindowsFolder;         // the machine's SystemRoot
    std::vector<std::string> Profiles; // every user's profile folder, the own one too
};

// Whether an action may work on `folder` (normalised): a folder strictly inside
// the user's own profile folder, whatever lies above it (NT 4 keeps profiles in
// the Windows folder); otherwise one that is no drive root, not the Windows
// folder or inside it, not a user's profile folder or above one (the profiles
// folder, the drive), and not inside another user's profile folder.
bool DfxIsFolderAllowed(const std::string& folder, const TGuardFolders& guard);

// Reads the guard folders of the user `sid` at the machine (empty name: this
// computer). False, with the thread's last error set, when the user's own
// profile folder or the Windows folder cannot be told: the guard then refuses.
// Profile entries of other users that cannot be read or expanded are left out.
bool DfxReadGuardFolders(const std::string& machineName, const std::string& sid,
                         TGuardFolders& guard);

// The folder `index` of the machine's logged-on user, resolved, normalised and
// passed by the guard. On false the thread's last error is the resolver's,
// ERROR_BAD_PATHNAME for a path without a drive letter (redirected to a
// network share, or relative), or DFX_ERROR_FOLDER_OUTSIDE_USER for a drive
// path the guard refuses, also one whose parts are not plain ("..", "C:").
bool DfxGetGuardedShellFolderPath(const std::string& machineName, int index, std::string& path);
