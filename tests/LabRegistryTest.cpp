/*
 * Tests the emulated registry and remote machine access: per-machine connection faults,
 * credentials held until cancelled, case-insensitive keys listed in file order, and a current-user
 * hive saved as a .reg file under the builder's config folder and read back. Other tests check
 * parse errors reported with file and line, limits on what that file can hold, keys denied for
 * writing, Reset while other threads read, and calls to silent machines ended with
 * CancelSynchronousIo. Every test uses the LabRegistry fixture, whose TearDown demands zero open
 * keys, so each key a test opens, remote roots included, must be closed before it ends.
 */
#include "support/LabBuilder.h"

#include "platform/LabTest.h"
#include "platform/WinApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using testsupport::LabBuilder;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// The SID text that PC1's description gives to CORP\joe.
constexpr const char* kJoe = "S-1-5-21-1004336348-1177238915-682003330-1001";

LONG Connect(const char* machine, HKEY root, HKEY& key) {
    return RegConnectRegistryA(machine, root, &key);
}

// Reads a value into a zeroed 256-byte buffer and returns the text up to its first zero. A failed
// query is recorded as a test failure by the EXPECT here, not reported to the caller. The type is
// fetched but not checked.
std::string QueryText(HKEY key, const char* name) {
    char buf[256] = {};
    DWORD size = sizeof buf;
    DWORD type = 0;
    EXPECT_EQ(ERROR_SUCCESS,
              RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size));
    return std::string(buf);
}

// TearDown runs after each test body, so the open-key check covers every key the test left behind.
class LabRegistry : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(0, lab::test::OpenKeyCount()); }
    // A fresh builder for each test, configured and written by the test itself.
    LabBuilder lab;
};

} // namespace

TEST_F(LabRegistry, MachineFaultsGiveTheirWindowsCodes) {
    lab.Local("ADMINPC");
    lab.Machine("PC1");
    lab.Machine("GONE").Unreachable();
    lab.Machine("NOSVC").RegistryStopped();
    lab.Machine("SECURE").Credentials("CORP\\admin", "s3cret");
    lab.Write();
    // What a name that climbs out of machines/ would find.
    for (const char* outside : {"/C/x", "/machines/C/x", "/../C/x"}) {
        WriteFile(lab.Root() + outside, "outside");
    }
    struct Case {
        const char* machine;
        LONG registry;  // RegConnectRegistryA
        DWORD files;    // GetFileAttributesA of \\machine\C$\x
        DWORD connects; // WNetAddConnection2A without credentials
    } cases[] = {
        {"\\\\PC1", ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, NO_ERROR},
        {"pc1", ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, NO_ERROR},
        {"\\\\NOWHERE", ERROR_BAD_NETPATH, ERROR_BAD_NETPATH, ERROR_BAD_NETPATH},
        {"\\\\GONE", ERROR_BAD_NETPATH, ERROR_BAD_NETPATH, ERROR_BAD_NETPATH},
        {"\\\\NOSVC", ERROR_BAD_NETPATH, ERROR_FILE_NOT_FOUND, NO_ERROR},
        {"\\\\SECURE", ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, ERROR_LOGON_FAILURE},
        {"\\\\PC1\\C$", ERROR_BAD_NETPATH, ERROR_FILE_NOT_FOUND, NO_ERROR},
        // Names that are no machine's.
        {"\\\\.", ERROR_BAD_NETPATH, ERROR_BAD_NETPATH, ERROR_BAD_NETPATH},
        {"\\\\..", ERROR_BAD_NETPATH, ERROR_BAD_NETPATH, ERROR_BAD_NETPATH},
        {"\\\\../..", ERROR_BAD_NETPATH, ERROR_BAD_NETPATH, ERROR_BAD_NETPATH},
        {"\\\\PC1:", ERROR_BAD_NETPATH, ERROR_BAD_NETPATH, ERROR_BAD_NETPATH},
        {"\\\\PC1\t", ERROR_BAD_NETPATH, ERROR_BAD_NETPATH, ERROR_BAD_NETPATH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        HKEY key = nullptr;
        EXPECT_EQ(c.registry, Connect(c.machine, HKEY_LOCAL_MACHINE, key));
        if (key != nullptr) {
            RegCloseKey(key);
        }
        std::string name = c.machine;
        // Strips the leading backslashes and keeps the part up to the next one, e.g. "\\PC1\C$"
        // gives "PC1" and the file "\\PC1\C$\x", and "pc1" gives "\\pc1\C$\x".
        name = name.substr(name.find_first_not_of('\\'));
        std::string file = "\\\\" + name.substr(0, name.find('\\')) + "\\C$\\x";
        // x never exists, so every file check fails; only the error code tells the cases apart.
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(file.c_str()));
        EXPECT_EQ(c.files, GetLastError());
        NETRESOURCEA resource{};
        resource.lpRemoteName = const_cast<char*>(c.machine);
        EXPECT_EQ(c.connects, WNetAddConnection2A(&resource, nullptr, nullptr, 0));
    }
    EXPECT_EQ("", lab::test::LastComplaint());
}

