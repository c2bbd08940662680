/*
 * Keeps, for each thread, what recent lab calls saw of the disk: stat results by host path, the
 * last folder listing, and a few open O_PATH folder handles. Each record carries a Seen stamp and
 * is reused only while Seen::Current holds, which compares the shared change counter with this
 * thread's own counter and checks the record's age against kFresh. NoteChange bumps both counters
 * and drops this thread's records that the change touches. So this thread's own changes spare its
 * unrelated records, while any change by another thread makes all of this thread's records stale
 * at once.
 */
#include "LabMemo.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <unordered_map>

namespace lab {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFresh = std::chrono::milliseconds(1);
// Bound on tStats: RememberStat empties the whole map when it reaches this size instead of
// evicting entries one at a time.
constexpr std::size_t kMaxStats = 4096;

std::atomic<uint64_t> gChanges{0};     // by every thread
thread_local uint64_t tOwnChanges = 0; // by this thread

// When something was seen: reusable while every change since was this thread's own
// (those forget what they touch) and it is fresh.
struct Seen {
    // The all-ones start means a Seen that was never marked is never current. Each change this
    // thread counts is also counted in gChanges, so tOwnChanges never exceeds gChanges. gChanges
    // minus all-ones wraps to gChanges + 1, which can never equal tOwnChanges - 0.
    uint64_t changes = ~uint64_t(0);
    uint64_t own = 0;
    Clock::time_point at;

    void Mark() {
        changes = gChanges.load(std::memory_order_acquire);
        own = tOwnChanges;
        at = Clock::now();
    }
    // Example: marked at gChanges 10 and own 3. After this thread notes two changes the counts are
    // 12 and 5, and 12 - 10 == 5 - 3, so the record stays current. One more change from another
    // thread gives 13 - 10 != 2, and it stays stale from then on.
    bool Current() const {
        return gChanges.load(std::memory_order_acquire) - changes == tOwnChanges - own &&
               Clock::now() - at < kFresh;
    }
};

struct SeenStat {
    Seen seen;
    struct stat st {};
};

struct SeenListing {
    Seen seen;
    std::string folder;
    std::string pattern;
    std::vector<WIN32_FIND_DATAA> entries;
};

struct SeenFolder {
    Seen seen;
    std::string folder;
    int fd = -1;
    std::string location; // where the handle really leads; "" until asked

