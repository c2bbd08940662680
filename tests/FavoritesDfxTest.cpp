#include "engine/FavoritesDfx.h"

#include "engine/FolderGuardDfx.h"
#include "engine/ShellFolderDfx.h"
#include "support/EveryActionFails.h"
#include "support/LabBuilder.h"
#include "support/WinTree.h"

#include "platform/LabTest.h"
#include "platform/WinApi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

using testsupport::LabBuilder;
using testsupport::ReadTree;
using testsupport::ReadWinTree;
using testsupport::TWinTree;

namespace {

using Tree = std::map<std::string, std::string>;

const std::string kJoe = "S-1-5-21-1844237615-1256008271-3217446829-1107";
const std::string kShellFolders =
    kJoe + "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const std::string kFavorites = "C:\\Documents and Settings\\joe\\Favorites";

class Favorites : public ::testing::Test {
protected:
    void SetUp() override {
        lab.Local("ADMINPC", "NORTHWIND");
        lab.BrowseDomain("Microsoft Windows Network", "NORTHWIND");
        Joe("ADMINPC");
        Joe("PC1");
    }
    // A machine with joe logged on and a small Favorites tree.
    testsupport::LabMachine& Joe(const std::string& name) {
        return lab.Machine(name)
            .User("NORTHWIND\\joe", kJoe)
            .LoggedOn("NORTHWIND\\joe")
            .File(kFavorites + "\\Links\\Portal.url", "portal")
            .File(kFavorites + "\\Links\\Deep\\Wiki.url", "wiki")
            .File(kFavorites + "\\News.url", "news")
            .File(kFavorites + "\\Bank.url", "bank")
            .Attributes(kFavorites + "\\Bank.url", FILE_ATTRIBUTE_READONLY)
            .File(kFavorites + "\\Pay.url", "pay")
            .Attributes(kFavorites + "\\Pay.url", FILE_ATTRIBUTE_HIDDEN);
    }
    // The marks Windows gives a customised Favorites folder, on top of Joe's.
    void Customised(const std::string& name) {
        lab.Machine(name)
            .File(kFavorites + "\\desktop.ini", "[.ShellClassInfo]")
            .Attributes(kFavorites + "\\desktop.ini", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)
            .Attributes(kFavorites, FILE_ATTRIBUTE_READONLY)
            .Attributes(kFavorites + "\\Links", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    }
    Tree FavoritesOf(const std::string& machine) {
        return ReadTree(lab.Machine(machine).HostPath(kFavorites));
    }
    std::string Backups() const { return lab.Scratch() + "/Backups"; }

    LabBuilder lab;
};

const Tree kJoesTree = {
    {"Bank.url", "bank"},
    {"Links", "<folder>"},
    {"Links/Deep", "<folder>"},
    {"Links/Deep/Wiki.url", "wiki"},
    {"Links/Portal.url", "portal"},
    {"News.url", "news"},
    {"Pay.url", "pay"},
};

} // namespace

TEST_F(Favorites, BackUpClearAndRestoreGiveBackTheSameTree) {
    Customised("PC1");
    lab.Write();
    const std::string share = "\\\\PC1\\C$\\Documents and Settings\\joe\\Favorites";
    const TWinTree original = ReadWinTree(share);
    const DWORD folderMarks = GetFileAttributesA(share.c_str());
    std::string local = Backups() + "\\PC1";
    ASSERT_TRUE(DfxBackupUserShellFolder("\\\\PC1", local, DFX_FAVORITES_FOLDER, true, true));
    EXPECT_EQ(original, ReadWinTree(share)) << "a backup only reads";
    EXPECT_EQ(original, ReadWinTree(local));

    ASSERT_TRUE(DfxClearUserShellFolder("PC1", "", DFX_FAVORITES_FOLDER));
    EXPECT_FALSE(testsupport::Exists(lab.Machine("PC1").HostPath(kFavorites)))
        << "a complete clear removes the folder";

    ASSERT_TRUE(DfxRestoreUserShellFolder("PC1", local, DFX_FAVORITES_FOLDER, "", true, true));
    EXPECT_EQ(original, ReadWinTree(share));
    EXPECT_EQ(folderMarks, GetFileAttributesA(share.c_str()));
    // This computer, by an empty name: its own drive paths.
    ASSERT_TRUE(
        DfxBackupUserShellFolder("", Backups() + "\\Local", DFX_FAVORITES_FOLDER, true, true));
    EXPECT_EQ(kJoesTree, ReadTree(Backups() + "/Local"));
    EXPECT_EQ(0, lab::test::OpenKeyCount());
}

TEST_F(Favorites, NothingIsTouchedWhenTheFolderCannotBeResolved) {
    lab.Machine("NOBODY").User("NORTHWIND\\joe", kJoe, false).LoggedOn("NORTHWIND\\joe");
    Joe("ROAM").Favorites(kJoe, "\\\\FILES\\Home$\\joe\\Favorites");
    Joe("RELATIVE").Favorites(kJoe, "Favorites");
    // A shell folder that is a link to another user's Favorites.
    Joe("LINKED")
        .Favorites(kJoe, "C:\\Linked")
        .Link("C:\\Linked", lab.Machine("PC1").HostPath(kFavorites));
    lab.Write();
    std::string source = Backups() + "/Source";
    testsupport::WriteFile(source + "/New.url", "new");
    struct Case {
        const char* machine;
        DWORD error;
    } cases[] = {
        {"NOBODY", ERROR_NOT_LOGGED_ON},
        {"ROAM", ERROR_BAD_PATHNAME},
        {"RELATIVE", ERROR_BAD_PATHNAME},
        {"PC1\\C$\\WINDOWS", ERROR_INVALID_NAME},
        {"..", ERROR_INVALID_NAME},
        {"\\\\.", ERROR_INVALID_NAME},
        {"PC1/..", ERROR_INVALID_NAME},
        {"PC1:", ERROR_INVALID_NAME},
        {"PC*", ERROR_INVALID_NAME},
        {"PC1\t", ERROR_INVALID_NAME},
        {"\"PC1\"", ERROR_INVALID_NAME},
        // Windows drops a final dot or space from a path: PC1. reaches PC1, ... its parent.
        {"PC1.", ERROR_INVALID_NAME},
        {"\\\\PC1 ", ERROR_INVALID_NAME},
        {"...", ERROR_INVALID_NAME},
        {"LINKED", ERROR_ACCESS_DENIED},
    };
    Tree before = ReadTree(lab.Root());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        testsupport::ExpectEveryActionFails(c.machine, Backups() + "\\" + c.machine, source,
                                            c.error);
    }
    EXPECT_EQ(before, ReadTree(lab.Root()));
    EXPECT_EQ((Tree{{"Source", "<folder>"}, {"Source/New.url", "new"}}), ReadTree(Backups()));
}