TEST_F(LabRegistry, CredentialsHoldUntilCancelled) {
    lab.Machine("SECURE").Credentials("CORP\\admin", "s3cret");
    lab.Write();
    NETRESOURCEA resource{};
    resource.dwType = RESOURCETYPE_ANY;
    std::string remote = "\\\\SECURE";
    resource.lpRemoteName = remote.data();
    // A wrong password fails, and so does a second attempt with no credentials at all.
    EXPECT_EQ(ERROR_LOGON_FAILURE, WNetAddConnection2A(&resource, "wrong", "CORP\\admin", 0));
    EXPECT_EQ(ERROR_LOGON_FAILURE, WNetAddConnection2A(&resource, nullptr, nullptr, 0));
    EXPECT_EQ(NO_ERROR, WNetAddConnection2A(&resource, "s3cret", "admin", 0));
    HKEY key = nullptr;
    // Once connected, the registry opens too, and the machine name matches without case.
    ASSERT_EQ(ERROR_SUCCESS, Connect("\\\\secure", HKEY_USERS, key));
    RegCloseKey(key);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("\\\\SECURE\\C$\\WINDOWS"));
    EXPECT_EQ(NO_ERROR, WNetCancelConnection2A("\\\\SECURE", 0, TRUE));
    // A second cancel finds no connection, and afterwards both registry and share deny access
    // again.
    EXPECT_EQ(ERROR_NOT_CONNECTED, WNetCancelConnection2A("\\\\SECURE", 0, TRUE));
    EXPECT_EQ(ERROR_ACCESS_DENIED, Connect("\\\\SECURE", HKEY_USERS, key));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("\\\\SECURE\\C$\\WINDOWS"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
}

