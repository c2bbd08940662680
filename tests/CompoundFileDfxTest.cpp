/*
 * Builds compound files with DfxCompoundFileBytes and reads them back with TCompoundReader, an
 * independent reader that checks the layout against the format's rules. Streams reads the header,
 * then the FAT through the header list and the DIFAT chain, then the mini FAT, directory and mini
 * stream. Finally it walks the directory tree recursively to collect every stream. Each sector
 * read is claimed through Own into FOwner, so a sector shared by two chains, or one left
 * unclaimed, fails the test. The tests cover stream sizes on each side of the mini-stream and
 * FAT-list limits, sibling trees of several sizes, and names the writer must refuse.
 */
#include "support/CompoundFileDfx.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Sector ids with a special meaning in the FAT. kEnd ends a chain; kFree marks an unused entry
// and, in the directory, a missing child; kFatSect and kDifSect mark the sectors that hold the FAT
// and the DIFAT.
constexpr uint32_t kEnd = 0xFFFFFFFE;
constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kDifSect = 0xFFFFFFFC;

// Little-endian read of four bytes at `at`. bytes.at throws on a short file instead of reading
// past it, and each byte is cast through unsigned char so values above 0x7F do not sign-extend.
uint32_t Get32(const std::string& bytes, std::size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes.at(at))) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes.at(at + 1))) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes.at(at + 2))) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes.at(at + 3))) << 24;
}

uint32_t Get16(const std::string& bytes, std::size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes.at(at))) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes.at(at + 1))) << 8;
}

// Reads a compound file back by the rules of the format, and fails the test where
// the file breaks one: every sector belongs to exactly one chain or table, chains
// end where their sizes say, the directory's tree is a red-black tree in name order.
class TCompoundReader {
public:
    explicit TCompoundReader(std::string file) : FFile(std::move(file)) {}

    std::map<std::string, std::string> Streams() {
        EXPECT_EQ(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), FFile.substr(0, 8));
        EXPECT_EQ(0x0003u, Get16(FFile, 26));
        EXPECT_EQ(0xFFFEu, Get16(FFile, 28));
        // 9 and 6 are powers of two, giving 512-byte sectors and 64-byte mini sectors, the sizes
        // the rest of the reader assumes.
        EXPECT_EQ(9u, Get16(FFile, 30));
        EXPECT_EQ(6u, Get16(FFile, 32));
        EXPECT_EQ(0u, FFile.size() % 512);
        // The first 512 bytes are the header, so sector n starts at (n + 1) * 512, and a 3072-byte
        // file has 5 sectors.
        FSectors = static_cast<uint32_t>(FFile.size() / 512 - 1);
        FOwner.assign(FSectors, "");
        ReadFat();
        std::vector<uint32_t> miniFat;
        // The mini FAT is a chain in the main FAT. Each of its sectors holds 128 four-byte
        // entries, one per 64-byte mini sector.
        for (uint32_t s : Chain(Get32(FFile, 60), "mini FAT")) {
            for (uint32_t i = 0; i < 128; ++i) {
                miniFat.push_back(Get32(FFile, Offset(s) + 4 * i));
            }
        }
        // The header's mini FAT sector count must match the chain: 2 sectors give 256 entries.
        EXPECT_EQ(Get32(FFile, 64) * 128, miniFat.size());
        std::string directory = Read(Get32(FFile, 48), "directory");
        const uint32_t entries = static_cast<uint32_t>(directory.size() / 128);
        // Entry 0 is the root. Its start sector and size, read below, locate the mini stream that
        // holds all the small streams.
        EXPECT_EQ(5u, static_cast<unsigned char>(directory[66])); // the root
        const std::string miniStream = Read(Get32(directory, 116), "mini stream");
        // The root's size is the mini stream's length, and the stream occupies whole sectors: 4195
        // bytes take (4195 + 511) / 512 * 512 = 4608.
        EXPECT_EQ((Get32(directory, 120) + 511) / 512 * 512, miniStream.size());

