#include "FolderTreeDfx.h"

#include "PathsDfx.h"

#include "platform/WinApi.h"
#include "support/StrUtilsDfx.h"

#include <algorithm>
#include <iterator>

namespace {

// A directory search that is closed on every path.
class TFindSearch final {
public:
    explicit TFindSearch(const std::string& pattern)
        : FHandle(FindFirstFileA(pattern.c_str(), &FData)) {}
    ~TFindSearch() {
        if (FHandle != INVALID_HANDLE_VALUE) {
            FindClose(FHandle);
        }
    }
    TFindSearch(const TFindSearch&) = delete;
    TFindSearch& operator=(const TFindSearch&) = delete;

    bool Found() const { return FHandle != INVALID_HANDLE_VALUE; }
    const WIN32_FIND_DATAA& Data() const { return FData; }
    bool Next() { return FindNextFileA(FHandle, &FData) != FALSE; }

private:
    WIN32_FIND_DATAA FData{};
    HANDLE FHandle;
};

// The entries of `dir` whose attributes the mask allows (a search with an
// attribute mask: hidden, system, volume and folder entries only when asked for).
// 0 when the folder was read to its end (or holds nothing), else the code of the
// failure: a folder that cannot be listed must not pass for an empty one.
template <class F>
DWORD Search(const std::string& dir, const char* pattern, unsigned mask, F&& take) {
    constexpr unsigned kSpecial = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  0x08 /* volume */ | FILE_ATTRIBUTE_DIRECTORY;
    const unsigned exclude = ~mask & kSpecial;
    TFindSearch search(IncludeTrailingBackslash(dir) + pattern);
    if (!search.Found()) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? 0 : error;
    }
    do {
        if ((search.Data().dwFileAttributes & exclude) == 0) {
            take(search.Data());
        }
    } while (search.Next());
    const DWORD error = GetLastError();
    return error == ERROR_NO_MORE_FILES ? 0 : error;
}

// `mask` is in lower case; each character of `name` is lowered as it is compared.
bool MatchSet(const std::string& mask, std::size_t& m, char c) {
    // mask[m] == '['; on return m is past the closing ']'
    std::size_t i = m + 1;
    bool negate = i < mask.size() && mask[i] == '!';
    if (negate) {
        ++i;
    }
    bool matched = false;
    bool first = true;
    while (i < mask.size() && (mask[i] != ']' || first)) {
        char low = mask[i];
        char high = low;
        if (i + 2 < mask.size() && mask[i + 1] == '-' && mask[i + 2] != ']') {
            high = mask[i + 2];
            i += 2;
        }
        matched = matched || (c >= low && c <= high);
        ++i;
        first = false;
    }
    m = i < mask.size() ? i + 1 : i; // an unclosed set runs to the end of the mask
    return matched != negate;
}

bool Match(const std::string& mask, std::size_t m, std::string_view name, std::size_t n) {
    while (m < mask.size()) {
        char mc = mask[m];
        if (mc == '*') {
            while (m < mask.size() && mask[m] == '*') {
                ++m;
            }
            if (m == mask.size()) {
                return true;
            }
            for (std::size_t k = n; k <= name.size(); ++k) {
                if (Match(mask, m, name, k)) {
                    return true;
                }
            }
            return false;
        }
        if (n >= name.size()) {
            return false;
        }
        char nc = DfxLowerChar(name[n]);
        if (mc == '?') {
            ++m;
        } else if (mc == '[') {
            if (!MatchSet(mask, m, nc)) {
                return false;
            }
        } else {
            if (mc != nc) {
                return false;
            }
            ++m;
        }
        ++n;
    }
    return n == name.size();
}

// One name of a folder's work list, with what the listing saw of it: a walk
// asks no more of each item before it copies or deletes it (over the network
// each question is a round trip), and a plan asks nothing at all.
struct TWorkItem {
    std::string Name;
    DWORD Attributes = 0;
    uint64_t Size = 0; // files
};

