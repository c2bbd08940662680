// The registry of the lab: this computer's hives from its machine folder, the
// current user's hive as one .reg file in the user's configuration folder, and
// every other machine's hives reached through RegConnectRegistryA.
#include "LabRegistry.h"
#include "../LabTest.h"
#include "../WinApi.h"
#include "LabAnswer.h"
#include "LabError.h"
#include "LabModel.h"
#include "LabState.h"
#include "LabText.h"
#include "RegFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace lab {

namespace {

// An entry of gHives, keyed by the file's host path. Its hive is reused only while both the
// modification time and the size match what FileStamp reports.
struct HiveEntry {
    int64_t mtime = -1;
    int64_t size = -1;
    std::shared_ptr<RegHive> hive;
};

// The path is kept so that a change of XDG_CONFIG_HOME or HOME also leads to a fresh read. The
// hive is null while the file is malformed and after a failed save.
struct CurrentUser {
    std::string path;
    int64_t mtime = -1; // of the file as last read or written; -1 none seen yet
    int64_t size = -1;
    std::shared_ptr<RegHive> hive;
    std::string complaint; // set while the file on disk is malformed
};

// The object behind each HKEY that this code hands out. Its address is the HKEY value. The shared
// hive keeps the parsed tree alive for as long as the handle exists, even after the cache has
// moved on, and `key` points into that tree.
struct KeyHandle {
    std::shared_ptr<RegHive> hive;
    RegKey* key = nullptr;
    bool currentUser = false; // the hive is the current user's, the only writable one
    bool remoteRoot = false;
    REGSAM access = 0;
};

// Never held together: hive files are read before gRegMutex is taken.
std::mutex gRegMutex;  // handles and the current user's hive
std::mutex gHiveMutex; // the cache of read-only hive files
std::map<std::string, HiveEntry> gHives;
CurrentUser gUser;
// Owns every open handle, keyed by the handle's own address. An HKEY not found here has been
// closed or was never given out.
std::unordered_map<HKEY, std::unique_ptr<KeyHandle>> gHandles;

// Uses XDG_CONFIG_HOME when it is set and not empty, else $HOME/.config, else ./.config. With
// HOME=/home/u and no XDG_CONFIG_HOME this gives /home/u/.config/Quillmark/HKCU.reg.
std::string CurrentUserFile() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg != nullptr && *xdg != '\0') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : ".") + "/.config";
    }
    return base + "/Quillmark/HKCU.reg";
}

// One empty hive is kept per root name, made on first request under its own lock. Every missing
// file with the same root name then gets the same object.
std::shared_ptr<RegHive> EmptyHive(const std::string& root) {
    static std::mutex m;
    static std::map<std::string, std::shared_ptr<RegHive>> empties;
    std::lock_guard lock(m);
    auto& hive = empties[root];
    if (!hive) {
        hive = std::make_shared<RegHive>(root);
    }
    return hive;
}

} // namespace

// A missing file gives the empty hive and is not cached. The file is read and parsed outside
// gHiveMutex, so two threads may parse the same file at once, and the later store wins. The stamp
// is taken before the read: if the file changes during the read, the entry carries the older stamp
// and is read again next time. A failed read or parse throws and caches nothing.
std::shared_ptr<RegHive> HiveFile(const std::string& file, const std::string& root) {
    int64_t mtime = 0;
    int64_t size = 0;
    if (!FileStamp(file, mtime, size)) {
        return EmptyHive(root);
    }
    {
        std::lock_guard lock(gHiveMutex);
        auto it = gHives.find(file);
        if (it != gHives.end() && it->second.mtime == mtime && it->second.size == size) {
            return it->second.hive;
        }
    }
    std::string bytes;
    if (!ReadWholeFile(file, bytes)) {
        throw LabError(file + ": cannot be read");
    }
    std::shared_ptr<RegHive> hive = ParseRegFile(bytes, file, root);
    std::lock_guard lock(gHiveMutex);
    gHives[file] = HiveEntry{mtime, size, hive};
    return hive;
}

