#include "engine/FolderTreeDfx.h"

#include "support/LabBuilder.h"
#include "support/WinTree.h"

#include "platform/LabTest.h"
#include "platform/WinApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

using testsupport::LabBuilder;
using testsupport::ReadTree;
using testsupport::ReadWinTree;
using testsupport::TWinTree;

namespace {

using Tree = std::map<std::string, std::string>;

// One file or folder of a test tree; content nullptr makes a folder.
struct Entry {
    const char* path;
    const char* content;
    DWORD attributes = 0;
};

const char* const kFolder = nullptr;

// A link at `path` in a test tree, leading to `target` in a folder outside it.
struct LinkEntry {
    const char* path;
    const char* target;
};

class FolderTree : public ::testing::Test {
protected:
    void SetUp() override { handles_ = lab::test::OpenHandleCount(); }
    void TearDown() override { EXPECT_EQ(handles_, lab::test::OpenHandleCount()); }

    // The tree under C:\Tree of `machine`.
    void Build(const std::string& machine, const std::vector<Entry>& entries) {
        auto& m = lab.Machine(machine);
        m.Folder("C:\\Tree");
        for (const Entry& e : entries) {
            std::string path = std::string("C:\\Tree\\") + e.path;
            if (e.content == kFolder) {
                m.Folder(path);
            } else {
                m.File(path, e.content);
            }
            if (e.attributes != 0) {
                m.Attributes(path, e.attributes);
            }
        }
    }
    Tree Source(const std::string& machine) {
        return ReadTree(lab.Machine(machine).HostPath("C:\\Tree"));
    }
    std::string Dest() const { return lab.Scratch() + "/Dest"; }

