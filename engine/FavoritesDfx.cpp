#include "FavoritesDfx.h"

#include "FolderGuardDfx.h"
#include "FolderTreeDfx.h"
#include "PathsDfx.h"
#include "RegistryDfx.h"
#include "ShellFolderDfx.h"

#include "platform/WinApi.h"

namespace {

bool Fail(DWORD code) {
    SetLastError(code);
    return false;
}

// The folder on the machine as this computer reaches it: its administrative-share
// path, or its own path for this computer.
bool ResolveFolder(const std::string& machineName, int folderIndex, std::string& path) {
    if (!DfxGetGuardedShellFolderPath(machineName, folderIndex, path)) {
        return false;
    }
    if (!ExcludeLeadingBackslashes(machineName).empty()) {
        path = DfxLocalPathToAdminShare(machineName, path);
    }
    return true;
}

bool Stopped(const TDfxWalkOptions& options) {
    return options.Stop != nullptr && options.Stop->Requested();
}

// Whether `path`, or a folder between it and `path`\`sub`, is a junction or
// link. The walk refuses such a folder only as its own top folder; one above
// it would lead the walk out of the shell folder all the same.
bool LinkOnTheWay(const std::string& path, const std::string& sub) {
    std::string at = ExcludeTrailingBackslash(path);
    for (std::size_t start = 0;;) {
        if (DfxIsReparsePoint(at)) {
            return true;
        }
        std::size_t end = sub.find_first_of("\\/", start);
        if (end == std::string::npos) {
            return false;
        }
        at += '\\';
        at.append(sub, start, end - start);
        start = end + 1;
    }
}

} // namespace

bool DfxBackupUserShellFolder(const std::string& machineName, const std::string& localPath,
                              int folderIndex, bool abortOnFailure, bool replaceExisting,
                              const TDfxWalkOptions& options) {
    if (Stopped(options)) {
        return Fail(ERROR_CANCELLED);
    }
    std::string path;
    if (!ResolveFolder(machineName, folderIndex, path)) {
        return false;
    }
    return DfxCopyFolderTree(IncludeTrailingBackslash(path), "*.*", localPath, abortOnFailure,
                             replaceExisting, options);
}

bool DfxRestoreUserShellFolder(const std::string& machineName, const std::string& localPath,
                               int folderIndex, const std::string& subFolder, bool abortOnFailure,
                               bool replaceExisting, const TDfxWalkOptions& options) {
    if (Stopped(options)) {
        return Fail(ERROR_CANCELLED);
    }
    std::string sub;
    if (!DfxNormaliseSubPath(subFolder, sub)) {
        return Fail(ERROR_INVALID_NAME);
    }
    std::string path;
    if (!ResolveFolder(machineName, folderIndex, path)) {
        return false;
    }
    // Nothing is made on the machine for a source that is not there.
    DWORD source = GetFileAttributesA(localPath.c_str());
    if (source == INVALID_FILE_ATTRIBUTES || (source & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return Fail(ERROR_PATH_NOT_FOUND);
    }
    if (!sub.empty()) {
        if (LinkOnTheWay(path, sub)) {
            return Fail(ERROR_ACCESS_DENIED);
        }
        path = IncludeTrailingBackslash(path) + sub;
    }
    return DfxCopyFolderTree(localPath, "*.*", path, abortOnFailure, replaceExisting, options);
}

bool DfxClearUserShellFolder(const std::string& machineName, const std::string& subPath,
                             int folderIndex, const TDfxWalkOptions& options) {
    if (Stopped(options)) {
        return Fail(ERROR_CANCELLED);
    }
    // Only the last part counts; "Links\\" is Links, as "Links\" is.
    std::string trimmed = subPath;
    while (trimmed != ExcludeTrailingBackslash(trimmed)) {
        trimmed.pop_back();
    }
    std::string last = ExtractFileName(trimmed);
    if (!last.empty() && !DfxIsPlainPathPart(last)) {
        return Fail(ERROR_INVALID_NAME);
    }
    std::string path;
    if (!ResolveFolder(machineName, folderIndex, path)) {
        return false;
    }
    if (!last.empty() && LinkOnTheWay(path, last)) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    return DfxDeleteFolderTree(IncludeTrailingBackslash(path) + last, "*.*", true, options);
}
