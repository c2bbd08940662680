#include "FileWriteDfx.h"

#include <filesystem>
#include <fstream>

bool DfxWriteFileReplacing(const std::string& path, std::string_view bytes) {
    // A name nobody picks for a file of their own, so that none is overwritten.
    const std::string temp = path + ".~quillmark-tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out.good()) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec); // replaces the old file, also on Windows
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}
