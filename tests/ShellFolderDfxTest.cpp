/*
 * Tests DfxGetShellFolderPath, which resolves a special folder, chosen by row index, for the user
 * logged on to a given machine. It reads that user's Shell Folders values from the machine's
 * registry and expands the %TOKEN% references in them, including tokens that name other folders.
 * The fixture sets up a local machine in a browsable domain, and Joe adds a machine with the test
 * user logged on and a chosen Favorites value. Resolve clears the last error, makes the call and
 * keeps the error code only on failure. Every test checks at the end that no key handle stays
 * open.
 */
#include "engine/ShellFolderDfx.h"

#include "engine/Registry.h"
#include "support/LabBuilder.h"

#include "platform/LabTest.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::LabBuilder;

namespace {

const std::string kJoe = "S-1-5-21-1844237615-1256008271-3217446829-1107";
// The Shell Folders key of the test user's hive, relative to HKEY_USERS.
const std::string kShellFolders =
    kJoe + "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const std::string kCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

struct Resolved {
    bool ok;
    std::string path;
    DWORD error;
};

Resolved Resolve(const std::string& machine, int index) {
    Resolved r;
    // Cleared first, so an error seen after a failure is the one this call set.
    SetLastError(0);
    r.ok = DfxGetShellFolderPath(machine, index, r.path);
    r.error = r.ok ? 0 : GetLastError();
    return r;
}

class ShellFolders : public ::testing::Test {
protected:
    void SetUp() override {
        lab.Local("ADMINPC", "NORTHWIND");
        lab.BrowseDomain("Microsoft Windows Network", "NORTHWIND");
    }
    // A machine with joe logged on and his Favorites value as given.
    testsupport::LabMachine& Joe(const std::string& name, const std::string& favorites,
                                 DWORD type = REG_SZ) {
        return lab.Machine(name)
            .User("NORTHWIND\\joe", kJoe)
            .LoggedOn("NORTHWIND\\joe")
            .Favorites(kJoe, favorites, type);
    }
    LabBuilder lab;
};

} // namespace

TEST_F(ShellFolders, RowsAndTokensResolveOnTheMachine) {
    Joe("PC1", "C:\\Documents and Settings\\joe\\Favorites");
    Joe("PROFILE", "%USERPROFILE%\\Favorites", REG_EXPAND_SZ);
    Joe("LOWER", "%userprofile%\\Favorites", REG_EXPAND_SZ);
    // Nt4 marks the machine so that %WINDIR% expands to C:\WINNT rather than C:\WINDOWS.
    Joe("NT4", "%WINDIR%\\Profiles\\joe\\Favorites", REG_EXPAND_SZ).Nt4();
    lab.Write();
    struct Case {
        const char* machine;
        int index;
        const char* path;
    } cases[] = {
        {"PC1", 3, "C:\\Documents and Settings\\joe\\Favorites"},
        {"\\\\PC1", 3, "C:\\Documents and Settings\\joe\\Favorites"},
        {"PC1", 24, "C:\\WINDOWS"},
        {"PC1", 25, "C:\\WINDOWS\\System32"},
        {"PC1", 28, "C:\\Documents and Settings\\joe"},
        {"PC1", 33, "C:\\Documents and Settings"},
        {"PROFILE", 3, "C:\\Documents and Settings\\joe\\Favorites"},
        {"LOWER", 3, "C:\\Documents and Settings\\joe\\Favorites"},
        {"NT4", 3, "C:\\WINNT\\Profiles\\joe\\Favorites"},
    };
    // A name with leading backslashes resolves like the bare name, and tokens match in any case.
    // Rows 24, 25, 28 and 33 resolve to the Windows folder, System32, the user's profile and the
    // folder above it.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.machine) + " " + std::to_string(c.index));
        Resolved r = Resolve(c.machine, c.index);
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(c.path, r.path);
    }
    EXPECT_EQ(0, lab::test::OpenKeyCount());
}