TEST_F(LabRegistry, KeysAndValuesCompareWithoutCaseAndEnumerateInFileOrder) {
    lab.Machine("PC1")
        .User("CORP\\joe", kJoe)
        .Text(HKEY_LOCAL_MACHINE, "SOFTWARE\\Order\\Zulu", "x", "1")
        .Text(HKEY_LOCAL_MACHINE, "SOFTWARE\\Order\\alpha", "x", "2")
        .Text(HKEY_LOCAL_MACHINE, "SOFTWARE\\Order\\Mike", "x", "3");
    lab.Write();
    HKEY root = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, Connect("\\\\PC1", HKEY_LOCAL_MACHINE, root));
    HKEY order = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(root, "software\\ORDER", 0, KEY_READ, &order));
    std::string names;
    char name[8];
    DWORD len = sizeof name;
    // len is in-out, so it is reset after every call. An 8-character buffer holds each of these
    // names and its terminator.
    for (DWORD i = 0;
         RegEnumKeyExA(order, i, name, &len, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i, len = sizeof name) {
        names += std::string(name, len) + ",";
    }
    // File order, not sorted: Zulu before alpha before Mike, as written.
    EXPECT_EQ("Zulu,alpha,Mike,", names);
    // "Zulu" needs 5 characters with its terminator, so a length of 2 gives ERROR_MORE_DATA.
    len = 2;
    EXPECT_EQ(ERROR_MORE_DATA,
              RegEnumKeyExA(order, 0, name, &len, nullptr, nullptr, nullptr, nullptr));
    // Index 3 is one past the last of the three subkeys.
    EXPECT_EQ(ERROR_NO_MORE_ITEMS,
              RegEnumKeyExA(order, 3, name, &len, nullptr, nullptr, nullptr, nullptr));

    HKEY cv = nullptr;
    // CurrentVersion with SystemRoot exists although the builder never wrote it.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(root, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                                           0, KEY_READ, &cv));
    DWORD size = 0;
    DWORD type = 0;
    // A null data pointer asks only for the type and size; the lowercase name still matches
    // SystemRoot.
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(cv, "systemroot", nullptr, &type, nullptr, &size));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    EXPECT_EQ(11u, size); // C:\WINDOWS and its terminating zero
    char small[4];
    size = sizeof small;
    // With a 4-byte buffer the call fails but still writes the full size, 11, back into size.
    EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExA(cv, "SystemRoot", nullptr, &type,
                                                reinterpret_cast<LPBYTE>(small), &size));
    EXPECT_EQ(11u, size);
    EXPECT_EQ("C:\\WINDOWS", QueryText(cv, "SystemRoot"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegQueryValueExA(cv, "Missing", nullptr, &type, nullptr, &size));
    HKEY none = nullptr;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(root, "SOFTWARE\\Nothing", 0, KEY_READ, &none));
    // A remote hive is read, never written.
    EXPECT_EQ(ERROR_ACCESS_DENIED,
              RegSetValueExA(cv, "SystemRoot", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2));
    RegCloseKey(cv);
    RegCloseKey(order);
    // With the subkeys closed, only the remote root stays open.
    EXPECT_EQ(1, lab::test::OpenRemoteRootCount());
    RegCloseKey(root);
    // Closing the same handle twice gives ERROR_INVALID_HANDLE.
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(root));
}

TEST_F(LabRegistry, CurrentUserHiveIsWrittenAtomicallyAndReadBack) {
    lab.Write();
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Tarvel Quillmark 1.0\\Settings", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition));
    EXPECT_EQ(static_cast<DWORD>(REG_CREATED_NEW_KEY), disposition);
    // The backslash and the quotes test escaping in the .reg file: the backslash is doubled and
    // each quote is preceded by a backslash.
    const char folder[] = "C:\\Backup \"quoted\"";
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "DefaultFolder", 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>(folder), sizeof folder));
    DWORD one = 1;
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExA(key, "Flag", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4));
    RegCloseKey(key);

    std::string file = lab.ConfigHome() + "/Quillmark/HKCU.reg";
    std::string text = ReadFile(file);
    // The file starts with the REGEDIT4 header, and lines end in CR LF.
    EXPECT_EQ(0u, text.find("REGEDIT4\r\n"));
    EXPECT_NE(std::string::npos,
              text.find("\"DefaultFolder\"=\"C:\\\\Backup \\\"quoted\\\"\"\r\n"));
    // Nothing left beside it, such as the temporary file.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(lab.ConfigHome() + "/Quillmark")) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(std::vector<std::string>{"HKCU.reg"}, names);

    lab::test::Reset(); // as a new process would: read the file again
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\tarvel quillmark 1.0\\settings", 0,
                            KEY_READ, &key));
    EXPECT_EQ(folder, QueryText(key, "DefaultFolder"));
    // A key opened for reading writes nothing.
    EXPECT_EQ(ERROR_ACCESS_DENIED,
              RegSetValueExA(key, "Flag", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4));
    RegCloseKey(key);
}

