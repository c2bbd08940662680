// The check that all three Favorites calls of a machine fail for one reason,
// for the tests of what must stop an action before it touches anything.
#pragma once

#include "engine/FolderTreeDfx.h"
#include "platform/WinApi.h"

#include <string>

namespace testsupport {

// Backup of `machine` into `backupFolder`, Restore from `sourceFolder` and Clear
// each fail with `error` as the last error.
void ExpectEveryActionFails(const std::string& machine, const std::string& backupFolder,
                            const std::string& sourceFolder, DWORD error,
                            const TDfxWalkOptions& options = {});

} // namespace testsupport