uint64_t SizeOf(const WIN32_FIND_DATAA& fd) {
    return (static_cast<uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
}

// A folder's work list from one search: its subfolders, then its files that the
// mask takes, each in the order the search returns them. (Two searches would
// see the same entries; over the network each is a round trip.)
DWORD ListWork(std::vector<TWorkItem>& work, const std::string& dir, const std::string& lowerMask) {
    std::vector<TWorkItem> files;
    const DWORD listed = Search(dir, "*.*", kAllEntries, [&](const WIN32_FIND_DATAA& fd) {
        if (DfxIsIgnoredEntryName(fd.cFileName)) {
            return;
        }
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            work.push_back({fd.cFileName, fd.dwFileAttributes});
        } else if (Match(lowerMask, 0, fd.cFileName, 0)) {
            files.push_back({fd.cFileName, fd.dwFileAttributes, SizeOf(fd)});
        }
    });
    std::move(files.begin(), files.end(), std::back_inserter(work));
    return listed;
}

// The entries of a folder that keep it from being empty.
int CountEntries(const std::string& dir) {
    int count = 0;
    Search(dir, "*", kAllEntries, [&](const WIN32_FIND_DATAA& fd) {
        count += DfxIsIgnoredEntryName(fd.cFileName) ? 0 : 1;
    });
    return count;
}

// The marks a copy carries from a file or folder to its copy.
constexpr DWORD kCopiedMarks = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                               FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
// The marks that keep Windows from replacing or deleting a file.
constexpr DWORD kProtectingMarks =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

bool IsReparsePoint(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool IsFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A folder's path without its trailing backslash, so that a link answers for
// itself and not for where it leads; a drive's root ("C:\") keeps it.
std::string FolderPath(const std::string& dir) {
    std::string path = ExcludeTrailingBackslash(dir);
    return !path.empty() && path.back() == ':' ? dir : path;
}

// Makes the missing folder `dir` and whichever of its parents are missing too
// (in a plan, only counts them); true when `dir` itself was, or would be, made
// here (and so is empty).
bool MakeMissingFolder(const std::string& dir, bool plan, uint64_t& folders) {
    std::vector<std::string> missing{dir};
    std::string path = dir;
    for (;;) {
        std::size_t sep = path.find_last_of("\\/");
        if (sep == std::string::npos || sep == 0 || (sep == 2 && path[1] == ':')) {
            break;
        }
        path.resize(sep);
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
            break;
        }
        missing.push_back(path);
    }
    if (plan) {
        folders += missing.size();
        return true;
    }
    bool made = false;
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        made = CreateDirectoryA(it->c_str(), nullptr) != FALSE;
        folders += made ? 1 : 0;
    }
    return made;
}

// The links in a destination folder that was there before the walk: nothing is
// written through them.
std::vector<std::string> ListLinks(const std::string& dir) {
    std::vector<std::string> links;
    Search(dir, "*", kAllEntries, [&](const WIN32_FIND_DATAA& fd) {
        if (IsReparsePoint(fd.dwFileAttributes)) {
            links.emplace_back(fd.cFileName);
        }
    });
    return links;
}

bool IsListed(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return DfxSameText(n, name); });
}

// What a walk was asked to do, what it did, and the code of its last failing
// item: the listings that follow a failure leave codes of their own in the
// thread's last error, so the walk sets this one again when it returns false.
// In a plan every decision is taken as in a real walk, and each change is
// counted instead of made.
struct TWalk {
    TFolderTreeMode Mode;
    std::string LowerMask;
    bool AbortOnFailure;
    bool ReplaceExisting;
    const TDfxStopRequest* Stop;
    bool Plan;
    TDfxWalkStats Stats;
    DWORD LastError = 0;
    bool Cancelled = false;

