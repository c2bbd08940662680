/*
 * Exercises TDfxRegistry against a lab registry that LabBuilder writes before each test. In that
 * registry the local machine ADMINPC and the remote PC1 each hold a different value under
 * SOFTWARE\Where, and GONE cannot be reached. Each test selects a root key, may connect to a
 * machine, then opens a key and reads or writes it. The lab's counters of open keys, remote
 * connections and open remote roots show whether handles were taken and given back. TearDown
 * requires that no key handle is left open, so each test must close its keys or let the registry
 * object go out of scope. The later tests work under HKEY_CURRENT_USER, which is writable in the
 * lab, to cover creating keys and deleting key trees.
 */
#include "engine/RegistryDfx.h"

#include "support/LabBuilder.h"

#include "platform/LabTest.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using testsupport::LabBuilder;

class RegistryDfx : public ::testing::Test {
protected:
    void SetUp() override {
        // The local name is given in mixed case, and the first test expects LocalMachineName to
        // hold it upper-cased with two leading backslashes.
        lab.Local("AdminPC");
        lab.Machine("ADMINPC").Text(HKEY_LOCAL_MACHINE, "SOFTWARE\\Where", "Is", "local");
        lab.Machine("PC1").Text(HKEY_LOCAL_MACHINE, "SOFTWARE\\Where", "Is", "remote");
        lab.Machine("GONE").Unreachable();
        lab.Write();
    }
    // Runs after every test body, so a key handle left open on any path, including an early return
    // from a failed ASSERT, fails the test here.
    void TearDown() override { EXPECT_EQ(0, lab::test::OpenKeyCount()); }
    LabBuilder lab;
};

TEST_F(RegistryDfx, LocalNamesNeverConnect) {
    EXPECT_EQ("\\\\ADMINPC", LocalMachineName);
    // Each spelling covers one case: empty, bare, lower case, one backslash, two backslashes in
    // mixed case, and backslashes alone. Every one must count as the local machine.
    for (const char* name : {"", "ADMINPC", "adminpc", "\\ADMINPC", "\\\\AdminPc", "\\\\"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(TDfxRegistry::IsLocalMachineName(name));
        TDfxRegistry reg(KEY_READ);
        reg.SelectRootKey(HKEY_LOCAL_MACHINE);
        // The read of "local" below and the zero remote-connect count at the end show that each
        // spelling used the local root rather than a network connection.
        ASSERT_TRUE(reg.ConnectMachine(IncludeLeadingBackslashes(name)));
        ASSERT_TRUE(reg.OpenKeyReadOnly("SOFTWARE\\Where"));
        EXPECT_EQ("local", reg.ReadString("Is"));
        reg.CloseKey();
        reg.CloseRootKey();
    }
    EXPECT_EQ(0, lab::test::RemoteConnectCount());
    EXPECT_FALSE(TDfxRegistry::IsLocalMachineName("PC1"));
}

TEST_F(RegistryDfx, ConnectsOtherMachinesAndLeavesTheRootOnFailure) {
    TDfxRegistry reg(KEY_READ);
    reg.SelectRootKey(HKEY_LOCAL_MACHINE);
    // A failed connect returns false and keeps the root that was selected before it.
    EXPECT_FALSE(reg.ConnectMachine("\\\\GONE"));
    EXPECT_EQ(HKEY_LOCAL_MACHINE, reg.RootKey());
    ASSERT_TRUE(reg.ConnectMachine("\\\\PC1"));
    // After a good connect the root is the handle for the remote machine, not the predefined key.
    EXPECT_NE(HKEY_LOCAL_MACHINE, reg.RootKey());
    ASSERT_TRUE(reg.OpenKeyReadOnly("SOFTWARE\\Where"));
    EXPECT_EQ("remote", reg.ReadString("Is"));
    // A value that does not exist reads as empty text instead of throwing.
    EXPECT_EQ("", reg.ReadString("Missing"));
    // The count is 1 after one failed connect and one good connect.
    EXPECT_EQ(1, lab::test::RemoteConnectCount());
    // Switching roots closes the connected handle before the next connection.
    EXPECT_EQ(1, lab::test::OpenRemoteRootCount());
    reg.SelectRootKey(HKEY_USERS);
    EXPECT_EQ(0, lab::test::OpenRemoteRootCount());
    ASSERT_TRUE(reg.ConnectMachine("\\\\PC1"));
    EXPECT_EQ(1, lab::test::OpenRemoteRootCount());
    // An empty path opens the root itself, so the names listed are the top-level subkeys of the
    // remote HKEY_USERS.
    ASSERT_TRUE(reg.OpenKeyReadOnly(""));
    std::vector<std::string> names;
    reg.GetKeyNames(names);
    EXPECT_EQ((std::vector<std::string>{".DEFAULT", "S-1-5-18"}), names);
    reg.CloseKey();
    reg.CloseRootKey();
    EXPECT_EQ(0, lab::test::OpenRemoteRootCount());
}

// Nothing is closed by hand here: the destructor alone must release both the opened key and the
// connected remote root.
TEST_F(RegistryDfx, ObjectGoingAwayReleasesEveryHandle) {
    {
        TDfxRegistry reg(KEY_READ);
        reg.SelectRootKey(HKEY_USERS);
        ASSERT_TRUE(reg.ConnectMachine("\\\\PC1"));
        ASSERT_TRUE(reg.OpenKeyReadOnly("S-1-5-18"));
        // The count includes the remote root as well as the opened key.
        EXPECT_EQ(2, lab::test::OpenKeyCount());
    }
    EXPECT_EQ(0, lab::test::OpenKeyCount());
}

TEST_F(RegistryDfx, ReadsOfTheWrongTypeRaise) {
    // Adds a DWORD value to PC1 after SetUp, so Write is called again for the lab registry to hold
    // it.
    lab.Machine("PC1").Value(HKEY_LOCAL_MACHINE, "SOFTWARE\\Where", "Number", REG_DWORD,
                             std::string("\x07\0\0\0", 4));
    lab.Write();
    TDfxRegistry reg(KEY_READ);
    reg.SelectRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.ConnectMachine("\\\\PC1"));
    // A leading backslash on the path reaches the same key as a path without one.
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\SOFTWARE\\Where"));
    EXPECT_EQ(7, reg.ReadInteger("Number"));
    EXPECT_EQ(TRegDataType::Integer, reg.GetDataType("Number"));
    // Reading a DWORD as a string must throw ERegistryException, and the message must name the
    // value.
    try {
        reg.ReadString("Number");
        ADD_FAILURE() << "read a number as text";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ("Invalid data type for 'Number'", e.what());
    }
    // The reverse also holds: a string value read as an integer throws.
    EXPECT_THROW(reg.ReadInteger("Is"), ERegistryException);
    reg.CloseKey();
    reg.CloseRootKey();
}

