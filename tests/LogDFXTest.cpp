#include "support/LogDFX.h"
#include "support/ExceptionDfx.h"

#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include "platform/WinApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2) {
        lines.push_back(text.substr(start, at - start));
    }
    EXPECT_EQ(start, text.size()) << "a line without CR LF at the end";
    return lines;
}

// The system's text for `code` as the log writes it. Windows and Wine word
// their texts differently; what matters here is where the text goes.
std::string ErrorText(DWORD code) {
    SetLastError(code);
    std::string text = DfxLastErrorText();
    SetLastError(0);
    return text;
}

constexpr int kLogThreads = 8;
constexpr int kLogLines = 40;
constexpr const char* kLogTail = "of a line long enough to be torn if writes mixed";

// Points the program's log at a file of the test's own for the test's length.
class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = DfxLog.FileName();
        path_ = dir_ / "Quillmark.Log";
        DfxLog.SetFileName(path_);
        SetLastError(0);
    }
    void TearDown() override { DfxLog.SetFileName(saved_); }
    TempDir dir_;
    std::string path_;
    std::string saved_;
};

} // namespace

TEST(LogNames, FileAndLockNames) {
    EXPECT_EQ("C:\\Tools\\Admin.Log", DfxLogFileNameFor("C:\\Tools\\Admin.exe"));
    EXPECT_EQ("C:\\My.Tools\\admin.Log", DfxLogFileNameFor("C:\\My.Tools\\admin"));
    EXPECT_EQ("/opt/quillmark/quillmark.Log", DfxLogFileNameFor("/opt/quillmark/quillmark"));
    std::string name = DfxDefaultLogFileName();
    EXPECT_EQ("core_tests.Log", name.substr(name.find_last_of("\\/") + 1));
    EXPECT_EQ("c:.tools.admin.log", TDfxLog::LockNameFor("C:\\Tools\\Admin.Log"));
}

TEST_F(LogFile, LinesCarryTheLastErrorTextOnlyWhenThereIsOne) {
    DfxLogError("Plain message");
    SetLastError(ERROR_ACCESS_DENIED);
    DfxLogErrorFmt("Error in %s = %s", "TDfxEnumNet.InternalEnumerate",
                   "The network is unavailable.");
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError())
        << "logging changed the last error";
    SetLastError(ERROR_BAD_NETPATH);
    try {
        DfxRaiseLastError();
    } catch (const EErrorMessageException& e) {
        EXPECT_EQ(ErrorText(ERROR_BAD_NETPATH), e.what());
    }
    SetLastError(0);
    try {
        DfxRaiseErrorFmt("Dataset does not contain: %s", "MachineName");
    } catch (const std::exception&) {
        // caught and ignored: it has been logged all the same
    }
    const std::string netPath = ErrorText(ERROR_BAD_NETPATH);
    EXPECT_EQ((std::vector<std::string>{
                  "Plain message",
                  "Error in TDfxEnumNet.InternalEnumerate = The network is unavailable. ERROR: " +
                      ErrorText(ERROR_ACCESS_DENIED),
                  netPath + " ERROR: " + netPath,
                  "Dataset does not contain: MachineName",
              }),
              Lines(ReadFile(path_)));
}

TEST_F(LogFile, FirstWriteOfARunEmptiesTheFileAndANewNameOpensAnother) {
    testsupport::WriteFile(path_, "lines of an earlier run\r\n");
    DfxLog.Close();
    DfxLog.WriteLine("first");
    DfxLog.WriteLine("second");
    EXPECT_EQ("first\r\nsecond\r\n", ReadFile(path_));
    std::string other = dir_ / "Other.Log";
    DfxLog.SetFileName(other);
    EXPECT_FALSE(DfxLog.Opened());
    DfxLog.WriteLine("elsewhere");
    EXPECT_EQ("elsewhere\r\n", ReadFile(other));
    EXPECT_EQ("first\r\nsecond\r\n", ReadFile(path_));
}

