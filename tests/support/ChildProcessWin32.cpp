/*
 * Win32 side of the child-process helpers: SpawnProgram quotes each argument into one command line
 * and hands CreateProcessA an environment block, returning the process handle as the ChildProcess
 * value. ChildExitCode waits on that handle and then closes it, so each child can be waited on
 * once.
 */
#include "ChildProcess.h"

#include "platform/WinApi.h"

#include "support/ModuleDfx.h"

namespace testsupport {

namespace {

// One argument as the C runtime splits a command line: in quotes, a quote and
// the backslashes before it (or before the closing quote) escaped.
void AppendArgument(std::string& commandLine, const std::string& argument) {
    commandLine += " \"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            // Backslashes are held back until it is known whether a quote follows them.
            ++backslashes;
            continue;
        }
        // Before a quote n backslashes become 2n + 1 so the quote stays literal; elsewhere they
        // pass unchanged.
        commandLine.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        commandLine += c;
        backslashes = 0;
    }
    commandLine.append(backslashes * 2, '\\');
    commandLine += '"';
}

} // namespace

ChildProcess SpawnProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const Environment& env) {
    std::string commandLine = "\"" + program + "\"";
    for (const std::string& argument : arguments) {
        AppendArgument(commandLine, argument);
    }
    // This process's environment and the additions, each "NAME=value" ended by
    // a zero, the whole block by another.
    std::string block;
    if (LPCH own = GetEnvironmentStringsA(); own != nullptr) {
        for (LPCH entry = own; *entry != '\0'; entry += std::char_traits<char>::length(entry) + 1) {
            block.append(entry).push_back('\0');
        }
        FreeEnvironmentStringsA(own);
    }
    for (const auto& [name, value] : env) {
        block.append(name + "=" + value).push_back('\0');
    }
    block.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessA may modify the command line buffer, hence the writable data() of the string.
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        block.data(), nullptr, &startup, &process)) {
        return -1;
    }
    // Only the process handle is kept for the wait.
    CloseHandle(process.hThread);
    return reinterpret_cast<ChildProcess>(process.hProcess);
}

ChildProcess SpawnTest(const std::string& test, const Environment& env) {
    return SpawnProgram(DfxExecutablePath(),
                        {"--gtest_filter=" + test, "--gtest_also_run_disabled_tests"}, env);
}

int ChildExitCode(ChildProcess child) {
    if (child == -1) {
        return -1;
    }
    HANDLE process = reinterpret_cast<HANDLE>(child);
    DWORD code = 0;
    const bool ended = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 &&
                       GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return ended ? static_cast<int>(code) : -1;
}

bool ChildPassed(ChildProcess child) {
    return ChildExitCode(child) == 0;
}

void DelayFileWrites(int /*milliseconds*/) {}

} // namespace testsupport
