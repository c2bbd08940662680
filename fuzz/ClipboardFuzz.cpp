// The clipboard form of queue items against arbitrary text, as anything may be
// on the clipboard when the user pastes: every line taken as an item must give
// back the same item through its own clipboard line, and fields split from any
// text must join and split again to the same fields.
#include "support/ListItemsDfx.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& line : DfxSplitLines(text)) {
        TListItem item;
        if (DfxItemFromClipboardLine(line, item)) {
            TListItem again;
            if (!DfxItemFromClipboardLine(DfxItemToClipboardLine(item, true), again) ||
                again != item) {
                std::abort();
            }
        }
    }
    const auto fields = DfxSplitCommaText(text);
    if (DfxSplitCommaText(DfxCommaText(fields)) != fields) {
        std::abort();
    }
    return 0;
}