    bool Copying() const { return Mode == TFolderTreeMode::ftmCopy; }
    bool Fail(DWORD code) {
        LastError = code;
        ++Stats.Failed;
        return false;
    }
    // The failure the call just made left in the thread's last error.
    bool Failed() { return Fail(GetLastError()); }
    bool StopRequested() {
        if (Stop != nullptr && Stop->Requested()) {
            Cancelled = true;
            LastError = ERROR_CANCELLED;
        }
        return Cancelled;
    }
};

// How one item of a folder went: whether it succeeded, and (deleting) whether
// it is gone from its folder.
struct TItemResult {
    bool Ok;
    bool Gone;
};

bool WalkFolder(TWalk& walk, const std::string& folder, const std::string& dest, bool destIsNew,
                bool top, bool& folderGone);

// Gives a folder the walk made the marks of the folder it copies, once its
// content is in: a read-only folder would otherwise refuse nothing, but a
// hidden one would hide the content from the walk's own checks.
bool CopyFolderMarks(TWalk& walk, const std::string& target, DWORD sourceAttributes) {
    const DWORD marks = sourceAttributes & kCopiedMarks;
    return walk.Plan || marks == 0 || SetFileAttributesA(target.c_str(), marks) != FALSE ||
           walk.Failed();
}

// Copies one file. The source is only read: its marks travel with the copy. A
// file replaced at the destination loses its own marks first, which would
// otherwise keep Windows from replacing it.
bool CopyOneFile(TWalk& walk, const std::string& full, DWORD sourceAttributes,
                 const std::string& target, uint64_t size) {
    const bool look = walk.ReplaceExisting || walk.Plan;
    const DWORD existing = look ? GetFileAttributesA(target.c_str()) : INVALID_FILE_ATTRIBUTES;
    const bool replacing = existing != INVALID_FILE_ATTRIBUTES;
    if (walk.Plan) {
        if (replacing && (!walk.ReplaceExisting || IsFolder(existing))) {
            return walk.Fail(IsFolder(existing) ? ERROR_ACCESS_DENIED : ERROR_FILE_EXISTS);
        }
    } else {
        if (replacing && (existing & kProtectingMarks) != 0 && !IsFolder(existing) &&
            SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL) == FALSE) {
            return walk.Failed();
        }
        if (CopyFileA(full.c_str(), target.c_str(), !walk.ReplaceExisting) == FALSE) {
            return walk.Failed();
        }
        // CopyFileA gives a new file the source's marks; a file it replaces keeps
        // its own under Wine, so a replaced file is given them here.
        const DWORD marks = sourceAttributes & kCopiedMarks;
        if (replacing && SetFileAttributesA(target.c_str(),
                                            marks != 0 ? marks : FILE_ATTRIBUTE_NORMAL) == FALSE) {
            return walk.Failed();
        }
    }
    ++walk.Stats.Files;
    walk.Stats.Bytes += size;
    walk.Stats.Replaced += replacing ? 1 : 0;
    return true;
}

bool DeleteOneFile(TWalk& walk, const std::string& full, uint64_t size) {
    if (!walk.Plan && (SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL) == FALSE ||
                       DeleteFileA(full.c_str()) == FALSE)) {
        return walk.Failed();
    }
    ++walk.Stats.Files;
    walk.Stats.Bytes += size;
    return true;
}

