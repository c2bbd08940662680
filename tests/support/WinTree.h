// A folder tree as the Windows calls see it, to tell that a copy gave back the
// same tree or that an action left a drive exactly as it was: names, marks,
// last-write times and bytes. Works on the lab and on Windows alike.
#pragma once

#include "platform/WinApi.h"

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

namespace testsupport {

struct TWinEntry {
    DWORD Attributes = 0;
    uint64_t WriteTime = 0; // files only: a folder's time changes with its content
    std::string Bytes;      // files only
    bool operator==(const TWinEntry&) const = default;
};
void PrintTo(const TWinEntry& entry, std::ostream* os);

// Every entry below `folder` (a Windows path) by its path relative to it
// ("Links\Work.url"); links are listed, never entered. Empty when the folder is
// not there.
using TWinTree = std::map<std::string, TWinEntry>;
TWinTree ReadWinTree(const std::string& folder);

} // namespace testsupport
