// The four actions end to end on the real Win32 calls, with this computer as
// the machine: its Winlogon values name the running user, whose Favorites
// value points at a tree the test makes inside the user's profile. Everything
// changed is put back afterwards (testsupport::LocalMachine).
#include "engine/FavoritesDfx.h"
#include "engine/FolderGuardDfx.h"
#include "engine/LogonDfx.h"
#include "engine/ProfileDfx.h"
#include "engine/RegistryDfx.h"
#include "engine/ShellFolderDfx.h"
#include "support/ChildProcess.h"
#include "support/EveryActionFails.h"
#include "support/LocalMachine.h"

#include "platform/WinApi.h"
#include "support/ModuleDfx.h"
#include "support/StrUtilsDfx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::ReadWinTree;
using testsupport::TreeEntry;
using testsupport::TWinTree;
using testsupport::WithoutFolderMarks;

namespace {

const char* const kWinlogon = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
const char* const kShellFolders =
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char* const kFolder = nullptr;

// Long, yet short enough for every path the tests make of it on Windows (260).
const std::string kLongName = std::string(150, 'L') + ".url";

const std::vector<TreeEntry> kFavoritesTree = {
    {"Links", kFolder, FILE_ATTRIBUTE_READONLY}, // as Windows marks its special folders
    {"Links\\Portal.url", "portal"},
    {"Links\\Deep", kFolder},
    {"Links\\Deep\\Wiki.url", "wiki"},
    {"Empty", kFolder},
    {"Hidden", kFolder, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
    {"Hidden\\Secret.url", "secret", FILE_ATTRIBUTE_HIDDEN},
    {"News.url", "news"},
    {"Bank.url", "bank", FILE_ATTRIBUTE_READONLY},
    {"Pay.url", "pay", FILE_ATTRIBUTE_HIDDEN},
    {"desktop.ini", "[.ShellClassInfo]", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
    {kLongName, "long"},
};

class Win32Favorites : public ::testing::Test {
protected:
    void SetUp() override {
        InitLocalMachineName();
        ASSERT_FALSE(machine_.Name().empty());
        ASSERT_TRUE(DfxGetAccountSidString(machine_.Name(), machine_.UserName(), sid_))
            << "no account for " << machine_.UserName() << ": error " << GetLastError();
        ASSERT_TRUE(DfxGetProfileImagePath("", sid_, profile_)) << sid_;
        // The Winlogon values of the last interactive logon: the running user.
        ASSERT_TRUE(machine_.SetString(HKEY_LOCAL_MACHINE, kWinlogon, "DefaultUserName",
                                       machine_.UserName()));
        ASSERT_TRUE(machine_.SetString(HKEY_LOCAL_MACHINE, kWinlogon, "DefaultDomainName",
                                       machine_.Name()));
        // A Favorites folder of the test's own inside the profile, never the user's own.
        favorites_ = profile_ + "\\Quillmark Test Favorites";
        ASSERT_TRUE(SetFavoritesValue(favorites_));
        ASSERT_TRUE(machine_.OwnFolder(favorites_)) << favorites_ << " is there already";
        machine_.Build(favorites_, kFavoritesTree);
        before_ = ReadWinTree(favorites_);
        work_ =
            testsupport::Win32TempFolder() + "\\Quillmark Test " + std::to_string(GetTickCount());
        ASSERT_TRUE(machine_.OwnFolder(work_)) << work_;
        dropped_ = testsupport::FolderMarksDropped(work_);
    }

    bool SetFavoritesValue(const std::string& value) {
        return machine_.SetString(HKEY_USERS, sid_ + kShellFolders, "Favorites", value);
    }

    // The machine by its name reaches its drive over the administrative share,
    // which Wine has only when its prefix maps one (the test wrapper does).
    bool AdminShareReachable() const {
        return GetFileAttributesA(("\\\\" + machine_.Name() + "\\C$\\").c_str()) !=
               INVALID_FILE_ATTRIBUTES;
    }

    // Backup, Clear and Restore of the machine, each checked on the way.
    void RoundTrip(const std::string& machineName) {
        const TWinTree expected = WithoutFolderMarks(before_, dropped_);
        const std::string backup = work_ + "\\" + ExcludeLeadingBackslashes(machineName) + "Backup";
        SetLastError(0);
        ASSERT_TRUE(DfxBackupUserShellFolder(machineName, backup, DFX_FAVORITES_FOLDER, true, true))
            << "error " << GetLastError();
        EXPECT_EQ(before_, ReadWinTree(favorites_)) << "a backup leaves its source as it was";
        EXPECT_EQ(expected, WithoutFolderMarks(ReadWinTree(backup), dropped_));

        ASSERT_TRUE(DfxClearUserShellFolder(machineName, "", DFX_FAVORITES_FOLDER))
            << "error " << GetLastError();
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(favorites_.c_str()))
            << "a complete clear removes the folder";

        ASSERT_TRUE(
            DfxRestoreUserShellFolder(machineName, backup, DFX_FAVORITES_FOLDER, "", true, true))
            << "error " << GetLastError();
        EXPECT_EQ(expected, WithoutFolderMarks(ReadWinTree(favorites_), dropped_));
    }

    testsupport::LocalMachine machine_;
    std::string sid_;
    std::string profile_;
    std::string favorites_;
    std::string work_;
    TWinTree before_;
    DWORD dropped_ = 0; // the folder marks this file system does not keep
};

} // namespace

TEST_F(Win32Favorites, EveryFormOfThisComputersNameReadsItsOwnRegistry) {
    const std::string lower = DfxLowerCase(machine_.Name());
    for (const std::string& name :
         {std::string(), machine_.Name(), "\\\\" + machine_.Name(), "\\\\" + lower, lower}) {
        SCOPED_TRACE("machine name \"" + name + "\"");
        EXPECT_TRUE(TDfxRegistry::IsLocalMachineName(name));
        EXPECT_TRUE(DfxHasActiveLogon(name));
        std::string user;
        std::string domain;
        std::string sid;
        ASSERT_TRUE(DfxGetLoggedOnUser(name, user, domain, sid));
        EXPECT_EQ(machine_.UserName(), user);
        EXPECT_EQ(machine_.Name(), domain);
        EXPECT_EQ(sid_, sid);
        std::string path;
        ASSERT_TRUE(DfxGetShellFolderPath(name, DFX_FAVORITES_FOLDER, path))
            << "error " << GetLastError();
        EXPECT_EQ(favorites_, path);
        // The profile row is found by name in this program, as the executable exports it.
        ASSERT_TRUE(DfxGetShellFolderPath(name, 28, path)) << "error " << GetLastError();
        EXPECT_EQ(profile_, path);
    }
}

TEST_F(Win32Favorites, AProfileTokenResolvesThroughTheExportedFunction) {
    ASSERT_TRUE(SetFavoritesValue("%userprofile%\\Quillmark Test Favorites"));
    for (const std::string& name : {std::string(), machine_.Name()}) {
        SCOPED_TRACE("machine name \"" + name + "\"");
        std::string path;
        ASSERT_TRUE(DfxGetShellFolderPath(name, DFX_FAVORITES_FOLDER, path))
            << "error " << GetLastError();
        EXPECT_EQ(favorites_, path);
    }
}

TEST_F(Win32Favorites, BackUpClearAndRestoreByTheEmptyName) {
    RoundTrip("");
}

TEST_F(Win32Favorites, BackUpClearAndRestoreByName) {
    if (!AdminShareReachable()) {
        GTEST_SKIP() << "\\\\" << machine_.Name() << "\\C$ cannot be reached (error "
                     << GetLastError()
                     << "): Wine has no administrative shares unless its prefix maps one";
    }
    RoundTrip(machine_.Name());
}

TEST_F(Win32Favorites, EveryFolderMarkComesBack) {
    if (dropped_ != 0) {
        GTEST_SKIP() << "folders here do not keep the marks 0x" << std::hex << dropped_
                     << " (Wine keeps hidden and system on a folder, never read-only); the "
                        "round trips check the marks that are kept";
    }
    RoundTrip("");
    EXPECT_EQ(before_, ReadWinTree(favorites_));
}

TEST_F(Win32Favorites, CopyAddsALocalFolderAndLeavesItAsItWas) {
    const std::string source = work_ + "\\Company";
    ASSERT_TRUE(CreateDirectoryA(source.c_str(), nullptr));
    machine_.Build(source, {
                               {"Intranet.url", "intranet", FILE_ATTRIBUTE_READONLY},
                               {"Bank.url", "new bank", FILE_ATTRIBUTE_HIDDEN},
                               {"Links", kFolder},
                               {"Links\\Help.url", "help"},
                           });
    const TWinTree sourceBefore = ReadWinTree(source);
    SetLastError(0);
    // Bank.url is there already, read-only: it is replaced all the same.
    ASSERT_TRUE(DfxRestoreUserShellFolder("", source, DFX_FAVORITES_FOLDER, "", true, true))
        << "error " << GetLastError();
    EXPECT_EQ(sourceBefore, ReadWinTree(source)) << "a copy leaves its source as it was";
    TWinTree expected = before_;
    for (const auto& [path, entry] : sourceBefore) {
        if ((entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            expected[path] = entry;
        }
    }
    EXPECT_EQ(WithoutFolderMarks(expected, dropped_),
              WithoutFolderMarks(ReadWinTree(favorites_), dropped_));
}

TEST_F(Win32Favorites, AReadOnlyFileInTheWayFailsAndIsLeftAsItWas) {
    const std::string blocker = work_ + "\\Blocker";
    ASSERT_TRUE(testsupport::WriteWin32File(blocker, "mine"));
    ASSERT_TRUE(SetFileAttributesA(blocker.c_str(), FILE_ATTRIBUTE_READONLY));
    const TWinTree workBefore = ReadWinTree(work_);
    SetLastError(0);
    // The backup's folder is taken by a file.
    EXPECT_FALSE(DfxBackupUserShellFolder("", blocker, DFX_FAVORITES_FOLDER, false, true));
    EXPECT_NE(0u, GetLastError());
    // The subfolder to clear is a file.
    SetLastError(0);
    EXPECT_FALSE(DfxClearUserShellFolder("", "Bank.url", DFX_FAVORITES_FOLDER));
    EXPECT_NE(0u, GetLastError());
    EXPECT_EQ(workBefore, ReadWinTree(work_));
    EXPECT_EQ(before_, ReadWinTree(favorites_));
}

TEST_F(Win32Favorites, AFolderOutsideTheUsersOwnIsRefusedAndLeftAsItWas) {
    // A folder inside the Windows folder, made here: were the guard to let it
    // through, only this test's own file would be at stake.
    char windows[MAX_PATH + 1] = {};
    ASSERT_NE(0u, GetWindowsDirectoryA(windows, sizeof windows));
    const std::string outside = std::string(windows) + "\\Quillmark Test Guard";
    ASSERT_TRUE(machine_.OwnFolder(outside)) << outside << " is there already";
    machine_.Build(outside, {{"Keep.url", "keep", FILE_ATTRIBUTE_READONLY}});
    ASSERT_TRUE(SetFavoritesValue(outside));
    const TWinTree outsideBefore = ReadWinTree(outside);
    const TWinTree workBefore = ReadWinTree(work_);
    testsupport::ExpectEveryActionFails("", work_ + "\\Backup", work_,
                                        DFX_ERROR_FOLDER_OUTSIDE_USER);
    EXPECT_EQ(outsideBefore, ReadWinTree(outside));
    EXPECT_EQ(workBefore, ReadWinTree(work_));
}

TEST_F(Win32Favorites, NobodyLoggedOnOrNoMachineTouchesNothing) {
    const std::string source = work_ + "\\Source";
    ASSERT_TRUE(CreateDirectoryA(source.c_str(), nullptr));
    ASSERT_TRUE(testsupport::WriteWin32File(source + "\\New.url", "new"));
    const TWinTree workBefore = ReadWinTree(work_);
    // A machine name no name service knows: the remote registry cannot be reached.
    const std::string nowhere = "\\\\QUILLMARK-NONE";
    HKEY remote = nullptr;
    EXPECT_EQ(ERROR_BAD_NETPATH, RegConnectRegistryA(nowhere.c_str(), HKEY_USERS, &remote));
    struct Case {
        const char* name;
        std::string machine;
        const char* user; // the Winlogon user; nullptr: no such value
        DWORD error;
    } cases[] = {
        {"no Winlogon user", "", nullptr, ERROR_NOT_LOGGED_ON},
        {"an account that does not exist", "", "quillmark-nobody", ERROR_NOT_LOGGED_ON},
        {"a machine that cannot be reached", nowhere, "", ERROR_REGISTRY_IO_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.user == nullptr) {
            ASSERT_TRUE(machine_.RemoveValue(HKEY_LOCAL_MACHINE, kWinlogon, "DefaultUserName"));
        } else if (*c.user != '\0') {
            ASSERT_TRUE(
                machine_.SetString(HKEY_LOCAL_MACHINE, kWinlogon, "DefaultUserName", c.user));
        }
        EXPECT_FALSE(DfxHasActiveLogon(c.machine) && !DfxGetLoggedOnUserSid(c.machine).empty());
        testsupport::ExpectEveryActionFails(c.machine, work_ + "\\Backup", source, c.error);
        EXPECT_EQ(workBefore, ReadWinTree(work_)) << "the backup folder is not made";
        EXPECT_EQ(before_, ReadWinTree(favorites_));
    }
}

// quillmark-cli beside this test program, on this computer by its name: a dry
// run changes nothing, a backup copies the Favorites.
TEST_F(Win32Favorites, TheCommandLineRunsOnThisComputer) {
    if (!AdminShareReachable()) {
        GTEST_SKIP() << "no administrative share \\\\" << machine_.Name() << "\\C$ here";
    }
    std::string cli = DfxExecutablePath();
    cli = cli.substr(0, cli.find_last_of("\\/") + 1) + "quillmark-cli.exe";
    const std::string backups = work_ + "\\cli";
    auto run = [&](std::vector<std::string> options) {
        std::vector<std::string> args = {"backup", machine_.Name(), "--folder", backups};
        args.insert(args.end(), options.begin(), options.end());
        return testsupport::ChildExitCode(testsupport::SpawnProgram(cli, args));
    };
    EXPECT_EQ(1, run({"--dry-run"}));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(backups.c_str())) << "a dry run";
    EXPECT_EQ(1, run({"--report", work_ + "\\report.csv"}));
    EXPECT_EQ(WithoutFolderMarks(before_, dropped_),
              WithoutFolderMarks(ReadWinTree(backups + "\\" + machine_.Name()), dropped_));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((work_ + "\\report.csv").c_str()));
}
