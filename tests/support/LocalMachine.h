// This computer as the machine of the end-to-end tests on the real Win32 calls
// (Windows, or Wine). Its registry values and files are changed through the
// real calls, and every change is put back when the object goes away: values
// get their old data (or go again), and folders the test made go with all
// they hold. Nothing that was there before is ever removed.
#pragma once

#include "WinTree.h"

#include "platform/WinApi.h"

#include <string>
#include <vector>

namespace testsupport {

// The same tree with `marks` taken off its folders.
TWinTree WithoutFolderMarks(TWinTree tree, DWORD marks);
// The marks among read-only, hidden and system that a folder in `parent` does
// not keep (Wine keeps no read-only mark on folders).
DWORD FolderMarksDropped(const std::string& parent);

// One entry of a tree to make: a folder when `content` is nullptr.
struct TreeEntry {
    std::string path;
    const char* content;
    DWORD attributes = 0;
};

class LocalMachine {
public:
    LocalMachine();
    ~LocalMachine();
    LocalMachine(const LocalMachine&) = delete;
    LocalMachine& operator=(const LocalMachine&) = delete;

    // This computer's name and the running user's, as Windows gives them.
    const std::string& Name() const { return FName; }
    const std::string& UserName() const { return FUserName; }

    // Sets a string value of an existing key, or removes the value; false when
    // the key cannot be opened for writing.
    bool SetString(HKEY root, const std::string& key, const std::string& name,
                   const std::string& value);
    bool RemoveValue(HKEY root, const std::string& key, const std::string& name);

    // Makes a folder that must not exist yet; it goes, with all it holds, at the end.
    bool OwnFolder(const std::string& path);
    // Makes the entries below `root` (files first, then the marks, folders' last).
    void Build(const std::string& root, const std::vector<TreeEntry>& entries);

private:
    struct SavedValue {
        HKEY Root;
        std::string Key;
        std::string Name;
        bool Existed;
        DWORD Type;
        std::vector<BYTE> Data;
    };
    bool Save(HKEY root, const std::string& key, const std::string& name);

    std::string FName;
    std::string FUserName;
    std::vector<SavedValue> FSaved;
    std::vector<std::string> FOwnFolders;
};

// Writes a whole file through CreateFileA; false on failure.
bool WriteWin32File(const std::string& path, const std::string& bytes);
// Removes a tree this test made, marks first; links are removed, never entered.
void RemoveWin32Tree(const std::string& path);
// This computer's folder for temporary files, without its trailing backslash.
std::string Win32TempFolder();

} // namespace testsupport