namespace {

// Callers pass only HKEY_LOCAL_MACHINE or HKEY_USERS, so anything other than HKEY_USERS means
// HKEY_LOCAL_MACHINE.
const char* HiveFileName(HKEY root) {
    return root == HKEY_USERS ? "HKU.reg" : "HKLM.reg";
}
const char* RootName(HKEY root) {
    return root == HKEY_USERS ? "HKEY_USERS" : "HKEY_LOCAL_MACHINE";
}

// The current user's hive, read again when the file changed on disk. Caller holds gRegMutex.
LONG CurrentUserHive(std::shared_ptr<RegHive>& hive) {
    // The file is read again when the path changes, when no hive is held, or when its stamp
    // differs from the one last recorded. A missing file gives a new empty hive.
    std::string path = CurrentUserFile();
    int64_t mtime = -1;
    int64_t size = -1;
    bool exists = FileStamp(path, mtime, size);
    if (path != gUser.path || !gUser.hive || mtime != gUser.mtime || size != gUser.size) {
        // Replacing gUser drops this cache's hold on the old hive. Handles still hold it, and
        // Resolve moves them to the new one.
        gUser = CurrentUser{path, mtime, size, nullptr, {}};
        if (!exists) {
            gUser.hive = std::make_shared<RegHive>("HKEY_CURRENT_USER");
        } else {
            std::string bytes;
            try {
                if (!ReadWholeFile(path, bytes)) {
                    throw LabError(path + ": cannot be read");
                }
                gUser.hive = ParseRegFile(bytes, path, "HKEY_CURRENT_USER");
            } catch (const LabError& e) {
                // The hive stays null, so each later call reads the file again. A file mended on
                // disk is therefore used at the very next call.
                gUser.complaint = e.what();
            }
        }
    }
    if (!gUser.hive) {
        // Never written over: the user's settings stay on disk for them to mend.
        return static_cast<LONG>(Complain(gUser.complaint, ERROR_BADDB));
    }
    hive = gUser.hive;
    return ERROR_SUCCESS;
}

// Writes the current user's hive: a temporary file, then a rename, so that a
// crash leaves either the old file or the new one. Caller holds gRegMutex.
LONG SaveCurrentUser() {
    // Both folder levels are made, and mkdir's failures, such as the folder already existing, are
    // ignored. The process id in the temporary name keeps two processes from writing the same
    // temporary file.
    std::string path = gUser.path;
    std::string dir = path.substr(0, path.rfind('/'));
    std::string parent = dir.substr(0, dir.rfind('/'));
    mkdir(parent.c_str(), 0700);
    mkdir(dir.c_str(), 0700);
    std::string temp = path + ".tmp" + std::to_string(getpid());
    std::string text = WriteRegFile(*gUser.hive);
    FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f != nullptr && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The data is flushed and synced before the rename, so the renamed file already holds the
    // whole new text. Every step is guarded on f, so a failed fopen reaches the clean-up below
    // without touching a null stream.
    ok = f != nullptr && std::fflush(f) == 0 && fsync(fileno(f)) == 0 && ok;
    if (f != nullptr) {
        ok = std::fclose(f) == 0 && ok;
    }
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::remove(temp.c_str());
        gUser.hive.reset(); // what is on disk holds; read it again next time
        return ERROR_CANTWRITE;
    }
    // The new stamp is recorded so this process's own write is not taken for an outside change and
    // read back in.
    FileStamp(path, gUser.mtime, gUser.size);
    return ERROR_SUCCESS;
}

// Keeps the default KEY_ALL_ACCESS for predefined roots, which have no handle of their own. For
// HKEY_CURRENT_USER, writes are then limited only by the currentUser flag.
struct Target {
    std::shared_ptr<RegHive> hive;
    RegKey* key = nullptr;
    bool currentUser = false;
    REGSAM access = KEY_ALL_ACCESS;
};

bool IsLocalRoot(HKEY hKey) {
    return hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_USERS;
}

// This computer's HKEY_LOCAL_MACHINE or HKEY_USERS. Read without gRegMutex:
// parsing a large hive then holds up no other registry call.
std::shared_ptr<RegHive> LocalHive(HKEY root) {
    // With no machine folder for this computer, both roots are the shared empty hive.
    auto machine = LoadMachine(LocalComputerName());
    return machine ? HiveFile(machine->folder + "/" + HiveFileName(root), RootName(root))
                   : EmptyHive(RootName(root));
}

