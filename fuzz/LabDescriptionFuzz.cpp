// The lab's description loader (network.json, machine.json) against arbitrary
// bytes: it must refuse with a complaint or hand over a description whose names
// reach no folder outside the lab.
#include "platform/lab/LabError.h"
#include "platform/lab/LabModel.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        auto net = lab::ParseNetwork(bytes, "network.json");
        for (const lab::Provider& provider : net->providers) {
            for (const lab::Domain& domain : provider.domains) {
                for (const std::string& machine : domain.machines) {
                    if (!lab::IsMachineName(machine)) {
                        std::abort();
                    }
                }
            }
        }
    } catch (const lab::LabError&) {
    }
    try {
        lab::ParseMachine(bytes, "machine.json");
    } catch (const lab::LabError&) {
    }
    return 0;
}
