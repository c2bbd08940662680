/*
 * Exercises the Win32 file, search and named-mutex calls from platform/WinApi.h as the lab answers
 * them on a POSIX host. Paths of the form \\machine\C$\... map to folders under the lab root that
 * LabBuilder writes. The LabFiles fixture builds five machines: the local one, PC1 with files
 * carrying attributes, one with a read-only share, one with no share and one unreachable. TearDown
 * checks that the count of open handles matches SetUp, so every test must close what it opens. The
 * tests cover path mapping and error codes, share rights, attributes, links, keeping each machine
 * inside its own folder, and listings. The LabLock tests check named mutex ownership across
 * threads and processes and the rules for the lock folder.
 */
#include "support/ChildProcess.h"
#include "support/LabBuilder.h"

#include "platform/LabTest.h"
#include "platform/WinApi.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using testsupport::Exists;
using testsupport::LabBuilder;
using testsupport::ReadFile;

namespace {

// Collects every name a search returns. An empty list means FindFirstFileA failed, and the caller
// can still read GetLastError. A finished search must end with ERROR_NO_MORE_FILES, and the handle
// is closed so the fixture's count balances.
std::vector<std::string> List(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        names.emplace_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_FILES), GetLastError());
    FindClose(h);
    return names;
}

class LabFiles : public ::testing::Test {
protected:
    void SetUp() override {
        handles_ = lab::test::OpenHandleCount(); // the program's log may hold its lock
        lab.Local("ADMINPC");
        lab.Machine("ADMINPC").File("C:\\Backups\\local.txt", "local");
        lab.Machine("PC1")
            .File("C:\\Docs\\Joe\\Readme.txt", "hello")
            .File("C:\\Docs\\Joe\\ReadOnly.url")
            .Attributes("C:\\Docs\\Joe\\ReadOnly.url", FILE_ATTRIBUTE_READONLY)
            .File("C:\\Docs\\Joe\\Hidden.url")
            .Attributes("C:\\Docs\\Joe\\Hidden.url", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)
            .Folder("C:\\Docs\\Joe\\Sub");
        // Share("read") lets RO be read but not changed, Share("none") refuses CLOSED entirely,
        // and GONE cannot be reached at all.
        lab.Machine("RO").Share("read").File("C:\\Data\\a.txt", "a");
        lab.Machine("CLOSED").Share("none").File("C:\\Data\\a.txt", "a");
        lab.Machine("GONE").Unreachable().File("C:\\Data\\a.txt", "a");
        // Nothing exists on disk until Write, so a test that adds to the lab must call Write
        // again, as the link tests do.
        lab.Write();
    }
    // A handle left open by any test makes the counts differ and fails that test here.
    void TearDown() override { EXPECT_EQ(handles_, lab::test::OpenHandleCount()); }
    LabBuilder lab;
    int handles_ = 0;
};

} // namespace

TEST_F(LabFiles, SharePathsMapToMachineDrivesWithoutRegardToCase) {
    // HostPath names the host file behind a machine's drive path, so results can be checked
    // outside the emulated calls.
    EXPECT_EQ("hello", ReadFile(lab.Machine("PC1").HostPath("C:\\Docs\\Joe\\Readme.txt")));
    std::string copy = lab.Scratch() + "/copy.txt";
    // Machine, share, folder and file names all match without regard to case.
    ASSERT_TRUE(CopyFileA("\\\\pc1\\c$\\DOCS\\joe\\readme.TXT", copy.c_str(), TRUE));
    EXPECT_EQ("hello", ReadFile(copy));
    // A drive path is this computer's own drive in the lab.
    ASSERT_TRUE(CopyFileA("C:\\backups\\LOCAL.txt", (lab.Scratch() + "\\local.txt").c_str(), TRUE));
    EXPECT_EQ("local", ReadFile(lab.Scratch() + "/local.txt"));
    // ".." never leaves the drive of the share.
    EXPECT_TRUE(CreateDirectoryA("\\\\PC1\\C$\\..\\..\\..\\Escape", nullptr));
    EXPECT_TRUE(Exists(lab.Machine("PC1").HostPath("C:\\Escape")));
    EXPECT_FALSE(Exists(lab.Root() + "/Escape"));
    // An unknown or unreachable machine gives ERROR_BAD_NETPATH. A share PC1 lacks, Docs or D$,
    // gives ERROR_BAD_NET_NAME. A machine sharing nothing gives ERROR_ACCESS_DENIED. A missing
    // folder on the way gives ERROR_PATH_NOT_FOUND, and a missing last part gives
    // ERROR_FILE_NOT_FOUND.
    struct Case {
        const char* path;
        DWORD code;
    } cases[] = {
        {"\\\\NOWHERE\\C$\\x", ERROR_BAD_NETPATH},
        {"\\\\GONE\\C$\\Data", ERROR_BAD_NETPATH},
        {"\\\\PC1\\Docs\\x", ERROR_BAD_NET_NAME},
        {"\\\\PC1\\D$\\x", ERROR_BAD_NET_NAME},
        {"\\\\CLOSED\\C$\\Data", ERROR_ACCESS_DENIED},
        {"\\\\PC1\\C$\\Nope\\x", ERROR_PATH_NOT_FOUND},
        {"\\\\PC1\\C$\\Docs\\Nope", ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each failing path yields INVALID_FILE_ATTRIBUTES and leaves its own code in
        // GetLastError.
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(c.path));
        EXPECT_EQ(c.code, GetLastError());
    }
}

