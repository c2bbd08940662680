/*
 * Turns a Windows path into a path of this computer and turns errno values into Windows error
 * codes. TranslatePath catches a LabError from a malformed description and hands it to Complain.
 * Translate then sorts the path three ways: an admin share on a lab machine, a drive letter of the
 * lab's local machine, or a plain host path. For a lab drive, the parts are split and normalised
 * so ".." cannot climb above the drive, then matched against the disk without regard to case.
 * KeepInMachine finally checks that the deepest existing folder lies in the machine's canonical
 * folder. StatPath asks the RecallStat memo before calling lstat and stores each successful answer
 * back through RememberStat.
 */
#include "LabPaths.h"

#include "LabAnswer.h"
#include "LabError.h"
#include "LabMemo.h"
#include "LabModel.h"
#include "LabState.h"
#include "LabText.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace lab {

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// The parts of `path`, as views into it.
std::vector<std::string_view> SplitComponents(std::string_view path) {
    // Runs of separators are skipped, so no empty part is ever produced: "\\PC1\C$\\a\" gives PC1,
    // C$, a. The views point into `path`, which must outlive them.
    std::vector<std::string_view> parts;
    parts.reserve(16);
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && IsSeparator(path[i])) {
            ++i;
        }
        std::size_t start = i;
        while (i < path.size() && !IsSeparator(path[i])) {
            ++i;
        }
        if (i > start) {
            parts.emplace_back(path.substr(start, i - start));
        }
    }
    return parts;
}

// "." goes, ".." steps back but never above the drive root: a path on a lab
// drive can reach nothing outside that drive's folder.
std::vector<std::string_view> Normalised(const std::vector<std::string_view>& parts) {
    // For example "a\..\..\b" gives just "b", and "..\x" gives "x": a ".." with nothing left to
    // drop is ignored.
    std::vector<std::string_view> out;
    out.reserve(parts.size());
    for (std::string_view p : parts) {
        if (p == ".") {
            continue;
        }
        if (p == "..") {
            if (!out.empty()) {
                out.pop_back();
            }
            continue;
        }
        out.push_back(p);
    }
    return out;
}

// lstat does not follow a final link, so a dangling link still counts as existing.
bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// lstat(), or what this thread saw of the path a moment ago.
bool StatPath(const std::string& path, struct stat& st) {
    // The *at form is used when FolderOf finds a handle for the parent folder, and the full path
    // when it returns -1. A failed stat is never remembered, so a path that is missing now is
    // looked up again next time.
    if (RecallStat(path, st)) {
        return true;
    }
    std::string name;
    const int folder = FolderOf(path, name);
    if ((folder >= 0 ? fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW)
                     : lstat(path.c_str(), &st)) != 0) {
        return false;
    }
    RememberStat(path, st);
    return true;
}

// Finds each part on disk without regard to case; parts not found stay as written.
std::string ResolveInLab(const std::string& base, const std::vector<std::string_view>& parts,
                         HostPath& out) {
    // The path as written is tried first. Part-by-part matching, which can mean a directory scan
    // at each level, happens only when it is absent.
    std::string path = base;
    for (std::string_view p : parts) {
        path += '/';
        path += p;
    }
    out.exists = StatPath(path, out.st);
    if (out.exists) {
        return path;
    }
    // Each part is rebuilt on the path found so far, so a case match at one level is used when the
    // next level is scanned.
    path = base;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string exact = path + "/";
        exact += parts[i];
        // A part spelled exactly as on disk needs no scan. Otherwise the first entry that readdir
        // yields which equals it without regard to case is taken.
        if (!Exists(exact)) {
            std::string match;
            if (DIR* dir = opendir(path.c_str())) {
                while (dirent* e = readdir(dir)) {
                    if (EqualsNoCase(e->d_name, parts[i])) {
                        match = e->d_name;
                        break;
                    }
                }
                closedir(dir);
            }
            // out.exists keeps the false from the first StatPath here, since the rest of the path
            // was never found.
            if (match.empty()) { // the rest does not exist: keep it as written
                for (std::size_t k = i; k < parts.size(); ++k) {
                    path += '/';
                    path += parts[k];
                }
                return path;
            }
            exact = path + "/" + match;
        }
        path = std::move(exact);
    }
    // The path is stated again with the spellings found on disk.
    out.exists = StatPath(path, out.st);
    return path;
}

