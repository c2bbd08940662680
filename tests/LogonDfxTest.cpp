/*
 * Tests reading who is logged on to a machine and where its profiles are kept. Everything runs
 * against a LabBuilder lab of NORTHWIND machines whose registry values and accounts the code under
 * test reads. The fixture makes this computer ADMINPC in NORTHWIND, browses NORTHWIND under the
 * Windows network provider and declares Sales as a group, so the logon test can tell a user from a
 * group. The profile test covers how profile paths expand tokens, including environments whose
 * tokens cannot expand. Both larger tests end by checking that no registry key was left open.
 */
#include "engine/LogonDfx.h"
#include "engine/ProfileDfx.h"

#include "support/LabBuilder.h"

#include "platform/LabTest.h"
#include "support/ExceptionDfx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::LabBuilder;

namespace {

// The domain part of every lab SID; each account's SID is this plus its own final number.
const std::string kCorp = "S-1-5-21-1844237615-1256008271-3217446829";
const std::string kJoe = kCorp + "-1107";
const std::string kAnn = kCorp + "-1120";

} // namespace

class Logon : public ::testing::Test {
protected:
    void SetUp() override {
        lab.Local("ADMINPC", "NORTHWIND");
        lab.BrowseDomain("Microsoft Windows Network", "NORTHWIND");
        // A group that has a SID like the users, so PC7 can load a hive under that same SID.
        lab.Account("NORTHWIND\\Sales", kCorp + "-1300", "group");
    }
    LabBuilder lab;
};