        std::map<std::string, std::string> streams;
        std::vector<bool> miniUsed(miniFat.size(), false);
        std::function<int(uint32_t, const std::string&, const std::string&)> walk;
        // The black height below `id`; names between `low` and `high`.
        walk = [&](uint32_t id, const std::string& low, const std::string& high) -> int {
            if (id == kFree) {
                return 1;
            }
            EXPECT_LT(id, entries);
            const std::string entry = directory.substr(id * 128, 128);
            std::string name;
            // The name length stored at 64 is in bytes and includes a two-byte terminator. Only
            // the low byte of each two-byte character is kept, so "Beta", stored with length 10,
            // is read at i = 0, 2, 4, 6.
            for (uint32_t i = 0; i + 2 < Get16(entry, 64); i += 2) {
                name += static_cast<char>(entry[i]);
            }
            EXPECT_TRUE(low.empty() || Before(low, name)) << name;
            EXPECT_TRUE(high.empty() || Before(name, high)) << name;
            const bool red = entry[67] == 0;
            // A red node may have only black children. The entries at 68 and 72 are the left and
            // right siblings.
            for (uint32_t child : {Get32(entry, 68), Get32(entry, 72)}) {
                if (red && child != kFree) {
                    EXPECT_EQ(1, directory[child * 128 + 67]) << "red under red: " << name;
                }
            }
            const int left = walk(Get32(entry, 68), low, name);
            const int right = walk(Get32(entry, 72), name, high);
            EXPECT_EQ(left, right) << "black heights differ under " << name;
            const uint32_t size = Get32(entry, 120);
            EXPECT_EQ(0u, Get32(entry, 124));
            // Streams of 4096 bytes or more live in ordinary sectors; smaller ones live in 64-byte
            // sectors of the mini stream.
            if (size >= 4096) {
                streams[name] = Read(Get32(entry, 116), name).substr(0, size);
                EXPECT_EQ(size, streams[name].size());
            } else {
                std::string bytes;
                uint32_t s = Get32(entry, 116);
                // A 100-byte stream takes (100 + 63) / 64 = 2 mini sectors. Each mini sector may
                // be used only once across all streams.
                for (uint32_t n = 0; n < (size + 63) / 64; ++n) {
                    EXPECT_LT(s, miniFat.size());
                    EXPECT_FALSE(miniUsed.at(s)) << "mini sector " << s << " used twice";
                    miniUsed[s] = true;
                    bytes += miniStream.substr(s * 64, 64);
                    s = miniFat[s];
                }
                // A non-empty chain must end exactly after its last mini sector. For an empty
                // stream the comparison holds whatever the start sector is.
                EXPECT_EQ(size == 0 ? s : kEnd, s) << name;
                streams[name] = bytes.substr(0, size);
            }
            return left + (red ? 0 : 1);
        };
        EXPECT_EQ(1, directory[67]); // the root is black
        // The root's child at 76 is the top of the tree, and it must also be black.
        const uint32_t top = Get32(directory, 76);
        if (top != kFree) {
            EXPECT_EQ(1, directory[top * 128 + 67]);
        }
        walk(top, "", "");
        // After all chains are read, every sector must have been claimed by some chain or table.
        for (uint32_t s = 0; s < FSectors; ++s) {
            EXPECT_NE("", FOwner[s]) << "sector " << s << " belongs to nothing";
        }
        return streams;
    }

private:
    // The name order of the format's tree: shorter names come first, then names of equal length
    // compare in uppercase. So "b" comes before "AA", and "abc" is neither before nor after "ABC".
    static bool Before(const std::string& a, const std::string& b) {
        if (a.size() != b.size()) {
            return a.size() < b.size();
        }
        std::string ua = a;
        std::string ub = b;
        for (auto* s : {&ua, &ub}) {
            for (char& c : *s) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
        }
        return ua < ub;
    }

    std::size_t Offset(uint32_t sector) const { return (std::size_t{sector} + 1) * 512; }

    // The ASSERT ends only this helper, before FOwner is indexed with an out-of-range sector.
    void Own(uint32_t sector, const std::string& what) {
        ASSERT_LT(sector, FSectors) << what;
        EXPECT_EQ("", FOwner[sector])
            << "sector " << sector << " is in " << FOwner[sector] << " and " << what;
        FOwner[sector] = what;
    }

    // The header lists up to 109 FAT sectors. Beyond them, a chain of DIFAT sectors each lists 127
    // more and keeps the next DIFAT sector in its last four bytes, at offset 508. Each FAT sector
    // maps 128 sectors, so the header alone covers 109 * 128 = 13,952 sectors.
    void ReadFat() {
        std::vector<uint32_t> fatSectors;
        for (uint32_t i = 0; i < 109; ++i) {
            const uint32_t s = Get32(FFile, 76 + 4 * i);
            if (s != kFree) {
                fatSectors.push_back(s);
            }
        }
        std::vector<uint32_t> difatSectors;
        uint32_t next = Get32(FFile, 68);
        for (uint32_t d = 0; d < Get32(FFile, 72); ++d) {
            difatSectors.push_back(next);
            for (uint32_t i = 0; i < 127; ++i) {
                const uint32_t s = Get32(FFile, Offset(next) + 4 * i);
                if (s != kFree) {
                    fatSectors.push_back(s);
                }
            }
            next = Get32(FFile, Offset(next) + 508);
        }
        EXPECT_EQ(kEnd, next);
        EXPECT_EQ(Get32(FFile, 44), fatSectors.size());
        for (uint32_t s : fatSectors) {
            Own(s, "FAT");
            for (uint32_t i = 0; i < 128; ++i) {
                FFat.push_back(Get32(FFile, Offset(s) + 4 * i));
            }
        }
        for (uint32_t s : difatSectors) {
            Own(s, "DIFAT");
            EXPECT_EQ(kDifSect, FFat.at(s));
        }
        for (uint32_t s : fatSectors) {
            EXPECT_EQ(kFatSect, FFat.at(s));
        }
        // FAT sectors come in whole units of 128 entries, so entries beyond the file's last sector
        // can exist, and they must all be free.
        for (std::size_t s = FSectors; s < FFat.size(); ++s) {
            EXPECT_EQ(kFree, FFat[s]) << "a FAT entry past the end of the file";
        }
    }

    std::vector<uint32_t> Chain(uint32_t first, const std::string& what) {
        std::vector<uint32_t> sectors;
        // Stops after one more sector than the file holds, so a looping chain ends; the repeated
        // sector has already failed in Own, and the count check below reports the loop.
        for (uint32_t s = first; s != kEnd && sectors.size() <= FSectors; s = FFat.at(s)) {
            Own(s, what);
            sectors.push_back(s);
        }
        EXPECT_LE(sectors.size(), FSectors) << what << " loops";
        return sectors;
    }

    std::string Read(uint32_t first, const std::string& what) {
        std::string bytes;
        for (uint32_t s : Chain(first, what)) {
            bytes += FFile.substr(Offset(s), 512);
        }
        return bytes;
    }

    std::string FFile;
    uint32_t FSectors = 0;
    std::vector<uint32_t> FFat;
    std::vector<std::string> FOwner;
};

