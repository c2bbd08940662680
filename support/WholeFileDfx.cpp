#include "WholeFileDfx.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::error_code LastErrno() {
    // A library that fails without saying why still fails: EIO stands in.
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

// Writes and closes `temp`; false with the reason in `error`.
bool WriteWhole(const std::string& temp, std::string_view bytes, std::error_code& error) {
    errno = 0;
    std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(temp.c_str(), "wb"));
    if (!file) {
        error = LastErrno();
        return false;
    }
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        error = LastErrno();
        return false;
    }
    errno = 0;
    // Closing reports what the buffers held back, such as a full disk.
    if (std::fclose(file.release()) != 0) {
        error = LastErrno();
        return false;
    }
    return true;
}

// The system's reason as the end of a sentence: without its own line break or full stop.
std::string Reason(const std::error_code& error) {
    std::string text = error.message();
    while (!text.empty() &&
           (std::isspace(static_cast<unsigned char>(text.back())) != 0 || text.back() == '.')) {
        text.pop_back();
    }
    return text;
}

bool WriteReplacing(const std::string& path, std::string_view bytes, std::error_code& error) {
    // A name nobody picks for a file of their own, so that none is overwritten. One
    // left by an earlier failure, or a link planted there, goes first, so that the
    // write does not go through it.
    const std::string temp = path + ".~quillmark-tmp";
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    if (!WriteWhole(temp, bytes, error)) {
        std::filesystem::remove(temp, ignored);
        return false;
    }
    std::filesystem::rename(temp, path, error); // replaces the old file, also on Windows
    if (error) {
        std::filesystem::remove(temp, ignored);
        return false;
    }
    return true;
}

} // namespace

bool DfxWriteFileReplacing(const std::string& path, std::string_view bytes) {
    std::error_code ignored;
    return WriteReplacing(path, bytes, ignored);
}

bool DfxWriteFileReplacing(const std::string& path, std::string_view bytes, std::string& error) {
    std::error_code reason;
    if (!WriteReplacing(path, bytes, reason)) {
        error = "Cannot save file " + path + ": " + Reason(reason) + ".";
        return false;
    }
    return true;
}

bool DfxReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Cannot open file " + path;
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "Cannot read file " + path;
        return false;
    }
    return true;
}