TEST_F(Favorites, AStopRequestIsSeenBeforeAnythingIsRead) {
    lab.Machine("NOBODY").User("NORTHWIND\\joe", kJoe, false).LoggedOn("NORTHWIND\\joe");
    lab.Write();
    std::string source = Backups() + "/Source";
    testsupport::WriteFile(source + "/New.url", "new");
    Tree before = ReadTree(lab.Root());
    TDfxStopRequest stop;
    stop.Request();
    // NOBODY would fail with ERROR_NOT_LOGGED_ON if its folder were resolved first.
    for (const char* machine : {"PC1", "NOBODY"}) {
        SCOPED_TRACE(machine);
        testsupport::ExpectEveryActionFails(machine, Backups() + "\\" + machine, source,
                                            ERROR_CANCELLED, {&stop});
    }
    EXPECT_EQ(before, ReadTree(lab.Root()));
    EXPECT_EQ((Tree{{"Source", "<folder>"}, {"Source/New.url", "new"}}), ReadTree(Backups()));
}

TEST_F(Favorites, ASubfolderThatIsALinkLeadsNowhere) {
    std::string outside = Backups() + "/Outside";
    testsupport::WriteFile(outside + "/Keep.url", "keep");
    lab.Machine("PC1").Link(kFavorites + "\\Jump", outside);
    lab.Write();
    std::string source = Backups() + "/Source";
    testsupport::WriteFile(source + "/New.url", "new");
    struct Case {
        const char* name;
        std::function<bool()> call;
    } cases[] = {
        {"restoring into it",
         [&] {
             return DfxRestoreUserShellFolder("PC1", source, DFX_FAVORITES_FOLDER, "Jump", false,
                                              true);
         }},
        {"restoring into a folder below it",
         [&] {
             return DfxRestoreUserShellFolder("PC1", source, DFX_FAVORITES_FOLDER, "Jump\\Deeper",
                                              false, true);
         }},
        {"clearing it",
         [] { return DfxClearUserShellFolder("PC1", "Jump", DFX_FAVORITES_FOLDER); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
        EXPECT_EQ((Tree{{"Keep.url", "keep"}}), ReadTree(outside));
    }
}

TEST_F(Favorites, RestoringFromAFolderThatIsNotThereFails) {
    Joe("EMPTY")
        .RemoveValue(HKEY_USERS, kShellFolders, "Favorites")
        .Favorites(kJoe, "C:\\Documents and Settings\\joe\\Not Yet");
    lab.Write();
    for (const std::string& source : {Backups() + "\\Missing", std::string()}) {
        SetLastError(0);
        EXPECT_FALSE(
            DfxRestoreUserShellFolder("EMPTY", source, DFX_FAVORITES_FOLDER, "", true, true));
        EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
    }
    EXPECT_FALSE(testsupport::Exists(
        lab.Machine("EMPTY").HostPath("C:\\Documents and Settings\\joe\\Not Yet")));
}

TEST_F(Favorites, ClearingAndRestoringParts) {
    lab.Machine("PC1").File(kFavorites + "\\Links\\LINKS-README", "no dot");
    lab.Write();
    ASSERT_TRUE(DfxClearUserShellFolder("PC1", "C:\\Anything\\Links\\", DFX_FAVORITES_FOLDER));
    Tree left = kJoesTree;
    left.erase("Links/Portal.url");
    left.erase("Links/Deep/Wiki.url");
    left.erase("Links/Deep");
    left["Links/LINKS-README"] = "no dot"; // kept, and its folder with it
    EXPECT_EQ(left, FavoritesOf("PC1"));
    EXPECT_FALSE(DfxClearUserShellFolder("PC1", "..", DFX_FAVORITES_FOLDER));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_NAME), GetLastError());

    // Two backslashes at the end still name Links, never the whole folder.
    ASSERT_TRUE(DfxClearUserShellFolder("PC1", "Links\\\\", DFX_FAVORITES_FOLDER));
    EXPECT_EQ(left, FavoritesOf("PC1"));

    // A read-only favorite in the way is replaced; the new one has the marks of its source.
    std::string source = Backups() + "/Standard";
    testsupport::WriteFile(source + "/Bank.url", "new bank");
    testsupport::WriteFile(source + "/Extra.url", "extra");
    EXPECT_TRUE(DfxRestoreUserShellFolder("PC1", source, DFX_FAVORITES_FOLDER, "", false, true));
    EXPECT_EQ("new bank", FavoritesOf("PC1")["Bank.url"]);
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL),
              GetFileAttributesA(("\\\\PC1\\C$" + kFavorites.substr(2) + "\\Bank.url").c_str()));
    EXPECT_EQ("extra", FavoritesOf("PC1")["Extra.url"]);
    ASSERT_TRUE(
        DfxRestoreUserShellFolder("PC1", source, DFX_FAVORITES_FOLDER, "Company", true, true));
    EXPECT_EQ("extra", FavoritesOf("PC1")["Company/Extra.url"]);
    for (const char* sub : {"..\\..", "Company\\..\\..", "C:\\WINDOWS", "\\WINDOWS", "Links."}) {
        SCOPED_TRACE(sub);
        EXPECT_FALSE(
            DfxRestoreUserShellFolder("PC1", source, DFX_FAVORITES_FOLDER, sub, true, true));
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_NAME), GetLastError());
    }
}