TEST_F(LogFile, ItsOwnFailuresRaiseTheStandardException) {
    TDfxLog unnamed;
    try {
        unnamed.WriteLine("x");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("No log file name specified.", e.what());
    }
    TDfxLog nowhere(dir_ / "missing/folder/x.Log");
    try {
        nowhere.WriteLine("x");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ("LogDfx CreateFile, Error: " + ErrorText(ERROR_PATH_NOT_FOUND), e.what());
    }
    // A time-out sets no error of its own: the text is that of the thread's previous error.
    HANDLE held = CreateMutexA(nullptr, FALSE, TDfxLog::LockNameFor(path_).c_str());
    DfxLog.WriteLine("opened");
    std::atomic<bool> holding{false};
    std::atomic<bool> done{false};
    std::thread holder([&] {
        WaitForSingleObject(held, INFINITE);
        holding = true;
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ReleaseMutex(held);
    });
    while (!holding) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    DfxLog.SetLockWaitMs(50);
    const std::string fileNotFound = ErrorText(ERROR_FILE_NOT_FOUND);
    SetLastError(ERROR_FILE_NOT_FOUND);
    try {
        DfxLog.WriteLine("never written");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ("LogDfx WaitForSingleObject, Error: " + fileNotFound, e.what());
    }
    DfxLog.SetLockWaitMs(1000);
    done = true;
    holder.join();
    CloseHandle(held);
    EXPECT_EQ("opened\r\n", ReadFile(path_));
}

TEST_F(LogFile, ThreadsWritingTheirFirstLinesAtOnceOpenTheFileOnce) {
    // Were the file opened twice, the second CREATE_ALWAYS would empty it again.
    for (int round = 0; round < 20; ++round) {
        DfxLog.Close();
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                ++ready;
                while (ready < 4) {
                }
                DfxLog.WriteLine("first line of thread " + std::to_string(t));
            });
        }
        for (auto& t : threads) {
            t.join();
        }
        ASSERT_EQ(4u, Lines(ReadFile(path_)).size()) << "round " << round;
    }
}

// Four copies of the program, started one after the other, each with eight
// threads: each copy's first write empties the file while the others write. No
// line may be torn, none may be lost once written after the last emptying, and
// the file never holds a hole of NUL bytes.
TEST_F(LogFile, CopiesOfTheProgramAppendWholeLinesWhileOthersEmptyTheFile) {
    constexpr int kCopies = 4;
    std::vector<testsupport::ChildProcess> children;
    for (int copy = 0; copy < kCopies; ++copy) {
        children.push_back(
            testsupport::SpawnTest("LogChild.DISABLED_AppendsLines",
                                   {{"QUILLMARK_TEST_LOG", path_},
                                    {"QUILLMARK_TEST_COPY", std::to_string(copy)},
                                    {"QUILLMARK_TEST_DELAY_MS", std::to_string(copy * 15)}}));
    }
    for (testsupport::ChildProcess child : children) {
        ASSERT_TRUE(testsupport::ChildPassed(child));
    }
    const std::string text = ReadFile(path_);
    EXPECT_EQ(std::string::npos, text.find('\0')) << "a hole in the file";
    // Each thread's lines arrive in order; an emptying takes the ones before it,
    // so what is left of each thread is its last lines, without a gap.
    std::map<std::string, std::vector<int>> byThread;
    for (const std::string& line : Lines(text)) {
        int copy = -1;
        int thread = -1;
        int number = -1;
        char tail[64] = {};
        ASSERT_EQ(4, std::sscanf(line.c_str(), "copy %d thread %d line %d %63[a-z ]", &copy,
                                 &thread, &number, tail))
            << "a torn line: " << line;
        EXPECT_STREQ(kLogTail, tail) << line;
        byThread[std::to_string(copy) + "/" + std::to_string(thread)].push_back(number);
    }
    for (const auto& [thread, numbers] : byThread) {
        SCOPED_TRACE(thread);
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            EXPECT_EQ(kLogLines - static_cast<int>(numbers.size() - i), numbers[i]);
        }
    }
    // Whichever copy emptied the file last did so before any line of its own.
    int whole = 0;
    for (int copy = 0; copy < kCopies; ++copy) {
        int lines = 0;
        for (int t = 0; t < kLogThreads; ++t) {
            lines +=
                static_cast<int>(byThread[std::to_string(copy) + "/" + std::to_string(t)].size());
        }
        whole += lines == kLogThreads * kLogLines ? 1 : 0;
    }
    EXPECT_GE(whole, 1);
}

// One copy of the test above.
TEST(LogChild, DISABLED_AppendsLines) {
    const char* path = std::getenv("QUILLMARK_TEST_LOG");
    ASSERT_NE(nullptr, path);
    const int copy = std::atoi(std::getenv("QUILLMARK_TEST_COPY"));
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::atoi(std::getenv("QUILLMARK_TEST_DELAY_MS"))));
    DfxLog.SetFileName(path);
    testsupport::DelayFileWrites(1); // a wide gap between each seek to the end and its write
    DfxLog.SetLockWaitMs(60000);     // 32 writers take turns; none must give up
    SetLastError(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kLogThreads; ++t) {
        threads.emplace_back([copy, t] {
            for (int i = 0; i < kLogLines; ++i) {
                DfxLogErrorFmt("copy %d thread %d line %d %s", copy, t, i, kLogTail);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
}
