/*
 * Case-insensitive comparison, search and replacement all rest on the byte-wise case maps
 * DfxUpperChar and DfxLowerChar, so every comparison treats a byte and its case partner as equal.
 * Trimming and integer parsing work on the same bytes. The Unicode side goes through one table of
 * code points for bytes 0x80..0x9F: DfxAnsiCodePoint reads it, DfxAnsiFromCodePoint searches it
 * backwards, and the two UTF-8 converters call these one character at a time.
 */
#include "StrUtilsDfx.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// The code points of Windows-1252's bytes 0x80..0x9F (0: undefined).
constexpr uint16_t kAnsiHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

char DfxUpperChar(char c) {
    auto u = static_cast<unsigned char>(c);
    // Both case maps shift Latin-1 letters by 32 and skip the one byte in each range that is no
    // letter; the three pairs below 0xA0 and the 0x9F/0xFF pair need their own offsets.
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) {
        return static_cast<char>(u - 32);
    }
    if (u == 0x9A || u == 0x9C || u == 0x9E) { // š œ ž
        return static_cast<char>(u - 16);
    }
    if (u == 0xFF) { // ÿ
        return static_cast<char>(0x9F);
    }
    return c;
}

char DfxLowerChar(char c) {
    auto u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) {
        return static_cast<char>(u + 32);
    }
    if (u == 0x8A || u == 0x8C || u == 0x8E) {
        return static_cast<char>(u + 16);
    }
    if (u == 0x9F) {
        return static_cast<char>(0xFF);
    }
    return c;
}

std::string DfxUpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = DfxUpperChar(c);
    }
    return out;
}

std::string DfxLowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = DfxLowerChar(c);
    }
    return out;
}

bool DfxSameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Both sides go through DfxLowerChar, so "ÿ" and its upper form compare equal through the
        // 0x9F/0xFF pair.
        if (DfxLowerChar(a[i]) != DfxLowerChar(b[i])) {
            return false;
        }
    }
    return true;
}

bool DfxStartsText(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && DfxSameText(text.substr(0, prefix.size()), prefix);
}

std::size_t DfxFindText(std::string_view text, std::string_view needle, std::size_t from) {
    if (needle.size() > text.size()) {
        return std::string_view::npos;
    }
    // A `from` past the end gives npos, since the loop condition fails at once.
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
        if (DfxSameText(text.substr(i, needle.size()), needle)) {
            return i;
        }
    }
    return std::string_view::npos;
}

bool DfxContainsText(std::string_view text, std::string_view needle) {
    return DfxFindText(text, needle) != std::string_view::npos;
}

std::string DfxReplaceText(std::string_view text, std::string_view from, std::string_view to) {
    if (from.empty()) {
        return std::string(text);
    }
    std::string out;
    std::size_t i = 0;
    // Matches do not overlap and the search goes on after the inserted text, so a `to` that
    // contains `from` cannot loop: "a" to "aa" in "Ab" gives "aab". Matched text is dropped and
    // `to` is inserted as given, whatever case the match had.
    for (;;) {
        std::size_t at = DfxFindText(text, from, i);
        if (at == std::string_view::npos) {
            out.append(text.substr(i));
            return out;
        }
        out.append(text.substr(i, at - i));
        out.append(to);
        i = at + from.size();
    }
}

std::string DfxTrim(std::string_view text) {
    std::size_t start = 0;
    std::size_t end = text.size();
    // Every byte up to the space counts as blank, control characters included; bytes from 0x80
    // upwards stay.
    while (start < end && static_cast<unsigned char>(text[start]) <= ' ') {
        ++start;
    }
    while (end > start && static_cast<unsigned char>(text[end - 1]) <= ' ') {
        --end;
    }
    return std::string(text.substr(start, end - start));
}

bool DfxTryStrToInt(std::string_view text, int& value) {
    std::string s = DfxTrim(text);
    if (s.empty()) {
        return false;
    }
    int base = 10;
    std::size_t skip = 0;
    bool negative = false;
    // A leading sign, then "$" or "0x"/"0X" for hexadecimal. The length checks leave at least one
    // byte after the prefix, and the digit check rejects a second sign, spaces inside or a bare
    // "0x".
    if (s[0] == '-' || s[0] == '+') {
        negative = s[0] == '-';
        skip = 1;
    }
    if (s.size() > skip + 1 && s[skip] == '$') { // Pascal-style hexadecimal
        base = 16;
        ++skip;
    } else if (s.size() > skip + 2 && s[skip] == '0' &&
               (s[skip + 1] == 'x' || s[skip + 1] == 'X')) {
        base = 16;
        skip += 2;
    }
    std::string digits = s.substr(skip);
    if (digits.empty()) {
        return false;
    }
    for (char c : digits) {
        bool ok = base == 10 ? (c >= '0' && c <= '9')
                             : ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
                                (c >= 'A' && c <= 'F'));
        if (!ok) {
            return false;
        }
    }
    errno = 0;
    // strtoll reads the digits without their sign; negating after the range check lets
    // "-2147483648" become 2147483648 and then INT_MIN.
    long long v = std::strtoll(digits.c_str(), nullptr, base);
    if (errno == ERANGE) {
        return false;
    }
    v = negative ? -v : v;
    if (v < INT_MIN || v > INT_MAX) {
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

uint32_t DfxAnsiCodePoint(char c) {
    auto b = static_cast<unsigned char>(c);
    // The table's zero slots mark undefined bytes, which keep their own value as code point.
    if (b >= 0x80 && b <= 0x9F && kAnsiHighControls[b - 0x80] != 0) {
        return kAnsiHighControls[b - 0x80];
    }
    return b;
}

char DfxAnsiFromCodePoint(uint32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<char>(codePoint);
    }
    for (uint32_t i = 0; i < 32; ++i) {
        const uint32_t defined = kAnsiHighControls[i];
        // An undefined slot maps its own value back, so every byte survives DfxAnsiCodePoint and
        // this function unchanged.
        if (defined == codePoint || (defined == 0 && codePoint == 0x80 + i)) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

std::string DfxAnsiToUtf8(std::string_view text) {
    std::string out;
    // The reserve is only a guess: each byte above 0x7F takes two or three bytes.
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        const uint32_t cp = DfxAnsiCodePoint(c);
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::string DfxUtf8ToAnsi(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The length comes from the lead byte's high bits; a continuation byte or any other lead
        // gives 0 and so '?'.
        const int length = lead < 0x80         ? 1
                           : lead >> 5 == 0x6  ? 2
                           : lead >> 4 == 0xE  ? 3
                           : lead >> 3 == 0x1E ? 4
                                               : 0;
        // 0x7F >> length keeps the payload bits of the lead: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. Example: "\xC3\xA9" gives 0x03, then (0x03 << 6) | 0x29 = 0xE9, which is
        // at least 0x80 and becomes byte 0xE9.
        uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        // A longer form than needed is no character: "\xC0\xAF" must not pass for '/'.
        constexpr uint32_t kShortestFrom[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && cp >= kShortestFrom[length];
        out.push_back(valid ? DfxAnsiFromCodePoint(cp) : '?');
        // A bad sequence costs one byte and one '?', so decoding starts again at the very next
        // byte.
        i += valid ? static_cast<std::size_t>(length) : 1;
    }
    return out;
}
