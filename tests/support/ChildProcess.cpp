/*
 * Starts child processes on POSIX with posix_spawn and waits for them with waitpid, using the pid
 * itself as the ChildProcess value. SpawnProgram builds argv and envp as pointer arrays into local
 * string vectors, which must live until posix_spawn returns.
 */
#include "ChildProcess.h"

#include "platform/LabTest.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

ChildProcess SpawnProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const Environment& env) {
    std::vector<std::string> args = {program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<std::string> vars;
    // The child gets this process's whole environment with env's pairs appended after it.
    for (char** e = environ; *e != nullptr; ++e) {
        vars.emplace_back(*e);
    }
    for (const auto& [name, value] : env) {
        vars.push_back(name + "=" + value);
    }
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& v : vars) {
        envp.push_back(v.data());
    }
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
        return -1;
    }
    return pid;
}

ChildProcess SpawnTest(const std::string& test, const Environment& env) {
    // /proc/self/exe re-runs this same binary; the filter picks one test and the flag lets a
    // DISABLED_ test run.
    return SpawnProgram("/proc/self/exe",
                        {"--gtest_filter=" + test, "--gtest_also_run_disabled_tests"}, env);
}

int ChildExitCode(ChildProcess child) {
    int status = 0;
    // -1 covers a child that never started, a failed wait, and one ended by a signal rather than
    // an exit.
    if (child <= 0 || waitpid(static_cast<pid_t>(child), &status, 0) != child ||
        !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

bool ChildPassed(ChildProcess child) {
    return ChildExitCode(child) == 0;
}

void DelayFileWrites(int milliseconds) {
    lab::test::DelayFileWrites(milliseconds);
}

} // namespace testsupport