// A logged-on SID is reported only when Winlogon's name resolves to a user account and that user's
// hive is loaded. An active logon only needs some loaded user hive.
TEST_F(Logon, TheWinlogonAccountCountsOnlyWhenItsHiveIsLoaded) {
    lab.Machine("PC1").User("NORTHWIND\\joe", kJoe).LoggedOn("NORTHWIND\\joe");
    // Ann's hive is left unloaded and joe's is loaded, so Winlogon's ann yields no SID, yet the
    // machine still counts as logged on.
    lab.Machine("PC2")
        .User("NORTHWIND\\ann", kAnn, false)
        .User("NORTHWIND\\joe", kJoe)
        .LoggedOn("NORTHWIND\\ann");
    lab.Machine("PC3").User("NORTHWIND\\ann", kAnn, false).LoggedOn("NORTHWIND\\ann");
    // With DefaultDomainName gone, joe is not matched to the domain account, so there is no SID,
    // but his loaded hive keeps the logon active.
    lab.Machine("PC4")
        .User("NORTHWIND\\joe", kJoe)
        .LoggedOn("NORTHWIND\\joe")
        .RemoveValue(HKEY_LOCAL_MACHINE,
                     "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon",
                     "DefaultDomainName");
    // A dot as the domain and a bare name both resolve to the NORTHWIND account, as the cases
    // below show.
    lab.Machine("PC5").User("NORTHWIND\\joe", kJoe).LoggedOn(".\\joe");
    lab.Machine("PC6").User("NORTHWIND\\joe", kJoe).LoggedOn("joe");
    // A group of the Winlogon name, with a hive of that SID loaded: not a user.
    lab.Machine("PC7")
        .User("NORTHWIND\\joe", kJoe)
        .User("NORTHWIND\\Sales", kCorp + "-1300")
        .LoggedOn("NORTHWIND\\Sales");
    // Unreachable: there is neither a SID nor an active logon, although the lab loads joe's hive.
    lab.Machine("PC8").User("NORTHWIND\\joe", kJoe).LoggedOn("NORTHWIND\\joe").Unreachable();
    lab.Write();
    // A machine may be given with a leading \\, as PC2 is.
    struct Case {
        const char* machine;
        const char* sid; // of the logged-on user, "" for none
        bool active;
    } cases[] = {
        {"PC1", kJoe.c_str(), true}, {"\\\\PC2", "", true},       {"PC3", "", false},
        {"PC4", "", true},           {"PC5", kJoe.c_str(), true}, {"PC6", kJoe.c_str(), true},
        {"PC7", "", true},           {"PC8", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        EXPECT_EQ(c.sid, DfxGetLoggedOnUserSid(c.machine));
        EXPECT_EQ(c.active, DfxHasActiveLogon(c.machine));
    }
    std::vector<std::string> loaded;
    // Only hives actually loaded are listed, so PC2 gives joe but not ann.
    ASSERT_TRUE(DfxGetLoadedUserSids(loaded, "PC2"));
    EXPECT_EQ((std::vector<std::string>{kJoe}), loaded);
    std::string user = "untouched";
    std::string domain = "untouched";
    // With the domain value missing, the call fails but still writes the user it read and empties
    // the domain.
    EXPECT_FALSE(DfxGetDefaultLogonUser("PC4", user, domain));
    EXPECT_EQ("joe", user);
    EXPECT_EQ("", domain);
    EXPECT_FALSE(DfxGetDefaultLogonUser("PC8", user, domain));
    EXPECT_EQ("joe", user) << "a failed read leaves the outputs as they were";
    EXPECT_EQ(0, lab::test::OpenKeyCount());
}

// A broken network.json makes this computer's name unreadable, so resolving an account on "."
// throws instead of returning false.
TEST_F(Logon, ThisComputersNameUnreadableRaisesTheLastError) {
    lab.Write();
    testsupport::WriteFile(lab.Root() + "/network.json", "{ broken");
    std::string sid;
    EXPECT_THROW(DfxGetAccountSidString(".", "joe", sid), EErrorMessageException);
}

// Profile paths come from ProfileList and expand tokens from the machine's environment. A machine
// without its own values falls back to defaults built on its system root.
TEST_F(Logon, MachineEnvironmentAndProfilePaths) {
    const std::string env = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
    const std::string profiles = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\";
    lab.Machine("XP").User("NORTHWIND\\joe", kJoe);
    lab.Machine("NT4").Nt4().User("NORTHWIND\\joe", kJoe);
    lab.Machine("PLAIN")
        .User("NORTHWIND\\joe", kJoe)
        .Text(HKEY_LOCAL_MACHINE, profiles + kJoe, "ProfileImagePath", "D:\\Profiles\\joe\\")
        .Text(HKEY_LOCAL_MACHINE, env, "windir", "C:\\WINDOWS");
    lab.Machine("BADWINDIR")
        .User("NORTHWIND\\joe", kJoe)
        .Text(HKEY_LOCAL_MACHINE, env, "windir", "%COMSPEC%");
    lab.Machine("SELFROOT")
        .User("NORTHWIND\\joe", kJoe)
        .Text(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot",
              "%SystemRoot%%SystemRoot%");
    lab.Machine("ADMINPC").User("NORTHWIND\\joe", kJoe);
    lab.NetworkJson("environment", R"({"SystemDrive": "C:"})");
    lab.Write();

    TEnvironmentList list;
    // The NT4 machine sets no environment values, so the six tokens are built on its system root.
    // Each token appears in capitals between percent signs, in the order the comparison expects.
    ASSERT_TRUE(DfxGetMachineEnvironment("NT4", list));
    EXPECT_EQ((TEnvironmentList{{"%SYSTEMROOT%", "C:\\WINNT"},
                                {"%SYSTEMDRIVE%", "C:"},
                                {"%TMP%", "C:\\WINNT\\Temp"},
                                {"%TEMP%", "C:\\WINNT\\Temp"},
                                {"%WINDIR%", "C:\\WINNT"},
                                {"%COMSPEC%", "C:\\WINNT\\system32\\cmd.exe"}}),
              list);
    // A windir that points at another token and a SystemRoot that names itself both make the
    // environment unreadable; the profile calls below fail for the same two machines.
    EXPECT_FALSE(DfxGetMachineEnvironment("BADWINDIR", list));
    EXPECT_FALSE(DfxGetMachineEnvironment("SELFROOT", list));

    // In every case that succeeds, the profiles directory is the image path minus its last part,
    // and a trailing backslash is dropped. An empty machine name gives the same paths as XP, read
    // from this computer's lab entry.
    struct Case {
        const char* machine;
        bool ok;
        const char* image;
        const char* profiles;
    } cases[] = {
        {"XP", true, "C:\\Documents and Settings\\joe", "C:\\Documents and Settings"},
        {"NT4", true, "C:\\WINNT\\Profiles\\joe", "C:\\WINNT\\Profiles"},
        {"PLAIN", true, "D:\\Profiles\\joe\\", "D:\\Profiles"}, // no token: kept as it is
        {"BADWINDIR", false, nullptr, nullptr},
        {"SELFROOT", false, nullptr, nullptr},
        {"", true, "C:\\Documents and Settings\\joe", "C:\\Documents and Settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        std::string image;
        std::string dir;
        EXPECT_EQ(c.ok, DfxGetProfileImagePath(c.machine, kJoe, image));
        EXPECT_EQ(c.ok, DfxGetProfilesDirectory(c.machine, kJoe, dir));
        if (c.ok) {
            EXPECT_EQ(c.image, image);
            EXPECT_EQ(c.profiles, dir);
        }
    }
    std::string none;
    // A SID with no ProfileList entry has no image path.
    EXPECT_FALSE(DfxGetProfileImagePath("XP", kCorp + "-9999", none));
    // Both are found by name, as the executable exports them.
    HMODULE self = GetModuleHandleA(nullptr);
    EXPECT_NE(nullptr, GetProcAddress(self, "DfxGetProfileImagePath"));
    EXPECT_NE(nullptr, GetProcAddress(self, "DfxGetProfilesDirectory"));
    // Every key the profile and environment calls opened has been closed.
    EXPECT_EQ(0, lab::test::OpenKeyCount());
}
