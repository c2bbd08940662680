// The program's four actions for one machine: back up, restore (and copy) and
// clear the logged-on user's shell folder (Favorites: folder index 3).
//
// On false the thread's last error tells why: ERROR_CANCELLED when stopped
// (a stop request is seen first, before anything is read), the resolver's codes
// when the folder cannot be found (see ShellFolderDfx.h; ERROR_INVALID_NAME for
// a machine name that could reach other folders), ERROR_INVALID_NAME for a
// subfolder that climbs out of the folder, ERROR_BAD_PATHNAME for a folder that
// is not on a drive of the machine (redirected to a network share),
// DFX_ERROR_FOLDER_OUTSIDE_USER for a folder outside the user's own folders
// (see FolderGuardDfx.h),
// ERROR_PATH_NOT_FOUND for a local source folder that does not exist,
// ERROR_ACCESS_DENIED for a folder on the way that is a junction or link (see
// FolderTreeDfx.h), else that of the last failing file call.
#pragma once

#include "FolderTreeDfx.h"

#include <string>

// `options` go to the folder walk (see FolderTreeDfx.h): a plan resolves,
// guards and checks everything a real run does before its walk, and so fails for
// the same reasons, then counts what the walk would do.
bool DfxBackupUserShellFolder(const std::string& machineName, const std::string& localPath,
                              int folderIndex, bool abortOnFailure, bool replaceExisting,
                              const TDfxWalkOptions& options = {});
bool DfxRestoreUserShellFolder(const std::string& machineName, const std::string& localPath,
                               int folderIndex, const std::string& subFolder, bool abortOnFailure,
                               bool replaceExisting, const TDfxWalkOptions& options = {});
// Deletes the folder's content (and the folder once empty); with `subPath`, only
// that of its subfolder named by the last part of `subPath`.
bool DfxClearUserShellFolder(const std::string& machineName, const std::string& subPath,
                             int folderIndex, const TDfxWalkOptions& options = {});
