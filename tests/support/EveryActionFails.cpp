/*
 * Calls Backup, Restore and Clear of one machine's Favorites folder in turn, expecting each to
 * return false and leave `error` as the last error.
 */
#include "EveryActionFails.h"

#include "engine/FavoritesDfx.h"
#include "engine/ShellFolderDfx.h"

#include <gtest/gtest.h>

namespace testsupport {

void ExpectEveryActionFails(const std::string& machine, const std::string& backupFolder,
                            const std::string& sourceFolder, DWORD error,
                            const TDfxWalkOptions& options) {
    // Zeroing the last error before each call keeps an error left over from an earlier call from
    // passing the check.
    SetLastError(0);
    EXPECT_FALSE(
        DfxBackupUserShellFolder(machine, backupFolder, DFX_FAVORITES_FOLDER, true, true, options))
        << "backup";
    EXPECT_EQ(error, GetLastError()) << "backup";
    SetLastError(0);
    EXPECT_FALSE(DfxRestoreUserShellFolder(machine, sourceFolder, DFX_FAVORITES_FOLDER, "", true,
                                           true, options))
        << "restore";
    EXPECT_EQ(error, GetLastError()) << "restore";
    SetLastError(0);
    EXPECT_FALSE(DfxClearUserShellFolder(machine, "", DFX_FAVORITES_FOLDER, options)) << "clear";
    EXPECT_EQ(error, GetLastError()) << "clear";
}

} // namespace testsupport