// The key a handle other than this computer's HKEY_LOCAL_MACHINE and HKEY_USERS
// stands for. Caller holds gRegMutex.
LONG Resolve(HKEY hKey, Target& out) {
    // HKEY_CURRENT_USER always resolves to the root of the live hive. HKEY_CLASSES_ROOT is always
    // empty and read-only, because currentUser stays false.
    if (hKey == HKEY_CURRENT_USER) {
        LONG rc = CurrentUserHive(out.hive);
        if (rc != ERROR_SUCCESS) {
            return rc;
        }
        out.key = out.hive->Root();
        out.currentUser = true;
        return ERROR_SUCCESS;
    }
    if (hKey == HKEY_CLASSES_ROOT) {
        out.hive = EmptyHive("HKEY_CLASSES_ROOT");
        out.key = out.hive->Root();
        return ERROR_SUCCESS;
    }
    // A handle already closed by RegCloseKey is no longer in gHandles and gives
    // ERROR_INVALID_HANDLE.
    auto it = gHandles.find(hKey);
    if (it == gHandles.end()) {
        return ERROR_INVALID_HANDLE;
    }
    KeyHandle& h = *it->second;
    out.access = h.access;
    out.currentUser = h.currentUser;
    if (h.currentUser) {
        // The file may have been read again since: find the same key in the live hive.
        std::shared_ptr<RegHive> live;
        LONG rc = CurrentUserHive(live);
        if (rc != ERROR_SUCCESS) {
            return rc;
        }
        // A different hive means the file was read again. The handle is moved to the key at the
        // same path in the new tree, and one deleted earlier or missing from the new file gives
        // ERROR_KEY_DELETED.
        if (live != h.hive) {
            std::string path = h.key->Path();
            h.key = h.key->Deleted() ? nullptr : RegHive::FindPath(live->Root(), path);
            h.hive = live;
            if (h.key == nullptr) {
                return ERROR_KEY_DELETED;
            }
        }
    }
    // A key removed through another handle stays readable in memory but is marked deleted.
    if (h.key->Deleted()) {
        return ERROR_KEY_DELETED;
    }
    out.hive = h.hive;
    out.key = h.key;
    return ERROR_SUCCESS;
}

// The address of the new KeyHandle serves as the HKEY, so it is unique for as long as the handle
// is open. Every caller holds gRegMutex, which guards gHandles.
HKEY NewHandle(const Target& t, REGSAM access, bool remoteRoot) {
    auto handle = std::make_unique<KeyHandle>();
    handle->hive = t.hive;
    handle->key = t.key;
    handle->currentUser = t.currentUser;
    handle->remoteRoot = remoteRoot;
    handle->access = access;
    HKEY key = reinterpret_cast<HKEY>(handle.get());
    gHandles.emplace(key, std::move(handle));
    return key;
}

// Splits a sub-key path; a leading "\" is refused as Windows refuses it.
bool WalkPath(RegKey* from, const char* subKey, RegKey*& found) {
    found = from;
    if (subKey == nullptr || *subKey == '\0') {
        return true;
    }
    if (*subKey == '\\') {
        found = nullptr;
        return false;
    }
    found = RegHive::FindPath(from, subKey);
    return true;
}

// Key "Software\X" in the current user's hive gives "HKEY_CURRENT_USER\Software\X"; its root gives
// just "HKEY_CURRENT_USER".
std::string FullPath(const Target& t, const RegKey* key) {
    std::string path = key->Path();
    return t.hive->RootName() + (path.empty() ? "" : "\\" + path);
}

// Access that lets a handle change its key: DELETE, WRITE_DAC and WRITE_OWNER
// (0x000D0000) beside the key's own rights.
constexpr REGSAM kWriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | 0x000D0000;

// A key that the tests have made unopenable for writing, as its permissions could.
bool OpenDenied(const Target& t, const RegKey* key, REGSAM access) {
    // Only requests that carry a write right are checked, so a read-only open passes this test on
    // any key.
    return (access & kWriteAccess) != 0 && IsKeyOpenDenied(FullPath(t, key));
}

// A name the current user's file cannot keep: a line break would end its line.
bool HoldsLineBreak(const char* name) {
    return name != nullptr && std::strpbrk(name, "\r\n") != nullptr;
}

// The levels `path` ("A\B\C") adds below `from` when made.
std::size_t DepthAfter(const RegKey* from, std::string_view path) {
    // The key's own depth is counted first, then one more for each part of the path. From
    // "Software" (depth 1), "A\B" gives 3. Parts that already exist are counted too.
    std::size_t depth = 0;
    for (const RegKey* k = from; k->Parent() != nullptr; k = k->Parent()) {
        ++depth;
    }
    bool inPart = false;
    for (char c : path) {
        depth += !inPart && c != '\\' ? 1 : 0;
        inPart = c != '\\';
    }
    return depth;
}

