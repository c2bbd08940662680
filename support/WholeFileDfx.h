// Files of this computer read and written whole. Writing never leaves a torn
// file: the bytes go to a temporary file beside it, which then replaces it.
#pragma once

#include <string>
#include <string_view>

// False when the file cannot be written; the old file, if any, is then unchanged
// and no temporary file is left.
bool DfxWriteFileReplacing(const std::string& path, std::string_view bytes);
// The same, and on failure `error` holds the text for the user: "Cannot save file
// <name>: <the system's reason>."
bool DfxWriteFileReplacing(const std::string& path, std::string_view bytes, std::string& error);

// The whole file; false with "Cannot open file <name>" or "Cannot read file
// <name>" in `error`.
bool DfxReadWholeFile(const std::string& path, std::string& bytes, std::string& error);