TEST_F(LabRegistry, MalformedCurrentUserFileIsNeverWrittenOver) {
    lab.Write();
    std::string file = lab.ConfigHome() + "/Quillmark/HKCU.reg";
    WriteFile(file, "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software]\r\n\"x\"=dword:zz\r\n");
    HKEY key = nullptr;
    // Creating a key needs the hive, which fails to load, so the call fails with ERROR_BADDB, the
    // complaint names file and line, and the file is left exactly as it was.
    EXPECT_EQ(ERROR_BADDB, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\New", 0, nullptr, 0,
                                           KEY_ALL_ACCESS, nullptr, &key, nullptr));
    EXPECT_EQ(file + ":3: dword: needs 1 to 8 hexadecimal digits", lab::test::LastComplaint());
    EXPECT_EQ("REGEDIT4\r\n[HKEY_CURRENT_USER\\Software]\r\n\"x\"=dword:zz\r\n", ReadFile(file));
}

TEST_F(LabRegistry, MalformedMachineHiveFailsTheConnectionWithItsLine) {
    lab.Machine("PC1");
    lab.Write();
    WriteFile(lab.Root() + "/machines/PC1/HKU.reg",
              "REGEDIT4\r\n\r\n[HKEY_USERS\\S-1]\r\n\"v\"=hex:0g\r\n");
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, Connect("\\\\PC1", HKEY_LOCAL_MACHINE, key));
    RegCloseKey(key);
    EXPECT_EQ(ERROR_BADDB, Connect("\\\\PC1", HKEY_USERS, key));
    EXPECT_EQ(lab.Root() + "/machines/PC1/HKU.reg:4: expected a byte of two hexadecimal digits",
              lab::test::LastComplaint());
}