    LabBuilder lab;
    int handles_ = 0;
};

const std::vector<Entry> kNested = {
    {"a.url", "A"},
    {"Sub", kFolder},
    {"Sub\\b.url", "B"},
    {"Sub\\Deeper", kFolder},
    {"Sub\\Deeper\\c.url", "C"},
    {"Empty", kFolder},
    {"ro.url", "R", FILE_ATTRIBUTE_READONLY},
    {"hidden.url", "H", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
};

} // namespace

TEST_F(FolderTree, DeletingTables) {
    std::string outside = lab.Scratch() + "/outside";
    testsupport::WriteFile(outside + "/precious.url", "keep");
    const std::vector<Entry> kTwoFolders = {
        {"A", kFolder}, {"A\\a2.url", "2"}, {"B", kFolder}, {"B\\b.url", "B"}, {"top.url", "T"}};
    const Tree kTwoFoldersTree = {{"A", "<folder>"},
                                  {"A/a2.url", "2"},
                                  {"B", "<folder>"},
                                  {"B/b.url", "B"},
                                  {"top.url", "T"}};
    struct Case {
        const char* name;
        std::vector<Entry> tree;
        bool abort;
        bool result;
        DWORD error; // the last error after a false result
        Tree left;   // what stays of the tree; {} when the tree itself is gone
        std::vector<LinkEntry> links = {};
        const char* share = "full";
    } cases[] = {
        {"nested, read-only and hidden", kNested, true, true, 0, {}},
        {"a file without a dot stays, with the folders above it",
         {{"a.url", "A"}, {"Sub", kFolder}, {"Sub\\README", "R"}, {"Sub\\b.url", "B"}},
         true,
         true,
         0,
         {{"Sub", "<folder>"}, {"Sub/README", "R"}}},
        {"an entry named with one space is skipped, so its folder cannot go",
         {{"Sub", kFolder}, {"Sub\\ ", "S"}, {"Sub\\b.url", "B"}},
         true,
         false,
         ERROR_DIR_NOT_EMPTY,
         {{"Sub", "<folder>"}, {"Sub/ ", "S"}}},
        {"links to a folder and a file, and a dangling one, are removed, never followed",
         {{"a.url", "A"}},
         true,
         true,
         0,
         {},
         {{"Jump", ""}, {"link.url", "precious.url"}, {"dangling.url", "gone.url"}}},
        {"abort: the first failure ends the walk",
         kTwoFolders,
         true,
         false,
         ERROR_DIR_NOT_EMPTY,
         {{"A", "<folder>"},
          {"A/bad\\x.url", "X"},
          {"B", "<folder>"},
          {"B/b.url", "B"},
          {"top.url", "T"}}},
        {"no abort: every item is tried, and the failure's code is kept",
         kTwoFolders,
         false,
         false,
         ERROR_DIR_NOT_EMPTY,
         {{"A", "<folder>"}, {"A/bad\\x.url", "X"}}},
        {"a read-only share, abort",
         kTwoFolders,
         true,
         false,
         ERROR_ACCESS_DENIED,
         kTwoFoldersTree,
         {},
         "read"},
        {"a read-only share, no abort",
         kTwoFolders,
         false,
         false,
         ERROR_ACCESS_DENIED,
         kTwoFoldersTree,
         {},
         "read"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string machine = "PC" + std::to_string(++n);
        Build(machine, c.tree);
        for (const LinkEntry& link : c.links) {
            lab.Machine(machine).Link(std::string("C:\\Tree\\") + link.path,
                                      outside + "/" + link.target);
        }
        if (c.left.count("A/bad\\x.url") > 0) {
            // A name holding a backslash is not listed (no Windows path reaches it), so its
            // folder never empties.
            lab.Machine(machine).RawFile("C:\\Tree\\A", "bad\\x.url", "X");
        }
        lab.Machine(machine).Share(c.share);
        lab.Write();
        std::string root = "\\\\" + machine + "\\C$\\Tree";
        SetLastError(0);
        EXPECT_EQ(c.result, DfxDeleteFolderTree(root, "*.*", c.abort));
        if (!c.result) {
            EXPECT_EQ(c.error, GetLastError());
        }
        EXPECT_EQ(c.left, Source(machine));
        EXPECT_EQ(c.left.empty(), !testsupport::Exists(lab.Machine(machine).HostPath("C:\\Tree")));
    }
    EXPECT_EQ((Tree{{"precious.url", "keep"}}), ReadTree(outside));
}

TEST_F(FolderTree, CopyingOnlyReadsItsSourceAndCarriesItsMarks) {
    std::string outside = lab.Scratch() + "/outside";
    testsupport::WriteFile(outside + "/elsewhere.url", "not ours");
    std::vector<Entry> tree = kNested;
    tree.push_back({"README", "no dot"});
    tree.push_back({" ", "one space"});
    tree.push_back({"Marked", kFolder, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN});
    tree.push_back({"Marked\\in.url", "I", FILE_ATTRIBUTE_ARCHIVE});
    Build("PC1", tree);
    lab.Machine("PC1")
        .Link("C:\\Tree\\Jump", outside)
        .Link("C:\\Tree\\link.url", outside + "/elsewhere.url")
        .Link("C:\\Tree\\dangling.url", outside + "/gone.url")
        .Share("read"); // a copy needs no right to change its source
    lab.Write();
    const TWinTree source = ReadWinTree("\\\\PC1\\C$\\Tree");
    ASSERT_TRUE(
        DfxCopyFolderTree("\\\\PC1\\C$\\Tree\\", "*.*", Dest() + "/Backup\\PC1", true, true));
    EXPECT_EQ((Tree{{"Empty", "<folder>"},
                    {"Marked", "<folder>"},
                    {"Marked/in.url", "I"},
                    {"Sub", "<folder>"},
                    {"Sub/Deeper", "<folder>"},
                    {"Sub/Deeper/c.url", "C"},
                    {"Sub/b.url", "B"},
                    {"a.url", "A"},
                    {"hidden.url", "H"},
                    {"ro.url", "R"}}),
              ReadTree(Dest() + "/Backup/PC1"));
    EXPECT_EQ((Tree{{"elsewhere.url", "not ours"}}), ReadTree(outside));
    EXPECT_EQ(source, ReadWinTree("\\\\PC1\\C$\\Tree"));
    // Every file and folder copied has the marks (and a file the time) of its source.
    for (const auto& [name, entry] : ReadWinTree(Dest() + "/Backup/PC1")) {
        EXPECT_EQ(source.at(name), entry) << name;
    }
}

TEST_F(FolderTree, CopyingFailures) {
    const std::vector<Entry> kTree = {{"A", kFolder},        {"A\\a.url", "new a"},
                                      {"A\\b.url", "new b"}, {"B", kFolder},
                                      {"B\\c.url", "new c"}, {"top.url", "new top"}};
    Build("PC1", kTree);
    Build("DENIED", kTree);
    // A folder whose path, on the share, is longer than Windows' ANSI calls take.
    const std::string kLong = "C:\\Tree\\B\\" + std::string(200, 'x') + "\\" + std::string(60, 'y');
    Build("LONG", kTree);
    lab.Machine("LONG").File(kLong + "\\far.url", "far");
    lab.Write();
    lab::test::DenyListing(lab.Machine("DENIED").HostPath("C:\\Tree\\B"));
    const Tree kAllNew = {{"A", "<folder>"},      {"A/a.url", "new a"}, {"A/b.url", "new b"},
                          {"A/only.url", "mine"}, {"B", "<folder>"},    {"B/c.url", "new c"},
                          {"top.url", "new top"}};
    Tree withoutB = kAllNew;
    withoutB.erase("B/c.url");
    Tree aborted = withoutB;
    aborted.erase("top.url");
    struct Case {
        const char* name;
        const char* machine;
        bool abort;
        bool replace;
        DWORD markOld; // the marks of the file already at the destination (A/a.url)
        bool result;
        DWORD error; // the last error after a false result
        Tree after;
    } cases[] = {
        {"replacing overwrites; files only at the destination stay", "PC1", true, true, 0, true, 0,
         kAllNew},
        {"a read-only, hidden file in the way loses its marks and is replaced", "PC1", true, true,
         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, true, 0, kAllNew},
        {"not replacing, no abort: the existing file fails, the rest is copied",
         "PC1",
         false,
         false,
         FILE_ATTRIBUTE_READONLY,
         false,
         ERROR_FILE_EXISTS,
         {{"A", "<folder>"},
          {"A/a.url", "old a"},
          {"A/b.url", "new b"},
          {"A/only.url", "mine"},
          {"B", "<folder>"},
          {"B/c.url", "new c"},
          {"top.url", "new top"}}},
        {"not replacing, abort: nothing after the failure is touched",
         "PC1",
         true,
         false,
         0,
         false,
         ERROR_FILE_EXISTS,
         {{"A", "<folder>"}, {"A/a.url", "old a"}, {"A/only.url", "mine"}}},
        {"a folder that cannot be listed fails; the rest is copied", "DENIED", false, true, 0,
         false, ERROR_ACCESS_DENIED, withoutB},
        {"a folder that cannot be listed, abort: nothing after it", "DENIED", true, true, 0, false,
         ERROR_ACCESS_DENIED, aborted},
        {"a folder out of reach of Windows' calls fails; the rest is copied", "LONG", false, true,
         0, false, ERROR_FILENAME_EXCED_RANGE,
         [&] {
             Tree t = kAllNew;
             t["B/" + std::string(200, 'x')] = "<folder>";
             t["B/" + std::string(200, 'x') + "/" + std::string(60, 'y')] = "<folder>";
             return t;
         }()},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dest = Dest() + "/case" + std::to_string(++n);
        testsupport::WriteFile(dest + "/A/a.url", "old a");
        testsupport::WriteFile(dest + "/A/only.url", "mine");
        if (c.markOld != 0) {
            ASSERT_TRUE(SetFileAttributesA((dest + "/A/a.url").c_str(), c.markOld));
        }
        SetLastError(0);
        EXPECT_EQ(c.result, DfxCopyFolderTree("\\\\" + std::string(c.machine) + "\\C$\\Tree", "*.*",
                                              dest, c.abort, c.replace));
        if (!c.result) {
            EXPECT_EQ(c.error, GetLastError());
        }
        EXPECT_EQ(c.after, ReadTree(dest));
        if (c.result && c.markOld != 0) {
            EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL),
                      GetFileAttributesA((dest + "/A/a.url").c_str()))
                << "the copy has the marks of its source";
        }
    }
}