// A value's type and bytes into the caller's places, as RegQueryValueExA gives them.
LONG PutValue(const RegValue& value, LPDWORD type, LPBYTE data, LPDWORD size) {
    // With a buffer, *size is the room on entry and the value's length on return. A 10-byte value
    // with *size 4 sets *size to 10, copies nothing and gives ERROR_MORE_DATA. With no buffer,
    // only the length is reported.
    if (type != nullptr) {
        *type = value.type;
    }
    auto needed = static_cast<DWORD>(value.data.size());
    if (data != nullptr) {
        if (*size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, value.data.data(), needed);
    }
    if (size != nullptr) {
        *size = needed;
    }
    return ERROR_SUCCESS;
}

// Runs `f` on the key `hKey` stands for, under the registry lock, turning a
// malformed hive into ERROR_BADDB.
template <class F>
LONG WithKey(HKEY hKey, F&& f) {
    // This computer's HKEY_LOCAL_MACHINE and HKEY_USERS are loaded before the lock is taken,
    // following the rule that hive files are read first. They skip Resolve, keep KEY_ALL_ACCESS,
    // and stay unwritable because currentUser is false.
    try {
        Target t;
        if (IsLocalRoot(hKey)) {
            t.hive = LocalHive(hKey);
            t.key = t.hive->Root();
        }
        std::lock_guard lock(gRegMutex);
        if (!t.hive) {
            LONG rc = Resolve(hKey, t);
            if (rc != ERROR_SUCCESS) {
                return rc;
            }
        }
        // `f` runs with gRegMutex held, so it may use gUser and gHandles and call SaveCurrentUser.
        return f(t);
    } catch (const LabError& e) {
        return static_cast<LONG>(Complain(e.what(), ERROR_BADDB));
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

} // namespace

// The two locks are taken one after the other, never together. Open handles are kept, and each
// goes on using the hive it already holds.
void ResetRegistry() {
    {
        std::lock_guard lock(gRegMutex);
        gUser = CurrentUser{};
    }
    std::lock_guard hives(gHiveMutex);
    gHives.clear();
}

namespace test {

int OpenKeyCount() {
    std::lock_guard lock(gRegMutex);
    return static_cast<int>(gHandles.size());
}

// Counts only handles made for another machine by RegConnectRegistryA.
int OpenRemoteRootCount() {
    std::lock_guard lock(gRegMutex);
    int n = 0;
    for (const auto& entry : gHandles) {
        n += entry.second->remoteRoot ? 1 : 0;
    }
    return n;
}

} // namespace test

} // namespace lab

using namespace lab;