TEST_F(LabFiles, ReadOnlyShareRefusesEveryChange) {
    // The read share allows reading and copying out, but each change after that fails with
    // ERROR_ACCESS_DENIED, and the file stays on the host.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("\\\\RO\\C$\\Data\\a.txt"));
    std::string local = lab.Scratch() + "/a.txt";
    EXPECT_TRUE(CopyFileA("\\\\RO\\C$\\Data\\a.txt", local.c_str(), FALSE));
    EXPECT_FALSE(CopyFileA(local.c_str(), "\\\\RO\\C$\\Data\\b.txt", FALSE));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    EXPECT_FALSE(SetFileAttributesA("\\\\RO\\C$\\Data\\a.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    EXPECT_FALSE(DeleteFileA("\\\\RO\\C$\\Data\\a.txt"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    // Making and removing folders fail too, though their codes are not checked.
    EXPECT_FALSE(CreateDirectoryA("\\\\RO\\C$\\Data\\New", nullptr));
    EXPECT_FALSE(RemoveDirectoryA("\\\\RO\\C$\\Data"));
    EXPECT_TRUE(Exists(lab.Machine("RO").HostPath("C:\\Data\\a.txt")));
}

TEST_F(LabFiles, AttributesAndTheRulesWindowsKeepsForThem) {
    const std::string dir = "\\\\PC1\\C$\\Docs\\Joe\\";
    // A file with no marks reports FILE_ATTRIBUTE_NORMAL rather than zero, and a folder reports
    // FILE_ATTRIBUTE_DIRECTORY alone.
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL),
              GetFileAttributesA((dir + "Readme.txt").c_str()));
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_READONLY),
              GetFileAttributesA((dir + "ReadOnly.url").c_str()));
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
              GetFileAttributesA((dir + "Hidden.url").c_str()));
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY),
              GetFileAttributesA((dir + "Sub").c_str()));
    // Read-only is the owner's write bit.
    struct stat st {};
    ASSERT_EQ(0, stat(lab.Machine("PC1").HostPath("C:\\Docs\\Joe\\ReadOnly.url").c_str(), &st));
    // The read-only file's owner write bit is cleared on the host.
    EXPECT_EQ(0u, st.st_mode & S_IWUSR);

    // A read-only file cannot be deleted, and neither a read-only nor a hidden system file can be
    // overwritten by a copy.
    EXPECT_FALSE(DeleteFileA((dir + "ReadOnly.url").c_str()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    EXPECT_FALSE(CopyFileA((dir + "Readme.txt").c_str(), (dir + "ReadOnly.url").c_str(), FALSE));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    EXPECT_FALSE(CopyFileA((dir + "Readme.txt").c_str(), (dir + "Hidden.url").c_str(), FALSE));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    // With the fail-if-exists flag set, copying onto an existing file gives ERROR_FILE_EXISTS.
    EXPECT_FALSE(CopyFileA((dir + "Hidden.url").c_str(), (dir + "Readme.txt").c_str(), TRUE));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_EXISTS), GetLastError());
    // Readme.txt and readme.txt name the same file, so copying it onto itself fails and the
    // content stays hello.
    EXPECT_FALSE(CopyFileA((dir + "Readme.txt").c_str(), (dir + "readme.txt").c_str(), FALSE));
    EXPECT_EQ("hello", ReadFile(lab.Machine("PC1").HostPath("C:\\Docs\\Joe\\Readme.txt")));

    // A copy keeps the source's attributes; reset to normal, the file can go.
    ASSERT_TRUE(CopyFileA((dir + "Hidden.url").c_str(), (dir + "Copy.url").c_str(), TRUE));
    // Copy.url takes Hidden.url's hidden and system marks.
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
              GetFileAttributesA((dir + "Copy.url").c_str()));
    // Clearing the read-only mark first is what lets the delete go through.
    ASSERT_TRUE(SetFileAttributesA((dir + "ReadOnly.url").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileA((dir + "ReadOnly.url").c_str()));

    // A file with marks carries the sticky bit, so that listings know which to ask about.
    auto sticky = [&](const char* name) {
        // Reports whether the host file behind the name has S_ISVTX set.
        struct stat file {};
        EXPECT_EQ(0,
                  stat(lab.Machine("PC1").HostPath(std::string("C:\\Docs\\Joe\\") + name).c_str(),
                       &file));
        return (file.st_mode & S_ISVTX) != 0;
    };
    EXPECT_TRUE(sticky("Hidden.url"));
    EXPECT_TRUE(sticky("Copy.url"));
    EXPECT_FALSE(sticky("Readme.txt"));
    // The archive mark needs storing, so the sticky bit stays even beside read-only, which the
    // mode bits hold on their own.
    ASSERT_TRUE(SetFileAttributesA((dir + "Copy.url").c_str(),
                                   FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_TRUE(sticky("Copy.url"));
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE),
              GetFileAttributesA((dir + "Copy.url").c_str()));
    // Back to NORMAL nothing is stored, so the bit is cleared and listings need not ask about this
    // file.
    ASSERT_TRUE(SetFileAttributesA((dir + "Copy.url").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(sticky("Copy.url"));
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL),
              GetFileAttributesA((dir + "Copy.url").c_str()));

    // Docs still holds Joe, so it cannot be removed.
    EXPECT_FALSE(RemoveDirectoryA("\\\\PC1\\C$\\Docs"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_DIR_NOT_EMPTY), GetLastError());
    EXPECT_FALSE(CreateDirectoryA((dir + "Sub").c_str(), nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
    // DeleteFileA refuses a folder; only RemoveDirectoryA takes the empty Sub away.
    EXPECT_FALSE(DeleteFileA((dir + "Sub").c_str()));
    EXPECT_TRUE(RemoveDirectoryA((dir + "Sub").c_str()));
}

TEST_F(LabFiles, MarksAFileCannotKeepAreRefusedNotDropped) {
    // User extended attributes are for files and folders only: a FIFO cannot keep
    // them, as no file on a file system without them can.
    ASSERT_EQ(0, mkfifo(lab.Machine("PC1").HostPath("C:\\Docs\\Joe\\Pipe").c_str(), 0644));
    const char* pipe = "\\\\PC1\\C$\\Docs\\Joe\\Pipe";
    // Hidden, system and archive each need storing, so each is refused with ERROR_NOT_SUPPORTED
    // and the pipe still reads as NORMAL, rather than seeming set.
    for (DWORD marks : {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM,
                        FILE_ATTRIBUTE_ARCHIVE}) {
        SCOPED_TRACE(marks);
        EXPECT_FALSE(SetFileAttributesA(pipe, marks));
        EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_SUPPORTED), GetLastError());
        EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL), GetFileAttributesA(pipe));
    }
    // Marks that need no storing still work.
    EXPECT_TRUE(SetFileAttributesA(pipe, FILE_ATTRIBUTE_NORMAL));
    // Read-only alone is kept in the mode bits, so the pipe can take it.
    EXPECT_TRUE(SetFileAttributesA(pipe, FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_READONLY), GetFileAttributesA(pipe));
}

