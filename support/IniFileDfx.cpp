/*
 * Holds a settings file of [section] headers and key=value lines in memory, in file order, and
 * writes it back whole. The constructor reads the file once. Reads and writes then work only on
 * the sections in memory, matching section and key names through DfxSameText. Nothing reaches the
 * disk until UpdateFile, which formats every section anew, so comments and lines that did not
 * parse are not written back.
 */
#include "IniFileDfx.h"

#include "StrUtilsDfx.h"
#include "WholeFileDfx.h"

#include <fstream>

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName)) {
    // A file that is missing or cannot be opened reads as no sections, so every read returns its
    // fallback.
    std::ifstream in(FFileName, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::string trimmed = DfxTrim(line);
        if (trimmed.empty() || trimmed[0] == ';') {
            continue;
        }
        if (trimmed.front() == '[' && trimmed.back() == ']') {
            FSections.emplace_back(trimmed.substr(1, trimmed.size() - 2), TSection::second_type{});
            continue;
        }
        // The key is trimmed and the value is everything after the first '=', so a value may
        // itself contain '='. A key=value line that comes before any section header has no section
        // to go in.
        std::size_t eq = trimmed.find('=');
        if (eq == std::string::npos || FSections.empty()) {
            continue; // not a line of this format: left out
        }
        FSections.back().second.emplace_back(DfxTrim(trimmed.substr(0, eq)),
                                             trimmed.substr(eq + 1));
    }
}

const std::string* TIniFile::Find(const std::string& section, const std::string& key) const {
    // All sections with the same name are searched, in file order, and the first matching key
    // wins.
    for (const TSection& s : FSections) {
        if (DfxSameText(s.first, section)) {
            for (const auto& [k, v] : s.second) {
                if (DfxSameText(k, key)) {
                    return &v;
                }
            }
        }
    }
    return nullptr;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& fallback) const {
    const std::string* v = Find(section, key);
    return v != nullptr ? *v : fallback;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int fallback) const {
    int value = fallback;
    // The number is returned only when DfxTryStrToInt accepts the text; otherwise the result is
    // `fallback`.
    return DfxTryStrToInt(ReadString(section, key, ""), value) ? value : fallback;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    for (TSection& s : FSections) {
        if (DfxSameText(s.first, section)) {
            for (auto& [k, v] : s.second) {
                if (DfxSameText(k, key)) {
                    v = value;
                    return;
                }
            }
            // A new key goes at the end of the first section of that name, and a new section goes
            // at the end of the file.
            s.second.emplace_back(key, value);
            return;
        }
    }
    FSections.emplace_back(section, TSection::second_type{{key, value}});
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

std::string TIniFile::Format(const std::vector<TSection>& sections) {
    std::string out;
    for (const TSection& s : sections) {
        // Lines end in CR LF, and an empty line follows each section.
        out += "[" + s.first + "]\r\n";
        for (const auto& [k, v] : s.second) {
            out += k + "=" + v + "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

bool TIniFile::UpdateFile() const {
    return DfxWriteFileReplacing(FFileName, Format(FSections));
}
