/*
 * Changes this computer's registry values and folders through the real Win32 calls and undoes each
 * change when the LocalMachine goes. Save records a value's old type and bytes, or that it was
 * absent, before SetString or RemoveValue touch it, and OwnFolder records only folders it could
 * create. The destructor removes the recorded folders first, newest first, then replays the value
 * records backwards. Build writes a tree and marks it afterwards, and RemoveWin32Tree takes marks
 * off before deleting and never descends into a reparse point. FolderMarksDropped learns which
 * folder marks the file system keeps, so WithoutFolderMarks can strip the rest from an expected
 * tree.
 */
#include "LocalMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace testsupport {

namespace {

// A key of this computer opened for reading and writing values, closed on every path.
class TOpenKey final {
public:
    TOpenKey(HKEY root, const std::string& key) {
        if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &FKey) !=
            ERROR_SUCCESS) {
            // Null stands for the failed open: the destructor then closes nothing, and callers see
            // the failure through Handle().
            FKey = nullptr;
        }
    }
    ~TOpenKey() {
        if (FKey != nullptr) {
            RegCloseKey(FKey);
        }
    }
    TOpenKey(const TOpenKey&) = delete;
    TOpenKey& operator=(const TOpenKey&) = delete;
    HKEY Handle() const { return FKey; }

private:
    HKEY FKey = nullptr;
};

// The entries of `folder` but "." and "..", with what the search reports of each.
std::vector<WIN32_FIND_DATAA> ListFolder(const std::string& folder) {
    std::vector<WIN32_FIND_DATAA> entries;
    WIN32_FIND_DATAA data{};
    // The pattern "folder\*" lists every entry, "." and ".." included; a missing folder gives an
    // invalid handle and so an empty list.
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) {
        return entries;
    }
    do {
        std::string name = data.cFileName;
        if (name != "." && name != "..") {
            entries.push_back(data);
        }
    } while (FindNextFileA(search, &data));
    FindClose(search);
    return entries;
}

} // namespace

// The tree comes by value, so the caller gets a changed copy; files keep every mark. Example: a
// folder with DIRECTORY|READONLY and marks READONLY ends with DIRECTORY alone.
TWinTree WithoutFolderMarks(TWinTree tree, DWORD marks) {
    for (auto& [path, entry] : tree) {
        if ((entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            entry.Attributes &= ~marks;
        }
    }
    return tree;
}

DWORD FolderMarksDropped(const std::string& parent) {
    constexpr DWORD kFolderMarks =
        FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    const std::string probe = parent + "\\Folder marks probe";
    if (!CreateDirectoryA(probe.c_str(), nullptr)) {
        ADD_FAILURE() << "cannot make " << probe;
        return 0;
    }
    // Asks for all three marks at once and reads back which stuck. Example: a read-back of
    // DIRECTORY|HIDDEN|SYSTEM gives READONLY as dropped; a failed read gives
    // INVALID_FILE_ATTRIBUTES, all bits set, so nothing counts as dropped.
    SetFileAttributesA(probe.c_str(), kFolderMarks);
    const DWORD kept = GetFileAttributesA(probe.c_str());
    // The probe goes before the result is returned; RemoveWin32Tree clears its marks first, so a
    // read-only probe is removed as well.
    RemoveWin32Tree(probe);
    return kFolderMarks & ~kept;
}

bool WriteWin32File(const std::string& path, const std::string& bytes) {
    // CREATE_NEW fails when the path exists, so an existing file is never overwritten; no sharing
    // is allowed while it is written.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    // A short write counts as a failure, just as an error return does.
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    // CloseHandle runs first, so the handle is closed even after a failed write; true only when
    // both the write and the close succeeded.
    return CloseHandle(file) && ok;
}

void RemoveWin32Tree(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // A path that is not there is not an error, so removing twice is harmless.
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    // The marks go first because a read-only file cannot be deleted.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        EXPECT_TRUE(DeleteFileA(path.c_str())) << "cannot remove " << path;
        return;
    }
    // A junction is removed as an entry of its own; entering it would delete what its target
    // holds, which the test did not make.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        for (const WIN32_FIND_DATAA& entry : ListFolder(path)) {
            RemoveWin32Tree(path + "\\" + entry.cFileName);
        }
    }
    // The children went first, so the folder is empty by now.
    EXPECT_TRUE(RemoveDirectoryA(path.c_str())) << "cannot remove " << path;
}

std::string Win32TempFolder() {
    char buffer[MAX_PATH + 1] = {};
    // On success the length leaves out the terminating null; on failure it is 0 and the path comes
    // out empty.
    DWORD length = GetTempPathA(sizeof buffer, buffer);
    std::string path(buffer, length);
    // Every trailing separator goes, so callers append "\name" themselves: "C:\TEMP\" becomes
    // "C:\TEMP".
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) {
        path.pop_back();
    }
    return path;
}

LocalMachine::LocalMachine() {
    char buffer[256] = {};
    DWORD size = sizeof buffer;
    if (GetComputerNameA(buffer, &size)) {
        // On success `size` holds the name's length without the terminating null, so exactly the
        // name is taken.
        FName.assign(buffer, size);
    }
    // Reset because the call above overwrote `size`; GetUserNameA counts the terminating null, so
    // the buffer is read up to it instead of by `size`.
    size = sizeof buffer;
    if (GetUserNameA(buffer, &size)) {
        FUserName = buffer;
    }
}