TEST_F(LabFiles, LinksAreReparsePointsAndRemovingOneKeepsItsTarget) {
    std::string target = lab.Scratch() + "/elsewhere";
    testsupport::WriteFile(target + "/precious.txt", "keep");
    // Link places a host symbolic link to a folder outside the machine, and Write must run again
    // to create it.
    lab.Machine("PC1").Link("C:\\Docs\\Joe\\Jump", target);
    lab.Write();
    DWORD a = GetFileAttributesA("\\\\PC1\\C$\\Docs\\Joe\\Jump");
    // A link to a folder reads as a directory that is also a reparse point.
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT), a);
    // Removing the link leaves the folder it points at, and the file in it, in place.
    EXPECT_TRUE(RemoveDirectoryA("\\\\PC1\\C$\\Docs\\Joe\\Jump"));
    EXPECT_EQ("keep", ReadFile(target + "/precious.txt"));
}

// The lab plays other people's machines with this computer's files: nothing
// reached through a machine's drive may lie outside that machine's folder.
TEST_F(LabFiles, AMachineKeepsToItsOwnFolder) {
    std::string outside = lab.Scratch() + "/outside";
    testsupport::WriteFile(outside + "/Favorites/precious.url", "keep");
    // Documents and Settings links out of the machine, out.url is a file link out, gone.url
    // dangles outside, and Inside links to Sub within PC1. The two raw files have names holding a
    // backslash or a question mark.
    lab.Machine("PC1")
        .Link("C:\\Documents and Settings", outside) // a folder above the files is a link out
        .Link("C:\\Docs\\Joe\\out.url", outside + "/Favorites/precious.url")
        .Link("C:\\Docs\\Joe\\gone.url", outside + "/nothing.url")
        .Link("C:\\Docs\\Joe\\Inside", lab.Machine("PC1").HostPath("C:\\Docs\\Joe\\Sub"))
        .RawFile("C:\\Docs\\Joe", "..\\..\\WINDOWS", "sneaky")
        .RawFile("C:\\Docs\\Joe", "what?.url", "odd");
    lab.Write();
    // A snapshot of the outside tree, compared once every attempt has failed.
    const auto before = testsupport::ReadTree(outside);
    const std::string out = "\\\\PC1\\C$\\Documents and Settings\\Favorites";
    const std::string joe = "\\\\PC1\\C$\\Docs\\Joe\\";
    // Each operation would reach outside PC1's folder, through the linked folder or through a file
    // link that points out or dangles. Every one must fail with ERROR_ACCESS_DENIED.
    struct Case {
        const char* name;
        std::function<bool()> call;
    } cases[] = {
        {"listing",
         [&] {
             WIN32_FIND_DATAA fd;
             return FindFirstFileA((out + "\\*.*").c_str(), &fd) != INVALID_HANDLE_VALUE;
         }},
        {"attributes",
         [&] {
             return GetFileAttributesA((out + "\\precious.url").c_str()) != INVALID_FILE_ATTRIBUTES;
         }},
        {"deleting", [&] { return DeleteFileA((out + "\\precious.url").c_str()) != FALSE; }},
        {"making a folder",
         [&] { return CreateDirectoryA((out + "\\New").c_str(), nullptr) != FALSE; }},
        {"copying out",
         [&] {
             return CopyFileA((out + "\\precious.url").c_str(), (joe + "stolen.url").c_str(),
                              FALSE) != FALSE;
         }},
        {"copying in",
         [&] {
             return CopyFileA((joe + "Readme.txt").c_str(), (out + "\\planted.url").c_str(),
                              FALSE) != FALSE;
         }},
        {"reading through a file link",
         [&] {
             return CopyFileA((joe + "out.url").c_str(), (joe + "x.url").c_str(), FALSE) != FALSE;
         }},
        {"writing through a file link",
         [&] {
             return CopyFileA((joe + "Readme.txt").c_str(), (joe + "out.url").c_str(), FALSE) !=
                    FALSE;
         }},
        {"writing through a dangling link",
         [&] {
             return CopyFileA((joe + "Readme.txt").c_str(), (joe + "gone.url").c_str(), FALSE) !=
                    FALSE;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    }
    // Nothing outside changed, and writing through the dangling link did not create its target.
    EXPECT_EQ(before, testsupport::ReadTree(outside));
    EXPECT_FALSE(Exists(outside + "/nothing.url"));

    // A link within the machine is followed; names Windows cannot hold are not listed.
    EXPECT_TRUE(CopyFileA("\\\\PC1\\C$\\Docs\\Joe\\Readme.txt",
                          "\\\\PC1\\C$\\Docs\\Joe\\Inside\\copy.txt", FALSE));
    EXPECT_EQ("hello", ReadFile(lab.Machine("PC1").HostPath("C:\\Docs\\Joe\\Sub\\copy.txt")));
    // After . and .., names are compared without case. The two raw names are left out and a
    // complaint is logged instead. stolen.url and x.url are absent because those copies failed.
    EXPECT_EQ((std::vector<std::string>{".", "..", "gone.url", "Hidden.url", "Inside", "out.url",
                                        "Readme.txt", "ReadOnly.url", "Sub"}),
              List("\\\\PC1\\C$\\Docs\\Joe\\*.*"));
    EXPECT_NE(std::string::npos, lab::test::LastComplaint().find("a name Windows cannot hold"));

    // A drive's root folder stays, and a path longer than Windows takes reaches nothing.
    EXPECT_FALSE(RemoveDirectoryA("\\\\PC1\\C$\\"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    EXPECT_TRUE(Exists(lab.Machine("PC1").HostPath("C:\\")));
    // A folder name of MAX_PATH characters pushes the whole path past MAX_PATH, so the call fails
    // with ERROR_FILENAME_EXCED_RANGE.
    const std::string tooLong = "\\\\PC1\\C$\\Docs\\" + std::string(MAX_PATH, 'x');
    EXPECT_FALSE(CreateDirectoryA(tooLong.c_str(), nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE), GetLastError());
}

TEST_F(LabFiles, SearchesListLikeNtfs) {
    // PC1's folder as the fixture wrote it, with names compared without case after . and ..
    EXPECT_EQ(
        (std::vector<std::string>{".", "..", "Hidden.url", "Readme.txt", "ReadOnly.url", "Sub"}),
        List("\\\\PC1\\C$\\Docs\\Joe\\*.*"));
    // *.TXT matches without case and does not take in ReadOnly.url.
    EXPECT_EQ((std::vector<std::string>{"Readme.txt"}), List("\\\\PC1\\C$\\Docs\\Joe\\*.TXT"));
    // A name with no wildcard returns the entry in its stored spelling, Joe.
    EXPECT_EQ((std::vector<std::string>{"Joe"}), List("\\\\PC1\\C$\\Docs\\JOE"));
    // No "." and ".." at the root of a drive.
    EXPECT_EQ((std::vector<std::string>{"Docs", "WINDOWS"}), List("\\\\PC1\\C$\\*"));
    WIN32_FIND_DATAA fd;
    // A missing folder gives ERROR_PATH_NOT_FOUND, and a folder with no match gives
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileA("\\\\PC1\\C$\\Nowhere\\*.*", &fd));
    EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
    EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileA("\\\\PC1\\C$\\Docs\\Joe\\*.zip", &fd));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

TEST(LabLock, NamedLockHoldsOffOtherThreadsAndProcesses) {
    // The process ID in the name keeps parallel runs from sharing one lock.
    std::string name = "quillmark-test-lock-" + std::to_string(getpid());
    HANDLE mine = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(nullptr, mine);
    // Created unowned and then taken by waiting. The second wait succeeds at once, so the hold
    // count is two, and the release below leaves one hold.
    ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(mine, 1000));
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0),
              WaitForSingleObject(mine, 0)); // the owner may again
    EXPECT_TRUE(ReleaseMutex(mine));

    // Starts at a value that is neither WAIT_TIMEOUT nor WAIT_OBJECT_0, so a thread that never
    // stored a result cannot pass.
    std::atomic<DWORD> other{12345};
    // Another thread opens the same name and cannot take the mutex within 50 ms while this thread
    // still holds it once.
    std::thread t([&] {
        HANDLE theirs = CreateMutexA(nullptr, FALSE, name.c_str());
        other = WaitForSingleObject(theirs, 50);
        CloseHandle(theirs);
    });
    t.join();
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), other.load());
    // A separate process likewise finds the lock held.
    EXPECT_TRUE(testsupport::ChildPassed(testsupport::SpawnTest(
        "LabLockChild.DISABLED_FindsTheLockHeld", {{"QUILLMARK_TEST_LOCK", name}})));

    // This release drops the last hold, so the next call fails because this thread no longer owns
    // the mutex.
    EXPECT_TRUE(ReleaseMutex(mine));
    EXPECT_FALSE(ReleaseMutex(mine)); // no longer the owner
    // Now free, the lock goes to another thread at once, which releases it before closing.
    t = std::thread([&] {
        HANDLE theirs = CreateMutexA(nullptr, FALSE, name.c_str());
        other = WaitForSingleObject(theirs, 50);
        ReleaseMutex(theirs);
        CloseHandle(theirs);
    });
    t.join();
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), other.load());
    CloseHandle(mine);
}