// The match must end at a part boundary: base "/m/PC1" accepts "/m/PC1" and "/m/PC1/C" but not
// "/m/PC10".
bool LiesIn(const std::string& path, const std::string& base) {
    return path.size() >= base.size() && path.compare(0, base.size(), base) == 0 &&
           (path.size() == base.size() || path[base.size()] == '/');
}

// Links on a lab drive lead only within their machine's folder. The folder that
// holds the path (the deepest one there is) must lie in it; a link at the path
// itself is marked when it leads elsewhere.
DWORD KeepInMachine(const MachineConfig& machine, HostPath& out) {
    // The loop climbs one folder per turn until FolderLiesIn accepts one. A folder it opened but
    // rejected denies access, while one it did not open sends the search a level higher. With
    // folder "/lab/machines/PC1" (17 characters) and path ".../PC1/C/x", the loop tries
    // ".../PC1/C", then ".../PC1", then denies once the slash falls before index 17.
    std::string_view folder = out.path;
    for (;;) {
        const std::size_t slash = folder.find_last_of('/');
        if (slash == std::string_view::npos || slash < machine.folder.size()) {
            return ERROR_ACCESS_DENIED;
        }
        folder = folder.substr(0, slash);
        bool opened = false;
        if (FolderLiesIn(folder, machine.canonicalFolder, opened)) {
            break;
        }
        if (opened) {
            return ERROR_ACCESS_DENIED;
        }
    }
    // Only a link at the path itself is checked here. realpath returns null for a dangling link or
    // a loop, and that also counts as leading out.
    if (out.exists && S_ISLNK(out.st.st_mode)) {
        char* target = realpath(out.path.c_str(), nullptr);
        out.linkLeaves = target == nullptr || !LiesIn(target, machine.canonicalFolder);
        std::free(target);
    }
    return 0;
}