LocalMachine::~LocalMachine() {
    // Folders go before values are put back, newest folder first.
    for (auto folder = FOwnFolders.rbegin(); folder != FOwnFolders.rend(); ++folder) {
        RemoveWin32Tree(*folder);
    }
    // In reverse order, so that a value set twice gets its first data back.
    for (auto saved = FSaved.rbegin(); saved != FSaved.rend(); ++saved) {
        TOpenKey key(saved->Root, saved->Key);
        // Existed chooses between writing back the saved type and bytes and deleting a value that
        // was not there before.
        LONG result = saved->Existed ? RegSetValueExA(key.Handle(), saved->Name.c_str(), 0,
                                                      saved->Type, saved->Data.data(),
                                                      static_cast<DWORD>(saved->Data.size()))
                                     : RegDeleteValueA(key.Handle(), saved->Name.c_str());
        EXPECT_EQ(ERROR_SUCCESS, result) << "cannot put back " << saved->Key << "\\" << saved->Name;
    }
}

// Every call adds a record, so a value changed twice has two; the reverse replay in the destructor
// restores the older data last.
bool LocalMachine::Save(HKEY root, const std::string& key, const std::string& name) {
    TOpenKey open(root, key);
    if (open.Handle() == nullptr) {
        return false;
    }
    // Starts as an absent value; Existed turns true only after the data was read back
    // successfully.
    SavedValue saved{root, key, name, false, REG_NONE, {}};
    DWORD size = 0;
    // A query with no buffer only learns the type and the size needed for the data.
    const LONG found =
        RegQueryValueExA(open.Handle(), name.c_str(), nullptr, &saved.Type, nullptr, &size);
    if (found != ERROR_SUCCESS && found != ERROR_FILE_NOT_FOUND) {
        return false; // only a value known to be absent is put back by deleting it
    }
    if (found == ERROR_SUCCESS) {
        saved.Data.resize(size);
        saved.Existed = RegQueryValueExA(open.Handle(), name.c_str(), nullptr, &saved.Type,
                                         saved.Data.data(), &size) == ERROR_SUCCESS;
        if (!saved.Existed) {
            return false; // changed under our feet: better not to touch it
        }
        // Trims to the size the second read reported, which may be smaller than the first.
        saved.Data.resize(size);
    }
    FSaved.push_back(std::move(saved));
    return true;
}

bool LocalMachine::SetString(HKEY root, const std::string& key, const std::string& name,
                             const std::string& value) {
    // With no record there is no change: a key that cannot be opened is left untouched.
    if (!Save(root, key, name)) {
        return false;
    }
    TOpenKey open(root, key);
    // The size counts the terminating null, as a REG_SZ value holds it: "abc" is written as 4
    // bytes.
    return RegSetValueExA(open.Handle(), name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

bool LocalMachine::RemoveValue(HKEY root, const std::string& key, const std::string& name) {
    if (!Save(root, key, name)) {
        return false;
    }
    TOpenKey open(root, key);
    LONG result = RegDeleteValueA(open.Handle(), name.c_str());
    // A value that was already absent counts as removed.
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool LocalMachine::OwnFolder(const std::string& path) {
    // CreateDirectoryA fails on an existing path, so a folder that was there before is never
    // recorded and never removed.
    if (!CreateDirectoryA(path.c_str(), nullptr)) {
        return false;
    }
    FOwnFolders.push_back(path);
    return true;
}

void LocalMachine::Build(const std::string& root, const std::vector<TreeEntry>& entries) {
    // Entries are made in the order given, so a folder must come before what it holds; a failure
    // is reported with its error code and the loop goes on.
    for (const TreeEntry& entry : entries) {
        const std::string path = root + "\\" + entry.path;
        EXPECT_TRUE(entry.content == nullptr ? CreateDirectoryA(path.c_str(), nullptr) != FALSE
                                             : WriteWin32File(path, entry.content))
            << "cannot make " << path << ": error " << GetLastError();
    }
    // Files' marks first, then folders' from the deepest up: a read-only folder
    // stays writable until its content is done.
    std::vector<const TreeEntry*> marked;
    for (const TreeEntry& entry : entries) {
        if (entry.attributes != 0) {
            marked.push_back(&entry);
        }
    }
    auto order = [](const TreeEntry* e) {
        // Files (false) sort before folders (true), and within each kind the longer path comes
        // first, so "A\B" is marked before "A"; the stable sort keeps the given order among equal
        // keys.
        return std::pair(e->content == nullptr, -static_cast<std::ptrdiff_t>(e->path.size()));
    };
    std::stable_sort(marked.begin(), marked.end(),
                     [&](const TreeEntry* a, const TreeEntry* b) { return order(a) < order(b); });
    for (const TreeEntry* entry : marked) {
        const std::string path = root + "\\" + entry->path;
        // SetFileAttributesA replaces all of the entry's marks with `attributes`.
        EXPECT_TRUE(SetFileAttributesA(path.c_str(), entry->attributes))
            << "cannot mark " << path << ": error " << GetLastError();
    }
}

} // namespace testsupport
