// A machine's environment and its users' profile folders, read through its registry.
#pragma once

#include "platform/WinApi.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Ordered "%NAME%" and value pairs; names are looked up without regard to case.
using TEnvironmentList = std::vector<std::pair<std::string, std::string>>;

// The longest text an expansion may make: the Windows limit of an environment
// variable. Values that name each other could otherwise grow it without end.
constexpr std::size_t kMaxExpandedText = 32767;

// Replaces every `token` in `text` (compared without regard to case) by `value`;
// false, with `text` as it was, when the result would be longer than kMaxExpandedText.
bool DfxReplaceToken(std::string& text, std::string_view token, std::string_view value);

bool DfxGetMachineEnvironment(const std::string& machineName, TEnvironmentList& list);
// Replaces %NAME% tokens from the list, left to right. A text without tokens
// stays as it is. It fails with ERROR_NO_TOKEN on a token the list does not
// define, a value that holds its own token, values that lead back to each other,
// or a result longer than kMaxExpandedText.
bool ExpandWithEnvironment(std::string& text, const TEnvironmentList& list);
bool DfxExpandMachineEnvironment(const std::string& machineName, std::string& text);
bool ExpandLocalEnvironment(std::string& text);
// The machine's environment for a remote machine, this computer's for an empty name.
bool DfxExpandProfilePath(const std::string& machineName, std::string& text);

// Both are exported by name from the executable: the shell-folder resolver finds
// them there at run time.
DFX_EXPORT bool DfxGetProfileImagePath(const std::string& machineName,
                                       const std::string& accountSid,
                                       std::string& profileImagePath);
// The folder that holds the user's profile folder (C:\Documents and Settings).
DFX_EXPORT bool DfxGetProfilesDirectory(const std::string& machineName,
                                        const std::string& accountSid,
                                        std::string& profilesDirectory);

using TProfilePathFunction = bool (*)(const std::string&, const std::string&, std::string&);