TEST_F(LabRegistry, MalformedDescriptionsNameFileAndLine) {
    struct Case {
        const char* file;
        std::string text;
        const char* message;
    } cases[] = {
        {"network.json", "{\n  \"providers\": [\n    {\"name\": 5}\n  ]\n}\n",
         "network.json:3: \"name\" must be a text, not a whole number"},
        {"network.json", "{\n  \"localMachine\": \"A\",\n  \"localMachine\": \"B\"\n}\n",
         "network.json:3: duplicate field \"localMachine\""},
        {"network.json", "{\n  \"provider\": []\n}\n",
         "network.json:2: unknown field \"provider\""},
        {"network.json",
         "{\n  \"accounts\": [{\"domain\": \"C\", \"name\": \"j\",\n \"sid\": \"S-1-x\"}]\n}\n",
         "network.json:3: \"S-1-x\" is not a SID"},
        {"network.json", "{\n  \"hosts\": {\"10.0.0.300\": \"pc\"}\n}\n",
         "network.json:2: \"10.0.0.300\" is not an IPv4 address"},
        {"network.json", "{\n  \"providers\": [\n  ]\n  oops\n}\n", "network.json:4: syntax error"},
        {"machines/PC1/machine.json", "{\n  \"adminShare\": \"write\"\n}\n",
         "machine.json:2: \"adminShare\" must be \"none\", \"read\" or \"full\""},
        {"machines/PC1/machine.json", "{\n  \"fileDelayMs\": -1\n}\n",
         "machine.json:2: \"fileDelayMs\" must lie between 0 and 60000"},
        {"machines/PC1/machine.json", "[1, 2]",
         "machine.json:1: the description must be an object"},
        {"network.json",
         "{\n  \"providers\": [{\"name\": \"P\", \"domains\": [{\"name\": \"D\",\n    "
         "\"machines\": [\"PC1\",\n      \"..\"]}]}]\n}\n",
         "network.json:4: \"..\" is not a machine name"},
        {"network.json", "{\n  \"localMachine\": \"A/B\"\n}\n",
         "network.json:2: \"A/B\" is not a machine name"},
        // Refused before the tree is built: freeing one so deep would overflow the stack.
        {"network.json",
         "{\"providers\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
         "network.json:1: lists and objects nested deeper than 64 levels"},
        {"machines/PC1/machine.json",
         "{\n  \"domain\":\n" + std::string(100000, '[') + std::string(100000, ']') + "}",
         "machine.json:3: lists and objects nested deeper than 64 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 100));
        // A fresh builder for each case, so one bad description cannot affect the next.
        LabBuilder fresh;
        fresh.Machine("PC1");
        fresh.Write();
        WriteFile(fresh.Root() + "/" + c.file, c.text);
        // Reads every description and returns the complaint. It must contain the message and begin
        // with the full lab path.
        std::string complaint = lab::test::CheckLab();
        EXPECT_NE(std::string::npos, complaint.find(c.message)) << complaint;
        EXPECT_EQ(0u, complaint.find(fresh.Root())) << complaint;
    }
}

TEST_F(LabRegistry, CurrentUserRefusesWhatItsFileCannotHold) {
    lab.Write();
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Quill", 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    DWORD one = 1;
    const auto* data = reinterpret_cast<const BYTE*>(&one);
    // Names with CR or LF are refused for values and subkeys alike, since a line break cannot be
    // held in the line-based .reg file.
    for (const char* name : {"Two\r\nLines", "Line\nFeed", "Carriage\rReturn"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ERROR_INVALID_PARAMETER, RegSetValueExA(key, name, 0, REG_DWORD, data, 4));
        HKEY sub = nullptr;
        EXPECT_EQ(ERROR_INVALID_PARAMETER, RegCreateKeyExA(key, name, 0, nullptr, 0, KEY_ALL_ACCESS,
                                                           nullptr, &sub, nullptr));
    }
    // 512 levels below the root, as Windows allows, and not one more.
    std::string deepest = "Software";
    // Software plus 511 levels of k makes 512 levels.
    for (int level = 1; level < 512; ++level) {
        deepest += "\\k";
    }
    HKEY deep = nullptr;
    EXPECT_EQ(ERROR_INVALID_PARAMETER,
              RegCreateKeyExA(HKEY_CURRENT_USER, (deepest + "\\k").c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &deep, nullptr));
    // Relative to Software\Quill the same path would go two levels deeper, past 512, so it is
    // refused too.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegCreateKeyExA(key, deepest.c_str(), 0, nullptr, 0,
                                                       KEY_ALL_ACCESS, nullptr, &deep, nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, deepest.c_str(), 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &deep, nullptr));
    RegCloseKey(deep);
    // A value set after the refused calls shows the hive can still be written.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "Kept", 0, REG_DWORD, data, 4));
    RegCloseKey(key);

    // After reading the file again, both the value and the deepest key are still there.
    lab::test::Reset(); // as a new process would: read the file again
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Quill", 0, KEY_READ, &key));
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "Kept", nullptr, nullptr, nullptr, nullptr));
    RegCloseKey(key);
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, deepest.c_str(), 0, KEY_READ, &deep));
    RegCloseKey(deep);
}

TEST_F(LabRegistry, KeyDeniedForWritingStillOpensForReading) {
    lab.Write();
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Locked\\Inner", 0,
                                             nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegCloseKey(key);
    // Denies opening this one key for writing.
    lab::test::DenyOpen("HKEY_CURRENT_USER\\Software\\Locked");
    for (REGSAM access : {REGSAM{KEY_ALL_ACCESS}, REGSAM{KEY_WRITE}, REGSAM{KEY_SET_VALUE}}) {
        SCOPED_TRACE(access);
        // The deny applies whatever the case of the path, to both open and create, for every
        // access that includes writing.
        EXPECT_EQ(ERROR_ACCESS_DENIED,
                  RegOpenKeyExA(HKEY_CURRENT_USER, "software\\LOCKED", 0, access, &key));
        EXPECT_EQ(ERROR_ACCESS_DENIED, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Locked", 0,
                                                       nullptr, 0, access, nullptr, &key, nullptr));
    }
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Locked", 0, KEY_READ, &key));
    RegCloseKey(key);
    // Inner opens with full access, so the deny covers only the named key, not the keys below it.
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Locked\\Inner", 0, KEY_ALL_ACCESS, &key));
    RegCloseKey(key);
}

