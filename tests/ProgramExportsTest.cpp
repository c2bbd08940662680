#include "engine/ProfileDfx.h"

#include "platform/WinApi.h"

#include <gtest/gtest.h>

namespace {

// As the shell folder table finds them: by name, in the running program.
void (*Exported(const char* name))() {
    return reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA(nullptr), name));
}

} // namespace

TEST(ProgramExports, TheProfileFunctionsAreFoundByNameInTheRunningProgram) {
    EXPECT_EQ(reinterpret_cast<void (*)()>(&DfxGetProfileImagePath),
              Exported("DfxGetProfileImagePath"));
    EXPECT_EQ(reinterpret_cast<void (*)()>(&DfxGetProfilesDirectory),
              Exported("DfxGetProfilesDirectory"));
    SetLastError(0);
    EXPECT_EQ(nullptr, Exported("DfxNoSuchFunction"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_PROC_NOT_FOUND), GetLastError());
}