TEST_F(FolderTree, LinksAtTheTopOrAtTheDestinationAreNeverFollowed) {
    std::string outside = lab.Scratch() + "/outside";
    testsupport::WriteFile(outside + "/a.url", "keep a");
    testsupport::WriteFile(outside + "/Sub/b.url", "keep b");
    Build("PC1",
          {{"a.url", "new a"}, {"Sub", kFolder}, {"Sub\\b.url", "new b"}, {"c.url", "new c"}});
    lab.Machine("PC1").Link("C:\\Jump", outside);
    lab.Write();
    const Tree kOutside = ReadTree(outside);
    const std::string kTree = "\\\\PC1\\C$\\Tree";
    struct Case {
        const char* name;
        TFolderTreeMode mode;
        std::string source;
        std::vector<LinkEntry> destLinks; // in the destination "To"; "" for "To" itself
        Tree after; // the files and folders under the destination's parent; links stay links
    } cases[] = {
        {"deleting a top folder that is a link",
         TFolderTreeMode::ftmDelete,
         "\\\\PC1\\C$\\Jump",
         {},
         {}},
        {"deleting it named with a trailing backslash",
         TFolderTreeMode::ftmDelete,
         "\\\\PC1\\C$\\Jump\\",
         {},
         {}},
        {"copying from a top folder that is a link: no destination is made",
         TFolderTreeMode::ftmCopy,
         "\\\\PC1\\C$\\Jump\\",
         {},
         {}},
        {"copying into a destination that is a link",
         TFolderTreeMode::ftmCopy,
         kTree,
         {{"", ""}},
         {}},
        {"a destination subfolder that is a link: that item fails, the rest is copied",
         TFolderTreeMode::ftmCopy,
         kTree,
         {{"Sub", "Sub"}},
         {{"To", "<folder>"}, {"To/a.url", "new a"}, {"To/c.url", "new c"}}},
        {"a destination file that is a link, or a dangling one: never written through",
         TFolderTreeMode::ftmCopy,
         kTree,
         {{"a.url", "a.url"}, {"c.url", "gone.url"}},
         {{"To", "<folder>"}, {"To/Sub", "<folder>"}, {"To/Sub/b.url", "new b"}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string parent = Dest() + "/case" + std::to_string(++n);
        std::string dest = parent + "/To";
        std::vector<std::string> links;
        for (const LinkEntry& link : c.destLinks) {
            links.push_back(*link.path == '\0' ? dest : dest + "/" + link.path);
            testsupport::MakeFolders(std::filesystem::path(links.back()).parent_path().string());
            std::filesystem::create_symlink(outside + "/" + link.target, links.back());
        }
        SetLastError(0);
        EXPECT_FALSE(c.mode == TFolderTreeMode::ftmDelete
                         ? DfxDeleteFolderTree(c.source, "*.*", false)
                         : DfxCopyFolderTree(c.source, "*.*", dest, false, true));
        EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
        Tree after = ReadTree(parent);
        std::erase_if(after, [](const auto& entry) { return entry.second == "<link>"; });
        EXPECT_EQ(c.after, after);
        for (const std::string& link : links) {
            EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
        }
        EXPECT_EQ(kOutside, ReadTree(outside));
    }
    EXPECT_TRUE(testsupport::Exists(lab.Machine("PC1").HostPath("C:\\Jump")));
}

TEST_F(FolderTree, AStopRequestEndsTheWalkBeforeTheNextItem) {
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        names.push_back("f" + std::to_string(100 + i) + ".url");
    }
    std::vector<Entry> tree;
    for (const std::string& name : names) {
        tree.push_back({name.c_str(), "x"});
    }
    Build("PC1", tree);
    lab.Machine("PC1").FileDelay(10);
    lab.Write();
    Tree before = Source("PC1");

    TDfxStopRequest stop;
    stop.Request();
    EXPECT_FALSE(DfxDeleteFolderTree("\\\\PC1\\C$\\Tree", "*.*", true, {&stop}));
    EXPECT_EQ(static_cast<DWORD>(ERROR_CANCELLED), GetLastError());
    EXPECT_EQ(before, Source("PC1"));
    // Seen before anything: not even the destination is made.
    EXPECT_FALSE(DfxCopyFolderTree("\\\\PC1\\C$\\Tree", "*.*", Dest(), true, true, {&stop}));
    EXPECT_EQ(static_cast<DWORD>(ERROR_CANCELLED), GetLastError());
    EXPECT_FALSE(testsupport::Exists(Dest()));

    stop.Reset();
    std::thread stopper([&] {
        while (!testsupport::Exists(Dest() + "/f102.url")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        stop.Request();
    });
    EXPECT_FALSE(DfxCopyFolderTree("\\\\PC1\\C$\\Tree", "*.*", Dest(), true, true, {&stop}));
    EXPECT_EQ(static_cast<DWORD>(ERROR_CANCELLED), GetLastError());
    stopper.join();
    std::size_t copied = ReadTree(Dest()).size();
    EXPECT_GE(copied, 3u);
    EXPECT_LT(copied, 20u);
}
