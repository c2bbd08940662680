// Copying and deleting whole folder trees, with the program's rules: subfolders
// before files, every item tried unless told to abort, and emptied folders
// removed when deleting. A copy only reads its source: files and the folders it
// makes carry the source's read-only, hidden, system and archive marks, and a
// file it replaces loses its own marks first. Deleting clears each file's marks
// before deleting it.
#pragma once

#include "StopRequestDfx.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class TFolderTreeMode { ftmDelete, ftmCopy };

// What a walk did, or in a plan would do.
struct TDfxWalkStats {
    uint64_t Files = 0;    // files copied or deleted
    uint64_t Folders = 0;  // folders made (copying) or removed (deleting)
    uint64_t Bytes = 0;    // the size of those files
    uint64_t Replaced = 0; // of the files copied, those that replaced one already there
    uint64_t Links = 0;    // junctions and links: never entered; deleting removes the link
    uint64_t Failed = 0;   // items that failed, or would fail (a link in the way, a file
                           // that is there when replacing is off)
    bool operator==(const TDfxWalkStats&) const = default;
};

// How a walk runs. A plan takes every decision a real walk takes, on the same
// listings, and changes nothing: no file or folder is written, made, marked or
// removed; `Stats` then tells what the walk would do. A stop request is seen
// first and before each item.
struct TDfxWalkOptions {
    const TDfxStopRequest* Stop = nullptr;
    bool Plan = false;
    TDfxWalkStats* Stats = nullptr; // filled in when given, whatever the result
};

// Search attribute masks: every entry kind (63), every kind but folders (47).
constexpr unsigned kAllEntries = 63;
constexpr unsigned kFileEntries = 47;

// The directory entry names every listing skips.
inline constexpr std::array<std::string_view, 3> IgnoredEntryNames = {".", "..", " "};

// True when every item succeeded (and, deleting, the emptied folder went); on
// false the thread's last error is that of the last failing item, whatever the
// listings after it left there. A folder that exists but cannot be listed, and an
// entry that is listed but cannot be reached, are failed items; only a top folder
// that does not exist counts as nothing to do.
// Junctions and links never lead the walk out of its folders. A source folder,
// or a copy's destination folder, that is one is refused before anything is
// touched, with ERROR_ACCESS_DENIED: nothing through it may be reached. Inside,
// a listed link is never entered (deleting removes the link itself, copying
// skips it), and a link at the destination is never written through: that item
// fails with ERROR_ACCESS_DENIED.
// A stop request, seen first and before each item, ends the walk with false and
// ERROR_CANCELLED, leaving everything not yet reached untouched.
bool DfxProcessFolderTree(TFolderTreeMode mode, const std::string& sourceDir,
                          const std::string& mask, const std::string& destDir, bool abortOnFailure,
                          bool replaceExisting, const TDfxWalkOptions& options = {});
bool DfxCopyFolderTree(const std::string& sourceDir, const std::string& mask,
                       const std::string& destDir, bool abortOnFailure, bool replaceExisting,
                       const TDfxWalkOptions& options = {});
bool DfxDeleteFolderTree(const std::string& dir, const std::string& mask, bool abortOnFailure,
                         const TDfxWalkOptions& options = {});

// Append names (not paths) in the order the search returns them; a folder that
// cannot be read lists nothing.
void DfxListSubfolders(std::vector<std::string>& list, const std::string& dir);
void DfxListFiles(std::vector<std::string>& list, const std::string& dir, const std::string& mask);
// True also when the folder cannot be searched or does not exist.
bool DfxIsFolderEmpty(const std::string& dir);
bool DfxRemoveFolderIfEmpty(const std::string& dir);

// "*" any run, "?" one character, [a-c] and [!x] sets, the rest itself without
// regard to case; the mask covers the whole name ("*.*" needs a dot).
bool DfxMatchesMask(const std::string& name, const std::string& mask);
// One of IgnoredEntryNames.
bool DfxIsIgnoredEntryName(std::string_view name);
// A junction or symbolic link (FILE_ATTRIBUTE_REPARSE_POINT); false when the
// path cannot be read.
bool DfxIsReparsePoint(const std::string& path);