TEST_F(Favorites, BackingUpFromAReadOnlyShareLeavesItAsItIs) {
    Joe("KIOSK").Share("read");
    Customised("KIOSK");
    lab.Write();
    const TWinTree drive = ReadWinTree("\\\\KIOSK\\C$");
    ASSERT_TRUE(DfxBackupUserShellFolder("KIOSK", Backups() + "\\KIOSK", DFX_FAVORITES_FOLDER,
                                         false, true));
    EXPECT_EQ(kJoesTree, [&] {
        Tree copied = ReadTree(Backups() + "/KIOSK");
        copied.erase("desktop.ini");
        return copied;
    }());
    EXPECT_EQ(drive, ReadWinTree("\\\\KIOSK\\C$"));
}

TEST_F(Favorites, AFolderThatCannotBeListedFailsTheBackup) {
    lab.Write();
    lab::test::DenyListing(lab.Machine("PC1").HostPath(kFavorites + "\\Links"));
    SetLastError(0);
    EXPECT_FALSE(
        DfxBackupUserShellFolder("PC1", Backups() + "\\PC1", DFX_FAVORITES_FOLDER, false, true));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    EXPECT_EQ(
        (Tree{
            {"Bank.url", "bank"}, {"Links", "<folder>"}, {"News.url", "news"}, {"Pay.url", "pay"}}),
        ReadTree(Backups() + "/PC1"));
}

