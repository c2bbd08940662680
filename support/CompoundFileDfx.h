// A compound file (an OLE2 structured storage, version 3 with 512-byte sectors)
// written whole from a few streams, as Office 97-2003 documents hold their parts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TCompoundStream {
    std::string Name; // at most 31 characters, no '/', '\\', ':' or '!'
    std::string_view Bytes;
};

// The bytes of a compound file whose root storage holds `streams`. Streams under
// 4,096 bytes go into the mini stream, as readers expect. Throws
// std::invalid_argument for a bad or repeated name, std::length_error for a
// stream of 4 GB or more.
std::string DfxCompoundFileBytes(const std::vector<TCompoundStream>& streams);