TEST_F(ShellFolders, FailuresCarryTheirCodes) {
    // With the Favorites value removed the read finds nothing, and an empty value fails with the
    // same code.
    Joe("MISSING", "").RemoveValue(HKEY_USERS, kShellFolders, "Favorites");
    Joe("EMPTY", "");
    // An unknown token and a lone % in a path both fail with ERROR_NO_TOKEN.
    Joe("UNKNOWN", "%FOO%\\Favorites");
    Joe("STRAY", "C:\\100%\\Favorites");
    // The earliest-listed token is taken first (%WINDIR%, row 1), not the leftmost.
    Joe("ORDER", "%DESKTOP%\\%WINDIR%")
        .Text(HKEY_LOCAL_MACHINE, kCurrentVersion, "SystemRoot", "%FOO%");
    // A folder that names itself and two folders that name each other both end with
    // ERROR_CIRCULAR_DEPENDENCY.
    Joe("SELF", "%FAVORITES%\\More");
    Joe("CYCLE", "%PERSONAL%\\Favorites")
        .Text(HKEY_USERS, kShellFolders, "Personal", "%FAVORITES%\\Docs");
    // Without ProfileImagePath the profile token cannot be read, which is reported as a registry
    // I/O failure.
    Joe("NOPROFILE", "%USERPROFILE%\\Favorites")
        .RemoveValue(HKEY_LOCAL_MACHINE, kCurrentVersion + "\\ProfileList\\" + kJoe,
                     "ProfileImagePath");
    // A path longer than any Windows path could be.
    Joe("LONG", "%PERSONAL%\\%PERSONAL%")
        .Text(HKEY_USERS, kShellFolders, "Personal", "C:\\" + std::string(20000, 'x'));
    // An unreachable machine fails with the same code as NOWHERE, which does not exist in the lab
    // at all.
    Joe("GONE", "C:\\x").Unreachable();
    // With false as User's third argument, this machine answers ERROR_NOT_LOGGED_ON for row 3 and
    // for row 28 alike.
    lab.Machine("NOBODY").User("NORTHWIND\\joe", kJoe, false).LoggedOn("NORTHWIND\\joe");
    lab.Write();
    struct Case {
        const char* machine;
        DWORD error;
    } cases[] = {
        {"MISSING", ERROR_NO_NET_OR_BAD_PATH},
        {"EMPTY", ERROR_NO_NET_OR_BAD_PATH},
        {"UNKNOWN", ERROR_NO_TOKEN},
        {"STRAY", ERROR_NO_TOKEN},
        {"ORDER", ERROR_NO_TOKEN},
        {"SELF", ERROR_CIRCULAR_DEPENDENCY},
        {"CYCLE", ERROR_CIRCULAR_DEPENDENCY},
        {"NOPROFILE", ERROR_REGISTRY_IO_FAILED},
        {"LONG", ERROR_FILENAME_EXCED_RANGE},
        {"GONE", ERROR_REGISTRY_IO_FAILED},
        {"NOBODY", ERROR_NOT_LOGGED_ON},
        {"NOWHERE", ERROR_REGISTRY_IO_FAILED},
        // Refused before any registry read.
        {"UNKNOWN.", ERROR_INVALID_NAME},
        {"\\\\UNKNOWN ", ERROR_INVALID_NAME},
        {"..", ERROR_INVALID_NAME},
        {"UNKNOWN\\C$", ERROR_INVALID_NAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        Resolved r = Resolve(c.machine, 3);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(c.error, r.error);
    }
    EXPECT_EQ(ERROR_NOT_LOGGED_ON, Resolve("NOBODY", 28).error);
    // Indexes below 0, or at or above kSpecialFolderCount, are rejected. DfxReadSpecialFolder
    // returns 3 for them and clears the output path.
    for (int index : {-1, kSpecialFolderCount, 255}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(ERROR_INVALID_PARAMETER, Resolve("UNKNOWN", index).error);
        std::string path = "untouched";
        EXPECT_EQ(3, DfxReadSpecialFolder("UNKNOWN", index, path));
        EXPECT_EQ("", path);
    }
    std::string path;
    EXPECT_EQ(3, DfxReadSpecialFolder("UNKNOWN.", 3, path));
    EXPECT_EQ(0, lab::test::OpenKeyCount());
}

TEST_F(ShellFolders, ChainsOfTokensEndWithinABudget) {
    // Each folder names the two before it, so resolving one resolves the folders
    // below it again and again: Start Menu takes 53 resolves of other folders,
    // NetHood 87, more than kMaxNestedResolves.
    const char* const chain[][2] = {
        {"DeskTop", "%DESKTOP%"},     {"Programs", "%PROGRAMS%"},    {"Personal", "%PERSONAL%"},
        {"Favorites", "%FAVORITES%"}, {"Startup", "%STARTUP%"},      {"Recent", "%RECENT%"},
        {"SendTo", "%SENDTO%"},       {"Start Menu", "%STARTMENU%"}, {"NetHood", "%NETHOOD%"},
    };
    // DeskTop is the only literal value. Programs names DeskTop, and each later row names the two
    // rows before it.
    auto& machine = Joe("CHAIN", "").Text(HKEY_USERS, kShellFolders, "DeskTop", "C:\\x");
    machine.Text(HKEY_USERS, kShellFolders, "Programs", chain[0][1]);
    for (std::size_t k = 2; k < std::size(chain); ++k) {
        machine.Text(HKEY_USERS, kShellFolders, chain[k][0],
                     std::string(chain[k - 1][1]) + "\\" + chain[k - 2][1]);
    }
    lab.Write();
    // Each path is the previous one, a backslash and the one before that: 4, 4, 9, 14, 24, 39 and
    // 64 characters, then 104 for Start Menu at row 7.
    Resolved startMenu = Resolve("CHAIN", 7);
    EXPECT_TRUE(startMenu.ok) << startMenu.error;
    EXPECT_EQ(104u, startMenu.path.size()) << startMenu.path;
    // NetHood needs more nested resolves than the budget allows and is reported as circular.
    EXPECT_EQ(ERROR_CIRCULAR_DEPENDENCY, Resolve("CHAIN", 9).error);
    EXPECT_EQ(0, lab::test::OpenKeyCount());
}

TEST_F(ShellFolders, AValueOfAnotherTypeRaises) {
    // A DWORD Favorites value makes the call throw instead of returning false, and its handles
    // must still be closed.
    Joe("DWORD", "").Value(HKEY_USERS, kShellFolders, "Favorites", REG_DWORD, std::string(4, '\0'));
    lab.Write();
    std::string path;
    EXPECT_THROW(DfxGetShellFolderPath("DWORD", 3, path), ERegistryException);
    EXPECT_EQ(0, lab::test::OpenKeyCount());
}