namespace {

const std::string kMary = "S-1-5-21-1844237615-1256008271-3217446829-1108";

} // namespace

// The Favorites value lives in the user's own hive, which the user may write:
// whatever it names, an action works only on the user's own folders.
TEST_F(Favorites, AFolderOutsideTheUsersOwnFoldersIsRefusedByEveryAction) {
    struct Case {
        const char* name;
        const char* favorites;
        const char* profile = nullptr; // joe's ProfileImagePath, when not the usual one
    } cases[] = {
        {"ROOT", "C:\\"},
        {"DRIVE", "C:"},
        {"OTHERDRIVE", "D:\\"},
        {"CLIMB", "C:\\Documents and Settings\\joe\\..\\..\\.."},
        {"CLIMBVAR", "%USERPROFILE%\\..\\.."},
        {"PROFILE", "%USERPROFILE%"},
        {"ROOTPROFILE", "%USERPROFILE%\\WINDOWS", "%SystemDrive%\\"},
        {"WINDOWS", "C:\\WINDOWS"},
        {"WINDOWSCHILD", "C:\\WINDOWS\\system32"},
        {"SLASHES", "C:/Documents and Settings/joe/Favorites/../../../WINDOWS"},
        {"SLASHCHILD", "C:/WINDOWS/Favorites"},
        {"PROFILES", "C:\\Documents and Settings"},
        {"MARY", "C:\\Documents and Settings\\mary"},
        {"MARYFAV", "C:\\Documents and Settings\\mary\\Favorites"},
        {"SHORTNAME", "C:\\DOCUME~1\\mary\\Favorites"},
        {"TRAILINGDOT", "C:\\WINDOWS.\\Favorites"},
        {"STREAM", "C:\\Documents and Settings\\joe\\Favorites:hidden"},
    };
    for (const Case& c : cases) {
        auto& m = Joe(c.name)
                      .User("NORTHWIND\\mary", kMary, false)
                      .File("C:\\Documents and Settings\\mary\\Favorites\\Hers.url", "hers")
                      .File("C:\\boot.ini", "[boot loader]")
                      .File("C:\\WINDOWS\\system32\\kernel32.dll", "MZ")
                      .Attributes("C:\\WINDOWS\\system32\\kernel32.dll",
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY)
                      .Folder("D:\\Data")
                      .Favorites(kJoe, c.favorites, REG_EXPAND_SZ);
        if (c.profile != nullptr) {
            m.Text(HKEY_LOCAL_MACHINE,
                   "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\" + kJoe,
                   "ProfileImagePath", c.profile, REG_EXPAND_SZ);
        }
    }
    lab.Write();
    std::string source = Backups() + "/Source";
    testsupport::WriteFile(source + "/System32/evil.dll", "evil");
    const Tree labBefore = ReadTree(lab.Root());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.favorites);
        const std::string machine = c.name;
        const TWinTree drive = ReadWinTree("\\\\" + machine + "\\C$");
        const std::string local = Backups() + "\\" + machine;
        struct Action {
            const char* name;
            std::function<bool()> run;
        } actions[] = {
            {"backup",
             [&] {
                 return DfxBackupUserShellFolder(machine, local, DFX_FAVORITES_FOLDER, false, true);
             }},
            {"restore",
             [&] {
                 return DfxRestoreUserShellFolder(machine, local, DFX_FAVORITES_FOLDER, "", false,
                                                  true);
             }},
            {"copy",
             [&] {
                 return DfxRestoreUserShellFolder(machine, source, DFX_FAVORITES_FOLDER, "", false,
                                                  true);
             }},
            {"clear", [&] { return DfxClearUserShellFolder(machine, "", DFX_FAVORITES_FOLDER); }},
        };
        testsupport::MakeFolders(Backups() + "/" + machine); // so that Restore has a source
        for (const Action& a : actions) {
            SCOPED_TRACE(a.name);
            SetLastError(0);
            EXPECT_FALSE(a.run());
            EXPECT_EQ(DFX_ERROR_FOLDER_OUTSIDE_USER, GetLastError());
        }
        EXPECT_EQ(drive, ReadWinTree("\\\\" + machine + "\\C$"));
        EXPECT_EQ(Tree{}, ReadTree(Backups() + "/" + machine)) << "the backup copied nothing";
    }
    EXPECT_EQ(labBefore, ReadTree(lab.Root()));
}

