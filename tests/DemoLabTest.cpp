/*
 * Runs the backup, clear and restore entry points against a private copy of the demo lab network
 * that sits beside the executables. The fixture copies the lab, points the lab environment
 * variable at the copy, resets the lab layer and looks up the local machine name; afterwards it
 * removes the variable and resets again. The tests check that the lab files are consistent, that
 * file attributes survive the copy, which machines back up and with which error, and that a
 * backup, clear and restore round trip leaves each reachable Favorites tree and the rest of the
 * lab unchanged.
 */
#include "engine/FavoritesDfx.h"
#include "engine/LogonDfx.h"
#include "engine/RegistryDfx.h"
#include "engine/ShellFolderDfx.h"

#include "support/TempDir.h"
#include "support/WinTree.h"

#include "platform/LabTest.h"
#include "platform/WinApi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The demo network the build puts beside the executables, copied (with its
// attributes) so that the tests leave the original as it is.
class DemoLab : public ::testing::Test {
protected:
    void SetUp() override {
        // cp -a keeps the files' modes and attributes, which FilesHaveTheirAttributes checks, and
        // a failed copy stops the test before any lab path is used.
        std::string copy = "cp -a '" + GetApplicationDir() + "lab' '" + dir_.Path() + "/lab'";
        ASSERT_EQ(0, std::system(copy.c_str()));
        // The variable is set before the reset and the machine-name lookup, so both run with the
        // copy's path already in the environment.
        setenv("QUILLMARK_LAB", (dir_.Path() + "/lab").c_str(), 1);
        lab::test::Reset();
        InitLocalMachineName();
    }
    void TearDown() override {
        // Clearing the variable and resetting again keeps one test's lab state out of the next.
        unsetenv("QUILLMARK_LAB");
        lab::test::Reset();
    }
    testsupport::TempDir dir_;
};

TEST_F(DemoLab, EveryFileIsSound) {
    EXPECT_EQ("", lab::test::CheckLab());
    EXPECT_EQ("\\\\ADMINPC", LocalMachineName);
}

TEST_F(DemoLab, FilesHaveTheirAttributes) {
    const std::string favorites = "\\\\NW-SALES01\\C$\\Documents and Settings\\jsmith\\Favorites\\";
    // The comparison is exact, so each file must carry that one attribute and no other bit.
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_READONLY),
              GetFileAttributesA((favorites + "Bank Online.url").c_str()));
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN),
              GetFileAttributesA((favorites + "Payroll.url").c_str()));
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY),
              GetFileAttributesA("\\\\NW-ROAM\\C$\\WINDOWS\\system32"));
}

TEST_F(DemoLab, EachMachineShowsItsCase) {
    struct Case {
        const char* machine;
        DWORD error; // 0: the backup works
    } cases[] = {
        {"ADMINPC", 0},
        {"NW-SALES01", 0},
        {"NW-SALES02", ERROR_NOT_LOGGED_ON},
        {"NW-ACCT01", ERROR_NOT_LOGGED_ON},
        {"NW-LEGACY", 0},
        {"NW-DESIGN", 0},
        {"NW-ROAM", ERROR_BAD_PATHNAME},
        {"NW-OLDPC", ERROR_REGISTRY_IO_FAILED},
        {"HB-FRONT01", ERROR_REGISTRY_IO_FAILED},
        {"HB-SECURE", ERROR_REGISTRY_IO_FAILED},
        {"HB-KIOSK", 0}, // a read-only share is enough to read from
        {"HB-LAB02", 0},
        {"HOMEOFFICE", 0},
        {"NW-SPARE", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        // The error is cleared before each call so a code left by the previous machine cannot pass
        // for this one's; on success the expected code is 0 and GetLastError is not read.
        SetLastError(0);
        bool ok =
            DfxBackupUserShellFolder(c.machine, "C:\\Backups\\Favorites\\" + std::string(c.machine),
                                     DFX_FAVORITES_FOLDER, false, true);
        EXPECT_EQ(c.error == 0, ok);
        EXPECT_EQ(c.error, ok ? 0 : GetLastError());
    }
    // NW-ACCT01 reports an active logon even though its backup fails with ERROR_NOT_LOGGED_ON,
    // while NW-SALES02 has none.
    EXPECT_TRUE(DfxHasActiveLogon("NW-ACCT01")) << "tchan's hive is loaded";
    EXPECT_FALSE(DfxHasActiveLogon("NW-SALES02"));
}

// Each machine whose user's Favorites can be reached: back up, clear, restore,
// and the Favorites tree is the same, while nothing else anywhere has changed.
TEST_F(DemoLab, BackupClearAndRestoreGiveBackEveryMachinesFavorites) {
    struct Case {
        const char* machine;
        const char* favorites; // on the machine's share
    } cases[] = {
        {"ADMINPC", "C$\\Documents and Settings\\helpdesk\\Favorites"},
        {"NW-SALES01", "C$\\Documents and Settings\\jsmith\\Favorites"},
        {"NW-LEGACY", "C$\\WINNT\\Profiles\\rkumar\\Favorites"},
        {"NW-DESIGN", "C$\\Documents and Settings\\dwilson\\Favorites"},
        {"HB-LAB02", "C$\\Documents and Settings\\eokafor\\Favorites"},
        {"HOMEOFFICE", "C$\\Documents and Settings\\owner\\Favorites"},
        {"NW-SPARE", "C$\\Documents and Settings\\temp\\Favorites"},
    };
    const std::string lab = dir_.Path() + "/lab";
    const std::string backups = dir_.Path() + "/backups";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        const std::string favorites = "\\\\" + std::string(c.machine) + "\\" + c.favorites;
        // The Favorites tree is read through the Windows path layer and the whole lab through the
        // plain file tree, so both can be compared after the round trip.
        const testsupport::TWinTree original = testsupport::ReadWinTree(favorites);
        ASSERT_FALSE(original.empty());
        const auto everything = testsupport::ReadTree(lab);
        const std::string local = backups + "\\" + c.machine;
        ASSERT_TRUE(DfxBackupUserShellFolder(c.machine, local, DFX_FAVORITES_FOLDER, true, true));
        EXPECT_EQ(everything, testsupport::ReadTree(lab)) << "a backup changes nothing";
        ASSERT_TRUE(DfxClearUserShellFolder(c.machine, "", DFX_FAVORITES_FOLDER));
        ASSERT_TRUE(
            DfxRestoreUserShellFolder(c.machine, local, DFX_FAVORITES_FOLDER, "", true, true));
        EXPECT_EQ(original, testsupport::ReadWinTree(favorites));
        EXPECT_EQ(everything, testsupport::ReadTree(lab));
    }
    // A read-only share: the backup reads it and leaves it as it was.
    const testsupport::TWinTree kiosk = testsupport::ReadWinTree("\\\\HB-KIOSK\\C$");
    // The backup must write something under the local folder, while the share's whole C$ tree
    // reads the same afterwards.
    EXPECT_TRUE(DfxBackupUserShellFolder("HB-KIOSK", backups + "\\HB-KIOSK", DFX_FAVORITES_FOLDER,
                                         true, true));
    EXPECT_FALSE(testsupport::ReadTree(backups + "/HB-KIOSK").empty());
    EXPECT_EQ(kiosk, testsupport::ReadWinTree("\\\\HB-KIOSK\\C$"));
}