// One item of the work list: `full` is its path, `target` where a copy goes.
TItemResult ProcessItem(TWalk& walk, const TWorkItem& item, const std::string& full,
                        const std::string& target, bool targetIsLink) {
    const DWORD attributes = item.Attributes;
    const uint64_t size = item.Size;
    if (IsReparsePoint(attributes)) {
        // A junction or link is never entered: it may lead anywhere. Deleting
        // removes the link itself.
        ++walk.Stats.Links;
        if (walk.Copying() || walk.Plan) {
            return {true, !walk.Copying()};
        }
        BOOL removed =
            IsFolder(attributes) ? RemoveDirectoryA(full.c_str()) : DeleteFileA(full.c_str());
        return {removed != FALSE || walk.Failed(), removed != FALSE};
    }
    if (targetIsLink) {
        return {walk.Fail(ERROR_ACCESS_DENIED), false};
    }
    if (IsFolder(attributes)) {
        bool made = false;
        if (walk.Copying()) {
            made = walk.Plan ? GetFileAttributesA(target.c_str()) == INVALID_FILE_ATTRIBUTES
                             : CreateDirectoryA(target.c_str(), nullptr) != FALSE;
            walk.Stats.Folders += made ? 1 : 0;
        }
        bool gone = false;
        const bool walked = WalkFolder(walk, full, target, made, false, gone);
        if (made && !walk.Cancelled) {
            return {CopyFolderMarks(walk, target, attributes) && walked, false};
        }
        return {walked, gone};
    }
    if (walk.Copying()) {
        return {CopyOneFile(walk, full, attributes, target, size), false};
    }
    const bool deleted = DeleteOneFile(walk, full, size);
    return {deleted, deleted};
}

// `folder` has no trailing backslash; `dest` (copying only) exists, and
// `destIsNew` tells that the walk has just made it. Only the `top` folder may be
// missing: a folder that cannot be listed is a failure, not an empty folder.
// Deleting, `folderGone` tells whether the folder itself went (or would go).
bool WalkFolder(TWalk& walk, const std::string& folder, const std::string& dest, bool destIsNew,
                bool top, bool& folderGone) {
    folderGone = false;
    std::vector<TWorkItem> work;
    const DWORD listed = ListWork(work, folder, walk.LowerMask);
    if (listed != 0) {
        const bool missing = listed == ERROR_PATH_NOT_FOUND || listed == ERROR_FILE_NOT_FOUND;
        return top && missing ? true : walk.Fail(listed);
    }
    // A folder the walk has just made holds no links; one that was there may.
    const std::vector<std::string> destLinks =
        walk.Copying() && !destIsNew ? ListLinks(dest) : std::vector<std::string>();

    // The paths of the items, built in place.
    std::string full = IncludeTrailingBackslash(folder);
    std::string target = walk.Copying() ? IncludeTrailingBackslash(dest) : std::string();
    const std::size_t fullBase = full.size();
    const std::size_t targetBase = target.size();
    bool overall = true;
    int gone = 0;
    for (const TWorkItem& item : work) {
        if (walk.StopRequested()) {
            return false;
        }
        full.resize(fullBase);
        full += item.Name;
        if (walk.Copying()) {
            target.resize(targetBase);
            target += item.Name;
        }
        const TItemResult result =
            ProcessItem(walk, item, full, target, IsListed(destLinks, item.Name));
        gone += result.Gone ? 1 : 0;
        if (!result.Ok) {
            if (walk.Cancelled) {
                return false;
            }
            overall = false;
            if (walk.AbortOnFailure) {
                break;
            }
        }
    }
    if (walk.Mode == TFolderTreeMode::ftmDelete && overall) {
        // What is left once the items went: nothing, or names the mask did not take.
        const bool empty = walk.Plan ? CountEntries(folder) == gone : DfxIsFolderEmpty(folder);
        if (empty) {
            overall = walk.Plan ||
                      (SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_NORMAL) != FALSE &&
                       DfxRemoveFolderIfEmpty(folder)) ||
                      walk.Failed();
            folderGone = overall;
            walk.Stats.Folders += overall ? 1 : 0;
        }
    }
    return overall;
}