TEST_F(Favorites, TheUsersOwnFoldersPass) {
    struct Case {
        const char* name;
        const char* favorites;
    } cases[] = {
        {"XP", "C:\\Documents and Settings\\joe\\Favorites"},
        {"VARIABLE", "%USERPROFILE%\\Favorites"},
        {"SLASHES", "C:/Documents and Settings//joe/Favorites/"},
        {"REDIRECTED", "D:\\Data\\joe\\Favorites"},
    };
    for (const Case& c : cases) {
        Joe(c.name)
            .Favorites(kJoe, c.favorites, REG_EXPAND_SZ)
            .File("D:\\Data\\joe\\Favorites\\D.url", "d");
    }
    lab.Machine("NT4")
        .Nt4()
        .User("NORTHWIND\\joe", kJoe)
        .LoggedOn("NORTHWIND\\joe")
        .File("C:\\WINNT\\Profiles\\joe\\Favorites\\Old.url", "old");
    lab.Write();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string local = Backups() + "\\" + c.name;
        EXPECT_TRUE(DfxBackupUserShellFolder(c.name, local, DFX_FAVORITES_FOLDER, true, true));
        EXPECT_TRUE(DfxClearUserShellFolder(c.name, "", DFX_FAVORITES_FOLDER));
        EXPECT_TRUE(DfxRestoreUserShellFolder(c.name, local, DFX_FAVORITES_FOLDER, "", true, true));
    }
    EXPECT_EQ(kJoesTree, ReadTree(Backups() + "/XP"));
    EXPECT_EQ((Tree{{"D.url", "d"}}), ReadTree(Backups() + "/REDIRECTED"));
    ASSERT_TRUE(
        DfxBackupUserShellFolder("NT4", Backups() + "\\NT4", DFX_FAVORITES_FOLDER, true, true));
    EXPECT_EQ((Tree{{"Old.url", "old"}}), ReadTree(Backups() + "/NT4"));
}

