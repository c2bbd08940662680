// Windows paths to paths of this computer, as the lab's rules have it:
// \\PC1\C$\rest is machines/PC1/C/rest, C:\rest is drive C of the lab's local
// machine, and anything else is a path of this computer with \ or / between parts.
#pragma once

#include "../WinApi.h"

#include <sys/stat.h>

#include <string>

namespace lab {

enum class Access { Read, Write };

struct HostPath {
    std::string path;
    bool inLab = false;  // a lab machine's drive: names match without regard to case
    bool isRoot = false; // the root of a drive
    DWORD delayMs = 0;   // the machine's simulated slowness per file operation
    bool exists = false; // what lstat() said of the path while it was translated
    struct stat st {};
    // The path is a link of a lab drive that leads out of its machine's folder (or
    // nowhere): the link itself may be looked at and removed, never followed.
    bool linkLeaves = false;
};

// 0 and the host path, or the Windows error code the path gives for that access.
// A path of a lab drive longer than MAX_PATH - 1 characters gives
// ERROR_FILENAME_EXCED_RANGE, as Windows' ANSI calls do; one that a link on the
// way leads out of its machine's folder gives ERROR_ACCESS_DENIED.
DWORD TranslatePath(const char* windowsPath, Access access, HostPath& out);

// A handle of the folder of `hostPath` and the name in it, for the *at() calls;
// -1 when there is none, and the full path serves.
int FolderOf(const std::string& hostPath, std::string& name);

// The Windows error code for an errno value met on `hostPath`.
DWORD ErrorFromErrno(int error, const std::string& hostPath);

} // namespace lab
