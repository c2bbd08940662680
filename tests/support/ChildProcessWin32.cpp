#include "ChildProcess.h"

#include "platform/WinApi.h"

#include "support/ModuleDfx.h"

namespace testsupport {

ChildProcess SpawnTest(const std::string& test,
                       const std::vector<std::pair<std::string, std::string>>& env) {
    const std::string self = DfxExecutablePath();
    std::string commandLine =
        "\"" + self + "\" --gtest_filter=" + test + " --gtest_also_run_disabled_tests";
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
    if (!CreateProcessA(self.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, block.data(),
                        nullptr, &startup, &process)) {
        return -1;
    }
    CloseHandle(process.hThread);
    return reinterpret_cast<ChildProcess>(process.hProcess);
}

bool ChildPassed(ChildProcess child) {
    if (child == -1) {
        return false;
    }
    HANDLE process = reinterpret_cast<HANDLE>(child);
    DWORD code = 1;
    bool ended = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 &&
                 GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return ended && code == 0;
}

void DelayFileWrites(int /*milliseconds*/) {}

} // namespace testsupport