// A plan takes the decisions of a real run on the same machine and changes
// nothing: what it counts is what the real run then does.
TEST_F(Favorites, APlanCountsWhatTheRunThenDoes) {
    std::string outside = lab.Scratch() + "/outside";
    testsupport::WriteFile(outside + "/keep.url", "keep");
    lab.Machine("PC1")
        .File(kFavorites + "\\Links\\LINKS-README", "no dot")
        .Link(kFavorites + "\\Jump", outside)
        .Folder(kFavorites + "\\Empty");
    lab.Machine("NOBODY").User("NORTHWIND\\joe", kJoe, false).LoggedOn("NORTHWIND\\joe");
    lab.Write();
    const std::string source = Backups() + "/Standard";
    testsupport::WriteFile(source + "/News.url", "new news"); // replaces one
    testsupport::WriteFile(source + "/Extra/Deep/x.url", "x");
    // A link in the way at the destination: that item is refused.
    std::filesystem::create_symlink(outside, lab.Machine("PC1").HostPath(kFavorites + "\\Extra"));
    const std::string local = Backups() + "\\PC1";
    using Run = std::function<bool(const TDfxWalkOptions&)>;
    struct Case {
        const char* name;
        const char* machine;
        Run run;
    } cases[] = {
        {"backup", "PC1",
         [&](const TDfxWalkOptions& o) {
             return DfxBackupUserShellFolder("PC1", local, DFX_FAVORITES_FOLDER, false, true, o);
         }},
        {"backup again, over the first", "PC1",
         [&](const TDfxWalkOptions& o) {
             return DfxBackupUserShellFolder("PC1", local, DFX_FAVORITES_FOLDER, false, true, o);
         }},
        {"copy", "PC1",
         [&](const TDfxWalkOptions& o) {
             return DfxRestoreUserShellFolder("PC1", source, DFX_FAVORITES_FOLDER, "", false, true,
                                              o);
         }},
        {"clear", "PC1",
         [&](const TDfxWalkOptions& o) {
             return DfxClearUserShellFolder("PC1", "", DFX_FAVORITES_FOLDER, o);
         }},
        {"restore", "PC1",
         [&](const TDfxWalkOptions& o) {
             return DfxRestoreUserShellFolder("PC1", local, DFX_FAVORITES_FOLDER, "", false, true,
                                              o);
         }},
        {"nobody logged on", "NOBODY",
         [&](const TDfxWalkOptions& o) {
             return DfxBackupUserShellFolder("NOBODY", Backups() + "\\NOBODY", DFX_FAVORITES_FOLDER,
                                             false, true, o);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TWinTree drive = ReadWinTree("\\\\" + std::string(c.machine) + "\\C$");
        const Tree backups = ReadTree(Backups());
        TDfxWalkStats planned;
        SetLastError(0);
        const bool planOk = c.run({nullptr, true, &planned});
        const DWORD planCode = planOk ? 0 : GetLastError();
        EXPECT_EQ(drive, ReadWinTree("\\\\" + std::string(c.machine) + "\\C$"));
        EXPECT_EQ(backups, ReadTree(Backups()));
        TDfxWalkStats done;
        SetLastError(0);
        EXPECT_EQ(planOk, c.run({nullptr, false, &done}));
        EXPECT_EQ(planCode, planOk ? 0 : GetLastError());
        EXPECT_EQ(planned, done);
        if (std::string(c.name) == "backup") {
            EXPECT_EQ(5u, planned.Files); // the five favorites with a dot in their names
            EXPECT_EQ(21u, planned.Bytes);
            EXPECT_EQ(2u, planned.Links); // Jump and Extra, never entered
        }
    }
    EXPECT_EQ((Tree{{"keep.url", "keep"}}), ReadTree(outside));
}
