/*
 * Builds a remote machine's environment from a handful of its registry values and expands "%NAME%"
 * tokens with it. Growth is held in check by a pass limit, a self-reference check and a size check
 * made before any text is built. Profile paths come from the machine's ProfileList key and are
 * expanded with this computer's environment when the machine name is empty, or with the remote
 * list otherwise. DfxGetProfilesDirectory is DfxGetProfileImagePath cut back to the parent folder.
 */
#include "ProfileDfx.h"

#include "PathsDfx.h"
#include "RegistryDfx.h"

#include "support/StrUtilsDfx.h"

namespace {

const char* const kCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
const char* const kEnvironment = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
const char* const kProfileList = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\";

// Expansion passes allowed: values that name each other would otherwise expand
// without end.
constexpr int kMaxExpansions = 64;

// A linear search that returns the first pair whose name matches, so an earlier entry wins over a
// later one with the same name.
const std::string* Lookup(const TEnvironmentList& list, const std::string& name) {
    for (const auto& [n, v] : list) {
        if (DfxSameText(n, name)) {
            return &v;
        }
    }
    return nullptr;
}

// The first "%NAME%" (a name of at least one character) at or after `from`.
bool NextToken(const std::string& text, std::size_t from, std::size_t& start, std::size_t& end) {
    // An empty pair "%%" is skipped and the search goes on from its second "%". For "%%B%" the
    // token found is "%B%", from index 1 to 4. A "%" with no closing "%" ends the search with
    // false.
    for (std::size_t open = text.find('%', from); open != std::string::npos;
         open = text.find('%', open + 1)) {
        std::size_t close = text.find('%', open + 1);
        if (close == std::string::npos) {
            return false;
        }
        if (close > open + 1) {
            start = open;
            end = close + 1;
            return true;
        }
    }
    return false;
}

} // namespace

// Matches are counted without overlap before anything is built. The limit check divides instead of
// multiplying, so count times the value size cannot overflow. For example, a 20-character text
// with two 5-character tokens keeps 10 characters, and the value may then be at most (32767 - 10)
// / 2 = 16378 characters.
bool DfxReplaceToken(std::string& text, std::string_view token, std::string_view value) {
    std::size_t count = 0;
    for (std::size_t at = DfxFindText(text, token); at != std::string::npos;
         at = DfxFindText(text, token, at + token.size())) {
        ++count;
    }
    // Sized before it is made: the result of a huge value must never be built.
    const std::size_t kept = text.size() - count * token.size();
    if (kept > kMaxExpandedText ||
        (count != 0 && value.size() > (kMaxExpandedText - kept) / count)) {
        return false;
    }
    if (count != 0) {
        text = DfxReplaceText(text, token, value);
    }
    return true;
}

// Each pass scans again from the start, so tokens brought in by a value are expanded in later
// passes. On failure, the text keeps whatever earlier passes replaced.
bool ExpandWithEnvironment(std::string& text, const TEnvironmentList& list) {
    std::size_t start = 0;
    std::size_t end = 0;
    for (int pass = 0; NextToken(text, 0, start, end); ++pass) {
        std::string token = DfxUpperCase(text.substr(start, end - start)); // "%NAME%"
        const std::string* value = Lookup(list, token);
        // A value holding its own token would double the text with every pass.
        if (value == nullptr || pass == kMaxExpansions || DfxContainsText(*value, token) ||
            !DfxReplaceToken(text, token, *value)) {
            SetLastError(ERROR_NO_TOKEN);
            return false;
        }
    }
    return true;
}

// The list is cleared first, so a failure leaves only the pairs added up to that point. TMP and
// TEMP are derived from SystemRoot, not read. The order matters: windir is expanded with the first
// four pairs, and comspec can then also use %WINDIR%.
bool DfxGetMachineEnvironment(const std::string& machineName, TEnvironmentList& list) {
    list.clear();
    TDfxRegistry reg(KEY_READ);
    reg.SelectRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.ConnectMachine(IncludeLeadingBackslashes(machineName)) ||
        !reg.OpenKeyReadOnly(kCurrentVersion) || !reg.ValueExists("SystemRoot")) {
        return false;
    }
    std::string systemRoot = reg.ReadString("SystemRoot");
    list.emplace_back("%SYSTEMROOT%", systemRoot);
    list.emplace_back("%SYSTEMDRIVE%", ExtractFileDrive(systemRoot));
    list.emplace_back("%TMP%", systemRoot + "\\Temp");
    list.emplace_back("%TEMP%", systemRoot + "\\Temp");
    // The same registry object opens the second key, so the first key is closed first.
    reg.CloseKey();
    if (!reg.OpenKeyReadOnly(kEnvironment) || !reg.ValueExists("windir")) {
        return false;
    }
    std::string windir = reg.ReadString("windir");
    if (!ExpandWithEnvironment(windir, list)) {
        return false;
    }
    list.emplace_back("%WINDIR%", windir);
    if (!reg.ValueExists("comspec")) {
        return false;
    }
    std::string comspec = reg.ReadString("comspec");
    if (!ExpandWithEnvironment(comspec, list)) {
        return false;
    }
    list.emplace_back("%COMSPEC%", comspec);
    return true;
}

bool DfxExpandMachineEnvironment(const std::string& machineName, std::string& text) {
    TEnvironmentList list;
    return DfxGetMachineEnvironment(machineName, list) && ExpandWithEnvironment(text, list);
}

bool ExpandLocalEnvironment(std::string& text) {
    // The first call returns the size needed, counting the terminating zero. Assigning from
    // c_str() then cuts the text at its first zero, dropping the unused bytes of the buffer.
    DWORD size = ExpandEnvironmentStringsA(text.c_str(), nullptr, 0);
    std::string buffer(size + 1, '\0');
    if (ExpandEnvironmentStringsA(text.c_str(), buffer.data(), static_cast<DWORD>(buffer.size())) ==
        0) {
        return false;
    }
    text.assign(buffer.c_str());
    return true;
}

bool DfxExpandProfilePath(const std::string& machineName, std::string& text) {
    return machineName.empty() ? ExpandLocalEnvironment(text)
                               : DfxExpandMachineEnvironment(machineName, text);
}

bool DfxGetProfileImagePath(const std::string& machineName, const std::string& accountSid,
                            std::string& profileImagePath) {
    {
        // The registry object lives only in this block, so it is gone before the expansion, which
        // may open its own remote connection.
        TDfxRegistry reg(KEY_READ);
        reg.SelectRootKey(HKEY_LOCAL_MACHINE);
        // An empty machine name reads this computer's registry without connecting.
        bool connected =
            machineName.empty() || reg.ConnectMachine(IncludeLeadingBackslashes(machineName));
        if (!connected || !reg.OpenKeyReadOnly(kProfileList + accountSid) ||
            !reg.ValueExists("ProfileImagePath")) {
            return false;
        }
        profileImagePath = reg.ReadString("ProfileImagePath");
    }
    return DfxExpandProfilePath(machineName, profileImagePath);
}

bool DfxGetProfilesDirectory(const std::string& machineName, const std::string& accountSid,
                             std::string& profilesDirectory) {
    if (!DfxGetProfileImagePath(machineName, accountSid, profilesDirectory)) {
        return false;
    }
    // "C:\Documents and Settings\User\" gives "C:\Documents and Settings". A path with no
    // backslash gives "" and still returns true.
    std::string path = ExcludeTrailingBackslash(profilesDirectory);
    std::size_t sep = path.rfind('\\');
    profilesDirectory = sep == std::string::npos ? std::string() : path.substr(0, sep);
    return true;
}