LONG WINAPI RegConnectRegistryA(LPCSTR lpMachineName, HKEY hKey, PHKEY phkResult) {
    // Only HKEY_LOCAL_MACHINE and HKEY_USERS can be connected.
    if (phkResult == nullptr || (hKey != HKEY_LOCAL_MACHINE && hKey != HKEY_USERS)) {
        return ERROR_INVALID_PARAMETER;
    }
    std::string name = lpMachineName != nullptr ? lpMachineName : "";
    // Leading separators are dropped, so "\\PC1" and "PC1" name the same machine.
    while (!name.empty() && (name[0] == '\\' || name[0] == '/')) {
        name.erase(0, 1);
    }
    try {
        // A null or empty name, or this computer's name, gives an ordinary handle to the local
        // hive that is not counted as remote.
        if (name.empty() || IsLocalComputer(name)) {
            return WithKey(hKey, [&](Target& t) -> LONG {
                *phkResult = NewHandle(t, KEY_ALL_ACCESS, false);
                return ERROR_SUCCESS;
            });
        }
        auto machine = LoadMachine(name);
        if (!machine || !machine->reachable || !machine->remoteRegistry) {
            return ERROR_BAD_NETPATH;
        }
        if (machine->needsCredentials && !HasConnection(machine->name)) {
            return ERROR_ACCESS_DENIED;
        }
        if (!WaitForAnswer(*machine)) {
            return ERROR_OPERATION_ABORTED;
        }
        // The remote hive is read before gRegMutex is taken, following the same rule as WithKey.
        Target t;
        t.hive = HiveFile(machine->folder + "/" + HiveFileName(hKey), RootName(hKey));
        t.key = t.hive->Root();
        std::lock_guard lock(gRegMutex);
        CountRemoteConnect();
        *phkResult = NewHandle(t, KEY_ALL_ACCESS, true);
        return ERROR_SUCCESS;
    } catch (const LabError& e) {
        return static_cast<LONG>(Complain(e.what(), ERROR_BADDB));
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

// The handle keeps samDesired as its access, and later writes through it are checked against that.
// A null or empty sub-key opens a new handle to the same key.
LONG WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
    if (phkResult == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    return WithKey(hKey, [&](Target& t) -> LONG {
        RegKey* key = nullptr;
        if (!WalkPath(t.key, lpSubKey, key)) {
            return ERROR_BAD_PATHNAME;
        }
        if (key == nullptr) {
            return ERROR_FILE_NOT_FOUND;
        }
        if (OpenDenied(t, key, samDesired)) {
            return ERROR_ACCESS_DENIED;
        }
        t.key = key;
        *phkResult = NewHandle(t, samDesired, false);
        return ERROR_SUCCESS;
    });
}

LONG WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired,
                            LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition) {
    // A name holding a line break is refused, because the current user's file could not store it.
    if (phkResult == nullptr || lpSubKey == nullptr || HoldsLineBreak(lpSubKey)) {
        return ERROR_INVALID_PARAMETER;
    }
    return WithKey(hKey, [&](Target& t) -> LONG {
        RegKey* key = nullptr;
        if (!WalkPath(t.key, lpSubKey, key)) {
            return ERROR_BAD_PATHNAME;
        }
        DWORD disposition = REG_OPENED_EXISTING_KEY;
        if (key == nullptr) {
            // New keys can be made only in the current user's hive and only through a handle with
            // KEY_CREATE_SUB_KEY. An existing key in any hive is simply opened.
            if (!t.currentUser || (t.access & KEY_CREATE_SUB_KEY) == 0) {
                return ERROR_ACCESS_DENIED;
            }
            // DepthAfter counts every part of the path, including parts that already exist.
            if (DepthAfter(t.key, lpSubKey) > kMaxKeyDepth) {
                return ERROR_INVALID_PARAMETER;
            }
            key = t.hive->CreatePath(t.key, lpSubKey);
            disposition = REG_CREATED_NEW_KEY;
            // Each creation is saved at once. If the save fails, SaveCurrentUser drops the hive,
            // so the new key does not outlive the error.
            if (LONG rc = SaveCurrentUser(); rc != ERROR_SUCCESS) {
                return rc;
            }
        } else if (OpenDenied(t, key, samDesired)) {
            return ERROR_ACCESS_DENIED;
        }
        if (lpdwDisposition != nullptr) {
            *lpdwDisposition = disposition;
        }
        t.key = key;
        *phkResult = NewHandle(t, samDesired, false);
        return ERROR_SUCCESS;
    });
}

LONG WINAPI RegCloseKey(HKEY hKey) {
    // Predefined roots have no entry in gHandles, so closing one succeeds and changes nothing.
    // Closing any other handle twice gives ERROR_INVALID_HANDLE the second time.
    if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_USERS ||
        hKey == HKEY_CLASSES_ROOT) {
        return ERROR_SUCCESS;
    }
    std::lock_guard lock(gRegMutex);
    return gHandles.erase(hKey) > 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                             LPDWORD lpcbData) {
    if (lpData != nullptr && lpcbData == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    return WithKey(hKey, [&](Target& t) -> LONG {
        // A null name stands for the key's default value, stored under "".
        const RegValue* value = t.key->FindValue(lpValueName != nullptr ? lpValueName : "");
        if (value == nullptr) {
            return ERROR_FILE_NOT_FOUND;
        }
        return PutValue(*value, lpType, lpData, lpcbData);
    });
}

LONG WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                           DWORD cbData) {
    // Null data with a length of 0 is allowed and stores an empty value.
    if ((lpData == nullptr && cbData != 0) || HoldsLineBreak(lpValueName)) {
        return ERROR_INVALID_PARAMETER;
    }
    return WithKey(hKey, [&](Target& t) -> LONG {
        // Only keys of the current user's hive, through a handle with KEY_SET_VALUE, can be
        // written, and each change is saved at once.
        if (!t.currentUser || (t.access & KEY_SET_VALUE) == 0) {
            return ERROR_ACCESS_DENIED;
        }
        t.key->SetValue(lpValueName != nullptr ? lpValueName : "", dwType,
                        std::string(reinterpret_cast<const char*>(lpData), cbData));
        return SaveCurrentUser();
    });
}

LONG WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    return WithKey(hKey, [&](Target& t) -> LONG {
        if (!t.currentUser || (t.access & KEY_SET_VALUE) == 0) {
            return ERROR_ACCESS_DENIED;
        }
        if (!t.key->DeleteValue(lpValueName != nullptr ? lpValueName : "")) {
            return ERROR_FILE_NOT_FOUND;
        }
        return SaveCurrentUser();
    });
}

