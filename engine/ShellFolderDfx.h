// The folders of a machine's logged-on user (Favorites and the other shell
// folders), as paths on that machine and on its administrative share.
#pragma once

#include "platform/WinApi.h"

#include <cstdint>
#include <string>

struct TShellVarRec {
    const char* VarName; // the token, upper case, percent signs included
    uint8_t FolderId;    // the folder it stands for (a CSIDL number)
};

struct TSpecialFolderRec {
    HKEY RootKey;          // HKEY_USERS, HKEY_LOCAL_MACHINE or DFX_FUNCTION_ROW
    const char* SubKey;    // under HKEY_USERS prefixed with the user's SID and "\"
    const char* ValueName; // or, for a function row, the exported function's name
    const char* Suffix;
};

// The root of a row that names an exported function instead of a registry value.
extern const HKEY DFX_FUNCTION_ROW;

constexpr int kShellVarCount = 37;
constexpr int kSpecialFolderCount = 36;
// The folder index of the logged-on user's Favorites.
constexpr int DFX_FAVORITES_FOLDER = 3;

extern const TShellVarRec ShellVarTable[kShellVarCount];
extern const TSpecialFolderRec SpecialFolderTable[kSpecialFolderCount];
extern const uint8_t SpecialFolderIds[kSpecialFolderCount];

// A machine name that names one machine and nothing else, as it is pasted into
// share paths and local folder names: after the leading backslashes, no path
// characters or control characters, and no final "." or space (Windows drops
// those from a path, so PC1. would reach PC1 and ... its parent folder). An
// empty name is this computer.
bool DfxIsValidMachineName(const std::string& machineName);

// 0 read (not empty); 1 nobody logged on; 2 the value is missing or empty;
// 3 the registry cannot be reached or opened, or the named function failed;
// also 3, with nothing read, for an index outside the table or a machine name
// that DfxIsValidMachineName refuses.
int DfxReadSpecialFolder(const std::string& machineName, int index, std::string& path);
// The token-free path of folder `index` on the machine. On false the thread's
// last error says why: ERROR_INVALID_NAME (a machine name that
// DfxIsValidMachineName refuses) and ERROR_INVALID_PARAMETER (an index outside
// the table), both before anything is read; ERROR_NOT_LOGGED_ON,
// ERROR_NO_NET_OR_BAD_PATH, ERROR_REGISTRY_IO_FAILED, ERROR_NO_TOKEN;
// ERROR_CIRCULAR_DEPENDENCY for tokens that lead back to a folder being resolved
// or that take more than kMaxNestedResolves resolves of other folders;
// ERROR_FILENAME_EXCED_RANGE for a path longer than kMaxExpandedText.
bool DfxGetShellFolderPath(const std::string& machineName, int index, std::string& path);
bool DfxExpandShellVars(const std::string& machineName, std::string& path);
// Each token resolves a folder, whose own tokens resolve more: folders naming
// two others each would take exponential time without this bound on one resolve.
constexpr int kMaxNestedResolves = 64;
bool DfxFindShellVar(const std::string& text, std::string& varName, uint8_t& folderId);
bool DfxFindSpecialFolderIndex(uint8_t folderId, int& index);
// C:\rest on PC1 is \\PC1\C$\rest; a path without a drive letter has no such form: "".
std::string DfxLocalPathToAdminShare(const std::string& machineName, const std::string& localPath);