bool StartWalk(TWalk& walk, const std::string& sourceDir, const std::string& destDir) {
    if (walk.StopRequested()) {
        return false;
    }
    const std::string folder = FolderPath(sourceDir);
    const DWORD sourceAttributes = GetFileAttributesA(folder.c_str());
    if (IsReparsePoint(sourceAttributes)) {
        return walk.Fail(ERROR_ACCESS_DENIED);
    }
    std::string dest;
    bool destIsNew = false;
    if (walk.Copying()) {
        dest = FolderPath(destDir);
        const DWORD attributes = GetFileAttributesA(dest.c_str());
        if (IsReparsePoint(attributes)) {
            return walk.Fail(ERROR_ACCESS_DENIED);
        }
        // One that cannot be made shows up as failed copies.
        destIsNew = attributes == INVALID_FILE_ATTRIBUTES &&
                    MakeMissingFolder(dest, walk.Plan, walk.Stats.Folders);
    }
    bool gone = false;
    const bool walked = WalkFolder(walk, folder, dest, destIsNew, true, gone);
    if (destIsNew && !walk.Cancelled && IsFolder(sourceAttributes)) {
        return CopyFolderMarks(walk, dest, sourceAttributes) && walked;
    }
    return walked;
}

} // namespace

bool DfxIsIgnoredEntryName(std::string_view name) {
    return std::find(IgnoredEntryNames.begin(), IgnoredEntryNames.end(), name) !=
           IgnoredEntryNames.end();
}

bool DfxIsReparsePoint(const std::string& path) {
    return IsReparsePoint(GetFileAttributesA(path.c_str()));
}

bool DfxMatchesMask(const std::string& name, const std::string& mask) {
    return Match(DfxLowerCase(mask), 0, name, 0);
}

void DfxListSubfolders(std::vector<std::string>& list, const std::string& dir) {
    Search(dir, "*.*", kAllEntries, [&](const WIN32_FIND_DATAA& fd) {
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
            !DfxIsIgnoredEntryName(fd.cFileName)) {
            list.emplace_back(fd.cFileName);
        }
    });
}

void DfxListFiles(std::vector<std::string>& list, const std::string& dir, const std::string& mask) {
    const std::string lowerMask = DfxLowerCase(mask);
    Search(dir, "*.*", kFileEntries, [&](const WIN32_FIND_DATAA& fd) {
        if (!DfxIsIgnoredEntryName(fd.cFileName) &&
            (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            Match(lowerMask, 0, fd.cFileName, 0)) {
            list.emplace_back(fd.cFileName);
        }
    });
}

bool DfxIsFolderEmpty(const std::string& dir) {
    bool empty = true;
    Search(dir, "*", kAllEntries, [&](const WIN32_FIND_DATAA& fd) {
        empty = empty && DfxIsIgnoredEntryName(fd.cFileName);
    });
    return empty;
}

bool DfxRemoveFolderIfEmpty(const std::string& dir) {
    return DfxIsFolderEmpty(dir) && RemoveDirectoryA(dir.c_str());
}

bool DfxProcessFolderTree(TFolderTreeMode mode, const std::string& sourceDir,
                          const std::string& mask, const std::string& destDir, bool abortOnFailure,
                          bool replaceExisting, const TDfxWalkOptions& options) {
    TWalk walk{
        mode, DfxLowerCase(mask), abortOnFailure, replaceExisting, options.Stop, options.Plan, {}};
    const bool ok = StartWalk(walk, sourceDir, destDir);
    if (options.Stats != nullptr) {
        *options.Stats = walk.Stats;
    }
    if (ok) {
        return true;
    }
    SetLastError(walk.LastError);
    return false;
}

bool DfxCopyFolderTree(const std::string& sourceDir, const std::string& mask,
                       const std::string& destDir, bool abortOnFailure, bool replaceExisting,
                       const TDfxWalkOptions& options) {
    return DfxProcessFolderTree(TFolderTreeMode::ftmCopy, sourceDir, mask, destDir, abortOnFailure,
                                replaceExisting, options);
}

bool DfxDeleteFolderTree(const std::string& dir, const std::string& mask, bool abortOnFailure,
                         const TDfxWalkOptions& options) {
    return DfxProcessFolderTree(TFolderTreeMode::ftmDelete, dir, mask, "", abortOnFailure, false,
                                options);
}
