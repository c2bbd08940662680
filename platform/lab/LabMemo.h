// What the last lab calls of this thread saw of the disk, reused by the calls
// that follow at once: a walk lists each folder twice in a row and then asks
// about each file three times (attributes, reset, copy or delete), so what a
// listing saw of its entries answers those questions.
// An answer is reused only within a millisecond and while no other thread's lab
// call has changed anything, nor this thread's at that path: the same as if the
// calls had come that much sooner.
#pragma once

#include "../WinApi.h"

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

namespace lab {

// Every call that changes a file or folder says so, with its host path; a
// folder that goes also takes along what was seen under it.
void NoteChange(const std::string& hostPath, bool folderGone = false);
// A change whose path is not known (a write through a handle): nothing seen is reused.
void NoteChange();

bool RecallStat(const std::string& path, struct stat& st);
void RememberStat(const std::string& path, const struct stat& st);

// A handle (O_PATH) of `folder` opened a moment ago by this thread, or a new one,
// for the *at() calls: a walk works on the files of a few folders at a time, and
// each full path would be looked up again, part by part. -1 when the folder
// cannot be opened. The handle stays the memo's.
int FolderHandle(std::string_view folder);

// Whether `folder` lies in `base` (a path without links) or is `base`, every
// link on the way followed; asked through the handle FolderHandle keeps, so a
// walk pays for it once per folder. False too when the folder cannot be opened:
// `opened` tells which.
bool FolderLiesIn(std::string_view folder, std::string_view base, bool& opened);

// A search, by its folder (a host path) and pattern.
bool RecallListing(const std::string& folder, const std::string& pattern,
                   std::vector<WIN32_FIND_DATAA>& entries);
void RememberListing(const std::string& folder, const std::string& pattern,
                     const std::vector<WIN32_FIND_DATAA>& entries);

} // namespace lab