TEST_F(RegistryDfx, CurrentUserKeysAreOpenedOrMadeAndDeletedAsTrees) {
    TDfxRegistry reg;
    try {
        reg.SelectRootKey(HKEY_LOCAL_MACHINE); // this computer's machine hive is read-only here
        // OpenKeyOrRaise creates keys that are missing when it can. On the read-only hive it
        // throws a runtime_error naming the path instead.
        reg.OpenKeyOrRaise("SOFTWARE\\New");
        ADD_FAILURE() << "made a key in a read-only hive";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Unable to open Key: SOFTWARE\\New", e.what());
    }
    // ResetRootKey moves the same object to a new root after the failure.
    reg.ResetRootKey(HKEY_CURRENT_USER);
    reg.OpenKeyOrRaise("Software\\Columns\\Queue\\Machine");
    // Writes raw bytes with an explicit type and byte count.
    reg.WriteDataValue("width", 4, "\xc8\0\0\0", 4);
    reg.OpenKeyOrRaise("\\Software\\Columns\\Queue\\Information");
    reg.WriteIntegerValue("width", 1000);
    reg.WriteStringValue("note", "kept");
    reg.OpenKeyOrRaise("Software\\Columns\\Queue\\Information\\Deeper");
    // Opening the parent leaves the object on Software\Columns, so the KeyExists and DeleteKeyTree
    // calls below take paths relative to it.
    reg.OpenKeyOrRaise("Software\\Columns");
    EXPECT_TRUE(reg.KeyExists("Queue\\Machine"));
    // Deleting a tree that does not exist counts as success.
    EXPECT_TRUE(reg.DeleteKeyTree("Nothing Here"));

    // Makes the deepest key undeletable, so deleting Queue must fail part of the way through.
    lab::test::ProtectKey("HKEY_CURRENT_USER\\Software\\Columns\\Queue\\Information\\Deeper");
    EXPECT_FALSE(reg.DeleteKeyTree("Queue"));
    // Keys ahead of the undeletable one went; it and the keys above it stay.
    EXPECT_FALSE(reg.KeyExists("Queue\\Machine"));
    EXPECT_TRUE(reg.KeyExists("Queue\\Information\\Deeper"));

    // After lab::test::Reset, a fresh object with no root selected opens the same relative path
    // and deletes the whole tree.
    lab::test::Reset();
    TDfxRegistry again;
    again.OpenKeyOrRaise("Software\\Columns");
    EXPECT_TRUE(again.DeleteKeyTree("Queue"));
    EXPECT_FALSE(again.KeyExists("Queue"));
}

TEST_F(RegistryDfx, KeyTreeHoldingAKeyThatCannotBeOpenedIsLeftAfterOneRound) {
    TDfxRegistry reg;
    reg.ResetRootKey(HKEY_CURRENT_USER);
    reg.OpenKeyOrRaise("Software\\Columns\\Queue\\Locked\\Inner");
    reg.OpenKeyOrRaise("Software\\Columns\\Queue\\Later");
    reg.OpenKeyOrRaise("Software\\Columns");
    // It counts as deleted, yet stays the first subkey: no round may go on for ever.
    lab::test::DenyOpen("HKEY_CURRENT_USER\\Software\\Columns\\Queue\\Locked");
    // The delete reports failure, and both the key that cannot be opened and its sibling survive.
    EXPECT_FALSE(reg.DeleteKeyTree("Queue"));
    EXPECT_TRUE(reg.KeyExists("Queue\\Locked\\Inner"));
    EXPECT_TRUE(reg.KeyExists("Queue\\Later"));
}
