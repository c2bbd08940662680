/*
 * Reads a folder tree through FindFirstFileA and FindNextFileA into a map keyed by path relative
 * to the top folder, entering real folders but never reparse points. Files get their bytes and
 * last-write time; folders and links keep only their marks, so comparing them checks marks alone.
 * PrintTo lets gtest show an entry when a comparison fails.
 */
#include "WinTree.h"

#include <gtest/gtest.h>

namespace testsupport {

namespace {

std::string ReadBytes(const std::string& path) {
    // Others may hold the file for reading meanwhile; a failed open is reported and yields no
    // bytes.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot open " << path << ": " << GetLastError();
        return {};
    }
    std::string bytes;
    char buf[4096];
    DWORD read = 0;
    // Reads 4096-byte chunks until ReadFile fails or reports 0 bytes at the end of the file.
    while (ReadFile(file, buf, sizeof buf, &read, nullptr) && read > 0) {
        bytes.append(buf, read);
    }
    CloseHandle(file);
    return bytes;
}

void ReadInto(TWinTree& tree, const std::string& folder, const std::string& prefix) {
    WIN32_FIND_DATAA fd{};
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::string name = fd.cFileName;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = folder + "\\" + name;
        const std::string relative = prefix + name;
        TWinEntry entry;
        entry.Attributes = fd.dwFileAttributes;
        const bool folderEntry = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool link = (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (!folderEntry && !link) {
            // Joins the two 32-bit halves of the FILETIME into one 64-bit count, so equality
            // compares the whole time.
            entry.WriteTime = (static_cast<uint64_t>(fd.ftLastWriteTime.dwHighDateTime) << 32) |
                              fd.ftLastWriteTime.dwLowDateTime;
            entry.Bytes = ReadBytes(path);
        }
        // Keys use backslashes below the top, such as "Links\Work.url".
        tree[relative] = entry;
        if (folderEntry && !link) {
            ReadInto(tree, path, relative + "\\");
        }
    } while (FindNextFileA(search, &fd));
    FindClose(search);
}

} // namespace

void PrintTo(const TWinEntry& entry, std::ostream* os) {
    *os << "{attributes " << entry.Attributes << ", time " << entry.WriteTime << ", \""
        << entry.Bytes << "\"}";
}

TWinTree ReadWinTree(const std::string& folder) {
    TWinTree tree;
    std::string top = folder;
    // Trailing separators go, so joined paths get a single backslash: "C:\X\" reads as "C:\X".
    while (!top.empty() && (top.back() == '\\' || top.back() == '/')) {
        top.pop_back();
    }
    ReadInto(tree, top, "");
    return tree;
}

} // namespace testsupport
