/*
 * Works on Windows path text, treating "/" like "\" as a separator. The normalisers split a path
 * at separators and drop empty parts. They check each part with DfxIsPlainPathPart and join the
 * parts again with single backslashes. A path is accepted only if it comes out in one written
 * form, and the output argument is set only on success.
 */
#include "PathsDfx.h"

#include <string_view>
#include <vector>

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// The parts between separators; empty parts (doubled or final separators) dropped.
std::vector<std::string> SplitParts(const std::string& path, std::size_t from) {
    // The loop runs one step past the end so that the last part is flushed. From index 3,
    // "C:\a//b\" gives {"a", "b"}.
    std::vector<std::string> parts;
    std::string part;
    for (std::size_t i = from; i <= path.size(); ++i) {
        if (i == path.size() || IsSeparator(path[i])) {
            if (!part.empty()) {
                parts.push_back(std::move(part));
            }
            part.clear();
        } else {
            part.push_back(path[i]);
        }
    }
    return parts;
}

// A backslash goes between parts, but none is added after a "C:\" prefix that already ends in one.
// On the first part that is not plain it returns false with `joined` half built, and both callers
// then throw it away.
bool JoinPlainParts(const std::vector<std::string>& parts, std::string& joined) {
    for (const std::string& part : parts) {
        if (!DfxIsPlainPathPart(part)) {
            return false;
        }
        if (!joined.empty() && joined.back() != '\\') {
            joined += '\\';
        }
        joined += part;
    }
    return true;
}

// Only the first "~" is looked at. "DOCUME~1" is an alias, but "a~b~1" is not, because its first
// "~" is followed by "b".
bool IsShortNameAlias(const std::string& part) {
    const std::size_t tilde = part.find('~');
    return tilde != std::string::npos && tilde + 1 < part.size() && part[tilde + 1] >= '0' &&
           part[tilde + 1] <= '9';
}

} // namespace

// An empty path becomes "\".
std::string IncludeTrailingBackslash(const std::string& path) {
    return !path.empty() && IsSeparator(path.back()) ? path : path + "\\";
}

// Only one separator is removed, so "C:\a\\" becomes "C:\a\".
std::string ExcludeTrailingBackslash(const std::string& path) {
    return !path.empty() && IsSeparator(path.back()) ? path.substr(0, path.size() - 1) : path;
}

// ":" also ends the search, so "C:file" gives "file".
std::string ExtractFileName(const std::string& path) {
    std::size_t sep = path.find_last_of("\\/:");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string ExtractFileDrive(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') {
        return path.substr(0, 2);
    }
    // A UNC path with no share yet, such as "\\srv", returns whole. "\\srv\share\x" gives
    // "\\srv\share".
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        std::size_t server = path.find_first_of("\\/", 2);
        if (server == std::string::npos) {
            return path;
        }
        std::size_t share = path.find_first_of("\\/", server + 1);
        return share == std::string::npos ? path : path.substr(0, share);
    }
    return {};
}

bool HasDriveLetter(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

bool DfxIsPlainPathPart(const std::string& part) {
    // A final "." or blank is refused because Windows drops it, so the part would name another
    // folder than its text says.
    if (part.empty() || part == "." || part == ".." || part.back() == '.' || part.back() == ' ') {
        return false;
    }
    for (char c : part) {
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view(":*?\"<>|\\/").find(c) != std::string_view::npos) {
            return false;
        }
    }
    return !IsShortNameAlias(part);
}

bool DfxNormaliseDrivePath(const std::string& path, std::string& normalised) {
    // The drive must be followed by a separator. "C:" and the drive-relative "C:foo" are refused.
    if (!HasDriveLetter(path) || path.size() < 3 || !IsSeparator(path[2])) {
        return false;
    }
    // "C:/a//b/" becomes "C:\a\b", and "C:\" has no parts, so it stays "C:\".
    std::string joined = path.substr(0, 2) + "\\";
    if (!JoinPlainParts(SplitParts(path, 3), joined)) {
        return false;
    }
    normalised = std::move(joined);
    return true;
}

bool DfxNormaliseSubPath(const std::string& path, std::string& normalised) {
    // Only relative text passes this check. An empty path splits into no parts and comes out as
    // "".
    if (!path.empty() && (IsSeparator(path[0]) || HasDriveLetter(path))) {
        return false;
    }
    std::string joined;
    if (!JoinPlainParts(SplitParts(path, 0), joined)) {
        return false;
    }
    normalised = std::move(joined);
    return true;
}
