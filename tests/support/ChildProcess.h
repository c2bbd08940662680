// Runs one test of this test program again in a process of its own, so that a
// test can play both sides of something shared between processes. The child's
// test is a DISABLED_ one, run only this way.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The child's process id (POSIX) or process handle (Windows); -1 when it could not start.
using ChildProcess = std::intptr_t;

using Environment = std::vector<std::pair<std::string, std::string>>;

// Starts `program` with `arguments`, each handed over as one argument whatever
// its spaces, and `env` added to this process's environment.
ChildProcess SpawnProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const Environment& env = {});
// Starts "this program --gtest_filter=<test>" with `env` added to its environment.
ChildProcess SpawnTest(const std::string& test, const Environment& env);
// Waits for the child; its exit code, or -1 when it did not start or did not exit.
int ChildExitCode(ChildProcess child);
// Waits for the child; true when its test passed.
bool ChildPassed(ChildProcess child);
// Makes each file write of this process wait `milliseconds` between its seek
// and its write, so that copies of the program race for the file's end more
// often. The lab has that seam; the Win32 calls have none, and there the
// writers race as they come.
void DelayFileWrites(int milliseconds);

} // namespace testsupport
