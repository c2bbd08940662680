// The .reg reader of the lab against arbitrary bytes: a file a tester drops in
// may be anything. What it accepts must write back in the REGEDIT4 form and read
// again to the same hive (the same text when written once more).
#include "platform/lab/LabError.h"
#include "platform/lab/RegFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const char* root : {"HKEY_LOCAL_MACHINE", "HKEY_USERS"}) {
        try {
            auto hive = lab::ParseRegFile(bytes, "fuzz.reg", root);
            const std::string written = lab::WriteRegFile(*hive);
            auto again = lab::ParseRegFile(written, "again.reg", root);
            if (lab::WriteRegFile(*again) != written) {
                std::abort();
            }
        } catch (const lab::LabError&) {
            // refused, with the line and the fault: the expected answer to a bad file
        }
    }
    return 0;
}