    // Returns the slot to its never-used state. The default Seen gives it the earliest time, so
    // FolderSlot takes closed slots first.
    void Close() {
        if (fd >= 0) {
            close(fd);
        }
        fd = -1;
        folder.clear();
        location.clear();
        seen = Seen{};
    }
};

// A few folders: a copy goes back and forth between its source and destination.
struct SeenFolders {
    std::array<SeenFolder, 4> slots;
    // The slots are thread_local, so this closes the thread's handles when the thread ends.
    ~SeenFolders() {
        for (SeenFolder& slot : slots) {
            slot.Close();
        }
    }
};

thread_local std::unordered_map<std::string, SeenStat> tStats;
thread_local SeenListing tListing;
thread_local SeenFolders tFolders;

// True only for a path strictly below the folder: "/a/b" is under "/a", but "/a" itself and "/ab"
// are not.
bool IsUnder(std::string_view path, std::string_view folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

} // namespace

void NoteChange(const std::string& hostPath, bool folderGone) {
    gChanges.fetch_add(1, std::memory_order_acq_rel);
    ++tOwnChanges;
    // Forget the path (with what lies under a folder that went) and the listing
    // of its folder.
    tStats.erase(hostPath);
    // Only this thread's records are dropped here; records of other threads go stale through
    // gChanges instead.
    if (folderGone) {
        for (auto it = tStats.begin(); it != tStats.end();) {
            it = IsUnder(it->first, hostPath) ? tStats.erase(it) : std::next(it);
        }
        for (SeenFolder& slot : tFolders.slots) {
            if (slot.folder == hostPath || IsUnder(slot.folder, hostPath)) {
                slot.Close();
            }
        }
    }
    // The parent folder of the path. A path without '/' makes find_last_of give npos, so the whole
    // path is kept.
    const std::string_view folder =
        std::string_view(hostPath).substr(0, hostPath.find_last_of('/'));
    // The listing is dropped when it is of the parent, of the path itself, or of a folder inside a
    // folder that went.
    if (tListing.folder == folder || tListing.folder == hostPath ||
        IsUnder(tListing.folder, hostPath)) {
        tListing.seen = Seen{};
    }
}

void NoteChange() {
    gChanges.fetch_add(1, std::memory_order_acq_rel);
    ++tOwnChanges;
    tStats.clear();
    tListing.seen = Seen{};
    for (SeenFolder& slot : tFolders.slots) {
        slot.Close();
    }
}

namespace {

// A current handle for the folder is reused as is. A stale one for the same folder is reopened in
// its own slot; otherwise the slot with the oldest mark is closed and reused. Returns nullptr when
// open fails, and that slot is left closed.
SeenFolder* FolderSlot(std::string_view folder) {
    SeenFolder* oldest = &tFolders.slots[0];
    for (SeenFolder& slot : tFolders.slots) {
        if (slot.fd >= 0 && slot.folder == folder) {
            if (slot.seen.Current()) {
                return &slot;
            }
            oldest = &slot; // opened again in its own place
            break;
        }
        // Closed slots hold the default, earliest time, so they are chosen before any open one.
        if (slot.seen.at < oldest->seen.at) {
            oldest = &slot;
        }
    }
    oldest->Close();
    oldest->folder = folder;
    // O_PATH only pins the folder for later *at() calls; the folder itself is never read through
    // this handle.
    int fd = open(oldest->folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        oldest->folder.clear();
        return nullptr;
    }
    oldest->fd = fd;
    oldest->seen.Mark();
    return oldest;
}

} // namespace

int FolderHandle(std::string_view folder) {
    SeenFolder* slot = FolderSlot(folder);
    return slot != nullptr ? slot->fd : -1;
}

bool FolderLiesIn(std::string_view folder, std::string_view base, bool& opened) {
    SeenFolder* slot = FolderSlot(folder);
    opened = slot != nullptr;
    if (slot == nullptr) {
        return false;
    }
    // The resolved location is asked for once per opened handle and kept until the slot is closed.
    if (slot->location.empty()) {
        char buf[4096];
        std::string link = "/proc/self/fd/" + std::to_string(slot->fd);
        // readlink adds no terminating NUL. A result that fills the whole buffer may be cut short,
        // so it is refused; opened still stays true in that case.
        ssize_t n = readlink(link.c_str(), buf, sizeof buf);
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf) {
            return false;
        }
        slot->location.assign(buf, static_cast<std::size_t>(n));
    }
    const std::string& at = slot->location;
    // Example with base "/lab/m": "/lab/m" and "/lab/m/c" lie in it, but "/lab/mx" does not.
    return at.size() >= base.size() && at.compare(0, base.size(), base) == 0 &&
           (at.size() == base.size() || at[base.size()] == '/');
}

bool RecallStat(const std::string& path, struct stat& st) {
    auto it = tStats.find(path);
    if (it == tStats.end()) {
        return false;
    }
    // A stale entry is erased as soon as it is found, so the map does not keep it.
    if (!it->second.seen.Current()) {
        tStats.erase(it);
        return false;
    }
    st = it->second.st;
    return true;
}

void RememberStat(const std::string& path, const struct stat& st) {
    if (tStats.size() >= kMaxStats) {
        tStats.clear();
    }
    SeenStat& seen = tStats[path];
    seen.seen.Mark();
    seen.st = st;
}

bool RecallListing(const std::string& folder, const std::string& pattern,
                   std::vector<WIN32_FIND_DATAA>& entries) {
    if (!tListing.seen.Current() || tListing.folder != folder || tListing.pattern != pattern) {
        return false;
    }
    // The caller gets a copy, and the memo keeps its own entries for the next call.
    entries = tListing.entries;
    return true;
}

void RememberListing(const std::string& folder, const std::string& pattern,
                     const std::vector<WIN32_FIND_DATAA>& entries) {
    // Each thread keeps a single listing, so remembering one replaces the last.
    tListing.seen.Mark();
    tListing.folder = folder;
    tListing.pattern = pattern;
    tListing.entries = entries;
}

} // namespace lab