LONG WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    if (lpSubKey == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    return WithKey(hKey, [&](Target& t) -> LONG {
        RegKey* key = nullptr;
        if (!WalkPath(t.key, lpSubKey, key)) {
            return ERROR_BAD_PATHNAME;
        }
        if (key == nullptr) {
            return ERROR_FILE_NOT_FOUND;
        }
        // The root key, a key that still has sub-keys, a protected key, and any key outside the
        // current user's hive are all refused. An empty sub-key names the handle's own key, which
        // can be deleted unless it is a root.
        if (!t.currentUser || key->Parent() == nullptr || !key->Children().empty() ||
            IsKeyProtected(FullPath(t, key))) {
            return ERROR_ACCESS_DENIED;
        }
        t.hive->Remove(key);
        return SaveCurrentUser();
    });
}

LONG WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR,
                          LPDWORD, FILETIME* lpftLastWriteTime) {
    if (lpName == nullptr || lpcchName == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    return WithKey(hKey, [&](Target& t) -> LONG {
        const auto& children = t.key->Children();
        if (dwIndex >= children.size()) {
            return ERROR_NO_MORE_ITEMS;
        }
        const std::string& name = children[dwIndex]->Name();
        // The count is in characters including the terminator. "Run" needs 4, and with room for 3
        // the call gives ERROR_MORE_DATA and leaves *lpcchName as it was. On success, it holds the
        // length without the terminator.
        if (*lpcchName < name.size() + 1) {
            return ERROR_MORE_DATA;
        }
        std::memcpy(lpName, name.c_str(), name.size() + 1);
        *lpcchName = static_cast<DWORD>(name.size());
        if (lpftLastWriteTime != nullptr) {
            *lpftLastWriteTime = FILETIME{0, 0};
        }
        return ERROR_SUCCESS;
    });
}

LONG WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                          LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (lpValueName == nullptr || lpcchValueName == nullptr ||
        (lpData != nullptr && lpcbData == nullptr)) {
        return ERROR_INVALID_PARAMETER;
    }
    return WithKey(hKey, [&](Target& t) -> LONG {
        const auto& values = t.key->Values();
        if (dwIndex >= values.size()) {
            return ERROR_NO_MORE_ITEMS;
        }
        const RegValue& v = values[dwIndex];
        // Same rule as for key names: the room must include the terminator, and on success the
        // count excludes it.
        if (*lpcchValueName < v.name.size() + 1) {
            return ERROR_MORE_DATA;
        }
        std::memcpy(lpValueName, v.name.c_str(), v.name.size() + 1);
        *lpcchValueName = static_cast<DWORD>(v.name.size());
        return PutValue(v, lpType, lpData, lpcbData);
    });
}

LONG WINAPI RegQueryInfoKeyA(HKEY hKey, LPSTR, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                             LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                             LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                             LPDWORD lpcbSecurityDescriptor, FILETIME* lpftLastWriteTime) {
    return WithKey(hKey, [&](Target& t) -> LONG {
        // The maxima are lengths without terminators. There are no class names, security
        // descriptors or write times here, so these are all reported as 0.
        DWORD maxSub = 0;
        for (const RegKey* child : t.key->Children()) {
            maxSub = std::max<DWORD>(maxSub, static_cast<DWORD>(child->Name().size()));
        }
        DWORD maxName = 0;
        DWORD maxData = 0;
        for (const RegValue& v : t.key->Values()) {
            maxName = std::max<DWORD>(maxName, static_cast<DWORD>(v.name.size()));
            maxData = std::max<DWORD>(maxData, static_cast<DWORD>(v.data.size()));
        }
        auto put = [](LPDWORD p, DWORD v) {
            if (p != nullptr) {
                *p = v;
            }
        };
        put(lpcchClass, 0);
        put(lpcSubKeys, static_cast<DWORD>(t.key->Children().size()));
        put(lpcbMaxSubKeyLen, maxSub);
        put(lpcbMaxClassLen, 0);
        put(lpcValues, static_cast<DWORD>(t.key->Values().size()));
        put(lpcbMaxValueNameLen, maxName);
        put(lpcbMaxValueLen, maxData);
        put(lpcbSecurityDescriptor, 0);
        if (lpftLastWriteTime != nullptr) {
            *lpftLastWriteTime = FILETIME{0, 0};
        }
        return ERROR_SUCCESS;
    });
}
