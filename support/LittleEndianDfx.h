// Little-endian integers appended to or patched into a byte string, as binary
// file formats of Windows store them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline void DfxPutLE16(std::string& out, uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

inline void DfxPutLE32(std::string& out, uint32_t value) {
    DfxPutLE16(out, value & 0xFFFF);
    DfxPutLE16(out, value >> 16);
}

inline void DfxSetLE16(std::string& out, std::size_t at, uint32_t value) {
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

inline void DfxSetLE32(std::string& out, std::size_t at, uint32_t value) {
    DfxSetLE16(out, at, value & 0xFFFF);
    DfxSetLE16(out, at + 2, value >> 16);
}