// Readers on every kind of hive and on files while the lab forgets everything,
// again and again: nothing may wait for ever, fail or touch freed memory.
TEST_F(LabRegistry, ResetsWhileOtherThreadsReadTheLab) {
    lab.Local("ADMINPC");
    lab.Machine("ADMINPC").Text(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", "v", "local");
    lab.Machine("PC1").File("C:\\Data\\a.txt", "a");
    lab.Write();
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Quill", 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegCloseKey(key);
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    // Each pass reads a local HKLM value, HKCU, a remote root, a remote share file and a local
    // folder. Any miss is counted rather than asserted, since the readers run on other threads.
    auto read = [&] {
        while (!stop) {
            HKEY k = nullptr;
            LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", 0, KEY_READ, &k);
            failures += rc != ERROR_SUCCESS || QueryText(k, "v") != "local";
            RegCloseKey(k);
            failures += RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Quill", 0, KEY_READ, &k) !=
                        ERROR_SUCCESS;
            RegCloseKey(k);
            failures += Connect("\\\\PC1", HKEY_USERS, k) != ERROR_SUCCESS;
            RegCloseKey(k);
            failures += GetFileAttributesA("\\\\PC1\\C$\\Data\\a.txt") == INVALID_FILE_ATTRIBUTES;
            failures += GetFileAttributesA("C:\\WINDOWS\\system32") == INVALID_FILE_ATTRIBUTES;
        }
    };
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back(read);
    }
    // 2000 Resets while the readers run. The test fails if any read fails, blocks for ever or uses
    // memory a Reset freed.
    for (int i = 0; i < 2000; ++i) {
        lab::test::Reset();
    }
    // Stopped only after all the Resets, then joined, so failures is final when checked.
    stop = true;
    for (std::thread& t : readers) {
        t.join();
    }
    EXPECT_EQ(0, failures.load());
}

// A machine that answers slowly, and one that never answers: its callers wait
// until their call is cancelled, as on a machine that is switched off.
TEST_F(LabRegistry, SlowAndSilentMachinesKeepTheirCallersWaiting) {
    // SLOW answers after 30 ms, so the two calls below take at least 60 ms. SILENT never answers.
    lab.Machine("SLOW").MachineJson("answerDelayMs", "30").File("C:\\a.txt", "a");
    lab.Machine("SILENT").MachineJson("answers", "false").File("C:\\a.txt", "a");
    lab.Write();
    auto started = std::chrono::steady_clock::now();
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("\\\\SLOW\\C$\\a.txt"));
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, Connect("\\\\SLOW", HKEY_LOCAL_MACHINE, key));
    RegCloseKey(key);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(60));

    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call == 0 ? "registry" : "share");
        std::atomic<DWORD> id{0};
        // Starts at -1, so a result never stored cannot pass as ERROR_OPERATION_ABORTED.
        std::atomic<long> result{-1};
        std::thread caller([&] {
            id = GetCurrentThreadId();
            HKEY k = nullptr;
            // The first pass connects the registry. The second reads a share file and turns a
            // failure into its last-error code.
            result = call == 0 ? Connect("\\\\SILENT", HKEY_LOCAL_MACHINE, k)
                     : GetFileAttributesA("\\\\SILENT\\C$\\a.txt") == INVALID_FILE_ATTRIBUTES
                         ? static_cast<long>(GetLastError())
                         : 0;
        });
        // OpenThread needs the caller's id, so the test waits until the thread has published it.
        while (id == 0) {
            std::this_thread::yield();
        }
        HANDLE thread = OpenThread(THREAD_TERMINATE, FALSE, id);
        ASSERT_NE(nullptr, thread);
        // Cancelled only once it waits: until then there is nothing to cancel.
        while (!CancelSynchronousIo(thread)) {
            EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_FOUND), GetLastError());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        caller.join();
        CloseHandle(thread);
        // Both kinds of call end with ERROR_OPERATION_ABORTED when cancelled.
        EXPECT_EQ(ERROR_OPERATION_ABORTED, result.load());
    }
}