// The other process of the test above.
TEST(LabLockChild, DISABLED_FindsTheLockHeld) {
    // The lock name comes from the environment the parent sets.
    const char* name = std::getenv("QUILLMARK_TEST_LOCK");
    ASSERT_NE(nullptr, name);
    HANDLE theirs = CreateMutexA(nullptr, FALSE, name);
    // The parent holds the lock throughout, so a 100 ms wait times out.
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(theirs, 100));
    CloseHandle(theirs);
}

TEST(LabLock, LockFolderMustBeThisUsersAlone) {
    testsupport::TempDir runtime;
    // Lock folders live under XDG_RUNTIME_DIR, here a temporary folder, in a subfolder named with
    // the user ID.
    testsupport::ScopedEnv env("XDG_RUNTIME_DIR", runtime.Path());
    const std::string folder = runtime / ("quillmark-locks-" + std::to_string(getuid()));
    const std::string elsewhere = runtime / "elsewhere";
    ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0700));
    const std::string lockName = "quillmark-test-folder-" + std::to_string(getpid());
    // works says whether CreateMutexA returns a handle, and folderRefused whether the folder
    // itself is rejected with the logged complaint. A bad folder and a lock file that is a link
    // both fail with ERROR_ACCESS_DENIED, but only the folder cases complain.
    struct Case {
        const char* what;
        void (*make)(const std::string& folder, const std::string& elsewhere,
                     const std::string& lockName);
        bool works;
        bool folderRefused;
    } cases[] = {
        {"a link to a folder",
         [](const std::string& f, const std::string& e, const std::string&) {
             symlink(e.c_str(), f.c_str());
         },
         false, true},
        {"a folder others may use",
         [](const std::string& f, const std::string&, const std::string&) {
             mkdir(f.c_str(), 0700);
             // mkdir's mode is cut by the umask, so chmod sets 0777 afterwards.
             chmod(f.c_str(), 0777);
         },
         false, true},
        {"a file",
         [](const std::string& f, const std::string&, const std::string&) {
             testsupport::WriteFile(f, "");
         },
         false, true},
        {"a lock file that is a link",
         [](const std::string& f, const std::string& e, const std::string& name) {
             mkdir(f.c_str(), 0700);
             // Points the lock file's name at a file that does not exist yet, so following the
             // link would create planted elsewhere.
             symlink((e + "/planted").c_str(), (f + "/" + name).c_str());
         },
         false, false},
        {"a folder of ours",
         [](const std::string& f, const std::string&, const std::string&) {
             mkdir(f.c_str(), 0700);
         },
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh lab state and no lock folder, and the case text is
        // appended to the lock name so each case uses its own name.
        lab::test::Reset();
        std::filesystem::remove_all(folder);
        c.make(folder, elsewhere, lockName + c.what);
        HANDLE lock = CreateMutexA(nullptr, FALSE, (lockName + c.what).c_str());
        EXPECT_EQ(c.works, lock != nullptr);
        if (lock != nullptr) {
            CloseHandle(lock);
        } else {
            EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
        }
        // No case may create a file through the planted link.
        EXPECT_FALSE(Exists(elsewhere + "/planted"));
        // Only the three folder cases log the folder complaint; the others leave LastComplaint
        // empty.
        EXPECT_EQ(c.folderRefused
                      ? folder + ": the lock folder must be a folder of this user with mode 0700"
                      : "",
                  lab::test::LastComplaint());
    }
}