DWORD DrivePath(const MachineConfig& machine, char letter,
                const std::vector<std::string_view>& rest, HostPath& out, DWORD missingDrive) {
    // Clearing bit 0x20 turns an ASCII lower-case letter into capitals ('c' 0x63 becomes 'C'
    // 0x43). Callers check IsDriveLetter first, so only letters arrive here.
    std::string drive = machine.folder + "/" + static_cast<char>(letter & ~0x20);
    std::vector<std::string_view> parts = Normalised(rest);
    // A path that normalises to nothing is the drive root: "C:\.." is as much the root as "C:\".
    out.isRoot = parts.empty();
    out.path = ResolveInLab(drive, parts, out);
    out.inLab = true;
    // A missing file on an existing drive is left for the caller to report. Only a missing drive
    // folder gives `missingDrive`. stat follows links here, so a drive that is a link to a folder
    // counts.
    if (!out.exists) { // is there such a drive at all?
        struct stat st {};
        if (stat(drive.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            return missingDrive;
        }
    }
    return KeepInMachine(machine, out);
}

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

DWORD Translate(std::string_view path, Access access, HostPath& out) {
    out = HostPath{};
    if (path.empty()) {
        return ERROR_PATH_NOT_FOUND;
    }
    // Two leading separators, in either direction, mark a share path; a letter followed by ':'
    // marks a drive path.
    const bool onShare = path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
    const bool onDrive = path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':';
    // The length limit applies only to lab paths; a plain host path is not checked.
    if ((onShare || onDrive) && path.size() >= MAX_PATH) {
        return ERROR_FILENAME_EXCED_RANGE;
    }
    if (onShare) {
        std::vector<std::string_view> parts = SplitComponents(path);
        // A share path needs at least a machine part and a share part: "\\PC1" alone gives
        // ERROR_BAD_NETPATH.
        if (parts.size() < 2) {
            return ERROR_BAD_NETPATH;
        }
        auto machine = LoadMachine(parts[0]);
        if (!machine || !machine->reachable) {
            return ERROR_BAD_NETPATH;
        }
        // The credential check comes before the wait, so a machine that needs a connection refuses
        // at once rather than after its delay.
        if (machine->needsCredentials && !HasConnection(machine->name)) {
            return ERROR_ACCESS_DENIED;
        }
        if (!WaitForAnswer(*machine)) {
            return ERROR_OPERATION_ABORTED;
        }
        std::string_view share = parts[1];
        // Only admin shares such as "C$" are served; any other share name gives
        // ERROR_BAD_NET_NAME.
        if (share.size() != 2 || !IsDriveLetter(share[0]) || share[1] != '$') {
            return ERROR_BAD_NET_NAME;
        }
        // Under ShareAccess::Read, reads are let through and writes are refused; ShareAccess::None
        // refuses both.
        if (machine->adminShare == ShareAccess::None ||
            (machine->adminShare == ShareAccess::Read && access == Access::Write)) {
            return ERROR_ACCESS_DENIED;
        }
        out.delayMs = machine->fileDelayMs;
        // The parts after the share name are the path on the drive. A missing drive folder is
        // reported as a bad share name, not as a missing path.
        return DrivePath(*machine, share[0], {parts.begin() + 2, parts.end()}, out,
                         ERROR_BAD_NET_NAME);
    }
    if (onDrive) {
        // When the lab has no folder for this computer, every drive-letter path gives
        // ERROR_PATH_NOT_FOUND.
        auto machine = LoadMachine(LocalComputerName());
        if (!machine) {
            return ERROR_PATH_NOT_FOUND;
        }
        return DrivePath(*machine, path[0], SplitComponents(path.substr(2)), out,
                         ERROR_PATH_NOT_FOUND);
    }
    // A path that is neither a share nor a drive path only has its separators turned: "\tmp\x"
    // becomes "/tmp/x". It is neither normalised nor confined, and inLab stays false.
    out.path.assign(path);
    for (char& c : out.path) {
        if (c == '\\') {
            c = '/';
        }
    }
    out.isRoot = out.path == "/";
    out.exists = StatPath(out.path, out.st);
    return 0;
}

} // namespace

DWORD TranslatePath(const char* windowsPath, Access access, HostPath& out) {
    if (windowsPath == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    try {
        return Translate(windowsPath, access, out);
    } catch (const LabError& e) {
        return Complain(e.what(), ERROR_INVALID_DATA);
    }
}

// Returns -1 for a path without a slash, for a file directly under "/", for one that ends in a
// slash, and for a last part of "." or "..". In each of these cases the caller uses the full path.
// "/a/b" gives name "b" and a handle for "/a".
int FolderOf(const std::string& hostPath, std::string& name) {
    const std::size_t slash = hostPath.find_last_of('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == hostPath.size()) {
        return -1;
    }
    name = hostPath.substr(slash + 1);
    if (name == "." || name == "..") {
        return -1;
    }
    return FolderHandle(std::string_view(hostPath).substr(0, slash));
}

DWORD ErrorFromErrno(int error, const std::string& hostPath) {
    switch (error) {
    // A missing file in an existing folder gives ERROR_FILE_NOT_FOUND, and a missing folder on the
    // way gives ERROR_PATH_NOT_FOUND. For "/a/b/c" with no "/a/b", the second applies. A bare
    // name, or a file right under "/" whose parent is "", counts as having its folder.
    case ENOENT: {
        std::string parent = hostPath.substr(0, hostPath.find_last_of('/'));
        struct stat st {};
        bool parentThere = parent.empty() || hostPath.find('/') == std::string::npos ||
                           (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
        return parentThere ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
        return ERROR_INVALID_NAME;
    case EMFILE:
    case ENFILE:
        return 4; // ERROR_TOO_MANY_OPEN_FILES
    // Any errno not listed above falls back to ERROR_WRITE_FAULT.
    default:
        return ERROR_WRITE_FAULT;
    }
}

} // namespace lab
