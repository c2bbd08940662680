/*
 * Each function opens its own registry object on the program's key, and every exception stops
 * inside the function. Reads then give false, and writes are dropped.
 */
#include "SettingsStore.h"

#include "engine/RegistryDfx.h"

namespace {
const char* const kFirstTimeRun = "FirstTimeRun";
const char* const kShowTips = "ShowTipsNextTime";
} // namespace

bool IsFirstRun() {
    try {
        TDfxRegistry reg;
        // A program key that cannot be opened read-only counts as "not first run", the same as a
        // failure.
        return reg.OpenKeyReadOnly(DFX_PROGRAM_KEY) && !reg.ValueExists(kFirstTimeRun);
    } catch (const std::exception&) {
        return false;
    }
}

void MarkFirstRun() {
    try {
        TDfxRegistry reg;
        if (reg.OpenKey(DFX_PROGRAM_KEY, true)) {
            reg.WriteString(kFirstTimeRun, "1");
        }
    } catch (const std::exception&) {
        // Asked again at the next start: nothing is lost.
    }
}

bool ReadShowTips() {
    try {
        TDfxRegistry reg;
        // Any nonzero stored value means the tips show; a key that does not open means they do
        // not.
        return reg.OpenKey(DFX_PROGRAM_KEY, false) && reg.ReadInteger(kShowTips) != 0;
    } catch (const std::exception&) {
        return false;
    }
}

void WriteShowTips(bool show) {
    try {
        TDfxRegistry reg;
        if (reg.OpenKey(DFX_PROGRAM_KEY, true)) {
            reg.WriteInteger(kShowTips, show ? 1 : 0);
        }
    } catch (const std::exception&) {
        // The choice is not kept; the tips show as before.
    }
}

std::string DfxPlacementFile() {
    // The file name is joined to the directory without a separator, so the directory string must
    // already end in one.
    return GetApplicationDir() + "Settings.ini";
}
