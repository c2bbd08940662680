#include "FolderGuardDfx.h"

#include "LogonDfx.h"
#include "PathsDfx.h"
#include "ProfileDfx.h"
#include "RegistryDfx.h"
#include "ShellFolderDfx.h"

#include "platform/WinApi.h"
#include "support/StrUtilsDfx.h"

#include <algorithm>

namespace {

const char* const kProfileList = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

bool Fail(DWORD code) {
    SetLastError(code);
    return false;
}

// `path` lies below `folder` (both normalised).
bool IsStrictlyInside(const std::string& path, const std::string& folder) {
    if (folder.empty() || !DfxStartsText(path, folder) || path.size() <= folder.size()) {
        return false;
    }
    // "C:\" ends in its separator; every other folder is followed by one.
    return folder.back() == '\\' || path[folder.size()] == '\\';
}

bool IsSameOrInside(const std::string& path, const std::string& folder) {
    return DfxSameText(path, folder) || IsStrictlyInside(path, folder);
}

bool IsDriveRoot(const std::string& path) {
    return path.size() == 3;
}

// Every ProfileList entry's SID and profile path as stored (unexpanded).
using TStoredProfiles = std::vector<std::pair<std::string, std::string>>;

bool ReadStoredProfiles(const std::string& machineName, TStoredProfiles& profiles) {
    TDfxRegistry reg(KEY_READ);
    reg.SelectRootKey(HKEY_LOCAL_MACHINE);
    if (!machineName.empty() && !reg.ConnectMachine(IncludeLeadingBackslashes(machineName))) {
        return Fail(ERROR_REGISTRY_IO_FAILED);
    }
    std::vector<std::string> sids;
    if (!reg.OpenKeyReadOnly(kProfileList)) {
        return Fail(ERROR_REGISTRY_IO_FAILED);
    }
    reg.GetKeyNames(sids);
    reg.CloseKey();
    for (const std::string& sid : sids) {
        if (reg.OpenKeyReadOnly(std::string(kProfileList) + "\\" + sid) &&
            reg.ValueExists("ProfileImagePath")) {
            profiles.emplace_back(sid, reg.ReadString("ProfileImagePath"));
        }
        reg.CloseKey();
    }
    return true;
}

// A profile folder that holds no system folder and no other user's profile:
// only then does a folder inside it belong to that user alone.
bool IsSaneOwnProfile(const TGuardFolders& guard) {
    const std::string& own = guard.OwnProfile;
    if (own.empty() || IsDriveRoot(own) || IsSameOrInside(guard.WindowsFolder, own)) {
        return false;
    }
    return std::none_of(guard.Profiles.begin(), guard.Profiles.end(),
                        [&](const std::string& p) { return IsStrictlyInside(p, own); });
}

} // namespace

bool DfxIsFolderAllowed(const std::string& folder, const TGuardFolders& guard) {
    if (IsSaneOwnProfile(guard) && IsStrictlyInside(folder, guard.OwnProfile)) {
        return true;
    }
    if (IsDriveRoot(folder) || IsSameOrInside(folder, guard.WindowsFolder)) {
        return false;
    }
    auto refuses = [&](const std::string& profile) {
        // The folder is a profile folder or above one (the profiles folder, say),
        // or inside another user's.
        return IsSameOrInside(profile, folder) ||
               (!DfxSameText(profile, guard.OwnProfile) && IsStrictlyInside(folder, profile));
    };
    return std::none_of(guard.Profiles.begin(), guard.Profiles.end(), refuses) &&
           !IsSameOrInside(guard.OwnProfile, folder);
}

bool DfxReadGuardFolders(const std::string& machineName, const std::string& sid,
                         TGuardFolders& guard) {
    TStoredProfiles profiles;
    if (!ReadStoredProfiles(machineName, profiles)) {
        return false;
    }
    // The machine's own environment, also for this computer: profile paths are
    // written with the system's variables, which the registry defines. It holds
    // the Windows folder too, as %SYSTEMROOT%.
    TEnvironmentList environment;
    if (!DfxGetMachineEnvironment(machineName, environment)) {
        return Fail(ERROR_REGISTRY_IO_FAILED);
    }
    auto normalised = [&](std::string path, std::string& out) {
        return ExpandWithEnvironment(path, environment) && DfxNormaliseDrivePath(path, out);
    };
    if (!normalised("%SYSTEMROOT%", guard.WindowsFolder)) {
        return Fail(DFX_ERROR_FOLDER_OUTSIDE_USER);
    }
    guard.OwnProfile.clear();
    guard.Profiles.clear();
    for (const auto& [profileSid, path] : profiles) {
        std::string folder;
        if (!normalised(path, folder)) {
            continue;
        }
        if (DfxSameText(profileSid, sid)) {
            guard.OwnProfile = folder;
        }
        guard.Profiles.push_back(std::move(folder));
    }
    return !guard.OwnProfile.empty() || Fail(DFX_ERROR_FOLDER_OUTSIDE_USER);
}

bool DfxGetGuardedShellFolderPath(const std::string& machineName, int index, std::string& path) {
    std::string resolved;
    if (!DfxGetShellFolderPath(machineName, index, resolved)) {
        return false;
    }
    // A folder redirected to a network share has no administrative-share form,
    // and must never fall back to a folder of this computer.
    if (!HasDriveLetter(resolved)) {
        return Fail(ERROR_BAD_PATHNAME);
    }
    std::string folder;
    if (!DfxNormaliseDrivePath(resolved, folder)) {
        return Fail(DFX_ERROR_FOLDER_OUTSIDE_USER);
    }
    const std::string sid = DfxGetLoggedOnUserSid(machineName);
    TGuardFolders guard;
    if (sid.empty()) {
        return Fail(ERROR_NOT_LOGGED_ON); // logged off since the folder was resolved
    }
    if (!DfxReadGuardFolders(machineName, sid, guard)) {
        return false;
    }
    if (!DfxIsFolderAllowed(folder, guard)) {
        return Fail(DFX_ERROR_FOLDER_OUTSIDE_USER);
    }
    path = std::move(folder);
    return true;
}
