// Writing a whole file so that a failure never leaves it torn: the bytes go to
// a temporary file beside it, which then replaces it.
#pragma once

#include <string>
#include <string_view>

// False when the file cannot be written; the old file, if any, is then unchanged.
bool DfxWriteFileReplacing(const std::string& path, std::string_view bytes);