std::string Pattern(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // The bytes vary with position and with the stream's seed, so streams of the same size
        // differ from one another.
        bytes[i] = static_cast<char>((i * 131 + seed * 7 + i / 509) % 251);
    }
    return bytes;
}

} // namespace

TEST(CompoundFile, StreamsReadBackWholeAtEverySize) {
    // The mini stream below 4,096 bytes; the FAT's own sectors; the 109 FAT sectors the
    // header lists (about 7 MB of sectors), past which DIFAT sectors list the rest, one
    // and then two of them.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::size_t>> streams;
    } cases[] = {
        {"no stream", {}},
        {"an empty stream", {{"Workbook", 0}}},
        {"one byte", {{"Workbook", 1}}},
        {"just under the mini stream limit", {{"Workbook", 4095}}},
        {"at the limit", {{"Workbook", 4096}}},
        {"small and large together",
         {{"Alpha", 100}, {"Beta", 70000}, {"Gamma", 4000}, {"Delta", 5000}, {"Epsilon", 1}}},
        {"just under what the header's FAT list covers", {{"Workbook", 7000000}}},
        {"one DIFAT sector", {{"Workbook", 7300000}}},
        {"two DIFAT sectors", {{"Workbook", 16000000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> contents;
        std::vector<TCompoundStream> streams;
        for (const auto& [name, size] : c.streams) {
            contents.push_back(Pattern(size, static_cast<int>(contents.size())));
        }
        for (std::size_t i = 0; i < contents.size(); ++i) {
            streams.push_back({c.streams[i].first, contents[i]});
        }
        TCompoundReader reader(DfxCompoundFileBytes(streams));
        const std::map<std::string, std::string> back = reader.Streams();
        ASSERT_EQ(contents.size(), back.size());
        for (std::size_t i = 0; i < contents.size(); ++i) {
            ASSERT_TRUE(back.count(c.streams[i].first)) << c.streams[i].first;
            EXPECT_TRUE(back.at(c.streams[i].first) == contents[i]) << c.streams[i].first;
        }
    }
}

TEST(CompoundFile, TreesOfManySiblingsStayRedBlack) {
    for (std::size_t count : {2, 3, 7, 8, 12, 15, 16, 40}) {
        SCOPED_TRACE(count);
        std::vector<std::string> names;
        for (std::size_t i = 0; i < count; ++i) {
            // Names repeat a letter one to four times and end in their index, as "a0", "bb1",
            // "ccc2", "dddd3", "e4", so their lengths vary and the length-first order is
            // exercised.
            names.push_back(std::string(1 + i % 4, static_cast<char>('a' + i % 26)) +
                            std::to_string(i));
        }
        std::vector<TCompoundStream> streams;
        for (const std::string& name : names) {
            streams.push_back({name, name});
        }
        const auto back = TCompoundReader(DfxCompoundFileBytes(streams)).Streams();
        ASSERT_EQ(count, back.size());
        for (const std::string& name : names) {
            EXPECT_EQ(name, back.at(name));
        }
    }
}

TEST(CompoundFile, RefusesNamesTheFormatCannotHold) {
    for (const char* name :
         {"", "a/b", "a\\b", "a:b", "a!b", "tab\there", "a name of thirty-two characters."}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(DfxCompoundFileBytes({{name, "x"}}), std::invalid_argument);
    }
    // Names differing only in case are neither before nor after each other in the tree's order, so
    // the pair is refused.
    EXPECT_THROW(DfxCompoundFileBytes({{"Workbook", "x"}, {"WORKBOOK", "y"}}),
                 std::invalid_argument);
    // Thirty-one characters fit, while the thirty-two-character name above is refused.
    EXPECT_NO_THROW(DfxCompoundFileBytes({{"a name of thirty-one characters", "x"}}));
}
