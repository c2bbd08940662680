/*
 * Test hooks for the lab. Reset calls NoteChange and then the state, registry and model resets, in
 * that order. CheckLab loads the network and each machine listed under the lab root's machines
 * folder, in the order readdir returns them, then calls HiveFile on each machine's HKLM.reg and
 * HKU.reg. It returns the first LabError's message, or an empty string when none was thrown.
 */
#include "../LabTest.h"

#include "LabError.h"
#include "LabMemo.h"
#include "LabModel.h"
#include "LabRegistry.h"
#include "LabState.h"

#include <dirent.h>

#include <vector>

namespace lab {

namespace test {

void Reset() {
    NoteChange(); // nothing seen before is reused
    ResetState();
    ResetRegistry();
    ResetModel();
}

std::string CheckLab() {
    try {
        LoadNetwork();
        std::string machines = LabRoot() + "/machines";
        std::vector<std::string> names;
        // A missing or unreadable machines folder leaves the list empty, so only the network is
        // checked.
        if (DIR* dir = opendir(machines.c_str())) {
            while (dirent* e = readdir(dir)) {
                std::string name = e->d_name;
                if (name != "." && name != "..") {
                    names.push_back(name);
                }
            }
            closedir(dir);
        }
        for (const std::string& name : names) {
            auto machine = LoadMachine(name);
            // A machine for which LoadMachine returns null is skipped without an error.
            if (!machine) {
                continue;
            }
            HiveFile(machine->folder + "/HKLM.reg", "HKEY_LOCAL_MACHINE");
            HiveFile(machine->folder + "/HKU.reg", "HKEY_USERS");
        }
    } catch (const LabError& e) {
        return e.what();
    }
    return {};
}

} // namespace test

} // namespace lab
