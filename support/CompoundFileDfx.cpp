/*
 * Builds a version 3 compound file in memory. Streams of 4,096 bytes or more get whole 512-byte
 * sectors, and smaller ones share the mini stream in 64-byte mini sectors; the mini FAT,
 * directory, FAT and DIFAT follow. DfxCompoundFileBytes checks the streams, assigns every sector
 * number, fills the FAT and mini FAT chains, and links the directory into a tree ordered by
 * NameBefore. It then appends the header and each region in the order their sectors were assigned.
 * The header takes exactly one 512-byte sector, so sector n starts at byte (n + 1) * 512.
 */
#include "CompoundFileDfx.h"

#include "LittleEndianDfx.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <stdexcept>

namespace {

constexpr uint32_t kSectorSize = 512;
constexpr uint32_t kMiniSectorSize = 64;
constexpr uint32_t kMiniStreamCutoff = 4096;
constexpr uint32_t kEntriesPerSector = kSectorSize / 4;            // FAT, mini FAT
// So a DIFAT sector lists 127 FAT sectors and uses its last slot to name the next DIFAT sector.
constexpr uint32_t kDifatEntriesPerSector = kEntriesPerSector - 1; // the last links on
constexpr uint32_t kHeaderDifatEntries = 109;
constexpr uint32_t kDirEntrySize = 128;
constexpr uint32_t kDirEntriesPerSector = kSectorSize / kDirEntrySize;

constexpr uint32_t kFreeSect = 0xFFFFFFFF;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kDifSect = 0xFFFFFFFC;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;

enum : uint8_t { kTypeStream = 2, kTypeRoot = 5 };
enum : uint8_t { kRed = 0, kBlack = 1 };

// Rounds up, so CeilDiv(5000, 512) is 10; the 64-bit argument lets callers pass sums that may
// exceed 32 bits.
uint32_t CeilDiv(uint64_t value, uint32_t unit) {
    return static_cast<uint32_t>((value + unit - 1) / unit);
}

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// The order of siblings in a storage: shorter names first, then letter by letter in
// capitals.
bool NameBefore(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    // Equal lengths compare by ASCII capitals, so "abc" and "ABC" are equivalent, which is how
    // CheckStreams finds repeated names.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return UpperAscii(x) < UpperAscii(y);
    });
}

// Throws on the first stream whose name is empty, is longer than 31 characters, holds a control,
// non-ASCII or reserved character, or matches an earlier name except in case, or whose bytes reach
// 4 GB. 31 characters plus the null fill the 64-byte name field.
void CheckStreams(const std::vector<TCompoundStream>& streams) {
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const std::string& name = streams[i].Name;
        if (name.empty() || name.size() > 31) {
            throw std::invalid_argument("A stream name has 1 to 31 characters: " + name);
        }
        for (char c : name) {
            auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u > 0x7E || c == '/' || c == '\\' || c == ':' || c == '!') {
                throw std::invalid_argument("A stream name holds a character it may not: " + name);
            }
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (!NameBefore(name, streams[j].Name) && !NameBefore(streams[j].Name, name)) {
                throw std::invalid_argument("Two streams are named " + name);
            }
        }
        if (streams[i].Bytes.size() > 0xFFFFFFFFu) {
            throw std::length_error("A stream of a compound file holds less than 4 GB: " + name);
        }
    }
}

struct TDirEntry {
    std::string Name;
    uint8_t Type = kTypeStream;
    uint8_t Color = kBlack;
    uint32_t Left = kNoStream;
    uint32_t Right = kNoStream;
    uint32_t Child = kNoStream;
    uint32_t Start = kEndOfChain;
    uint32_t Size = 0;
};

// Links the entries `sorted[from, to)` into a balanced binary tree and returns its
// root. Nodes on the deepest level of a tree that is not full are red, all others
// black, which keeps every path's count of black nodes equal.
uint32_t LinkTree(std::vector<TDirEntry>& entries, const std::vector<uint32_t>& sorted,
                  std::size_t from, std::size_t to, int depth, int redDepth) {
    if (from >= to) {
        return kNoStream;
    }
    // The lower middle becomes the subtree's root: with 5 sorted entries, index 2 is at depth 0,
    // indices 0 and 3 at depth 1, and indices 1 and 4 at depth 2, the red level.
    const std::size_t middle = from + (to - from - 1) / 2;
    TDirEntry& node = entries[sorted[middle]];
    node.Color = depth == redDepth ? kRed : kBlack;
    node.Left = LinkTree(entries, sorted, from, middle, depth + 1, redDepth);
    node.Right = LinkTree(entries, sorted, middle + 1, to, depth + 1, redDepth);
    return sorted[middle];
}

// Writes exactly 128 bytes: the name's ASCII characters as 16-bit units padded to 64 bytes, its
// byte length with the null ("Root Entry" gives 22, an empty name 0), then type, colour, links, 36
// zero bytes, start and size.
void PutDirEntry(std::string& out, const TDirEntry& entry) {
    const std::size_t start = out.size();
    for (char c : entry.Name) {
        DfxPutLE16(out, static_cast<unsigned char>(c));
    }
    out.resize(start + 64, '\0');
    DfxPutLE16(out, entry.Name.empty() ? 0 : static_cast<uint32_t>(entry.Name.size() + 1) * 2);
    out.push_back(static_cast<char>(entry.Type));
    out.push_back(static_cast<char>(entry.Color));
    DfxPutLE32(out, entry.Left);
    DfxPutLE32(out, entry.Right);
    DfxPutLE32(out, entry.Child);
    out.append(16 + 4 + 8 + 8, '\0'); // class id, state bits, creation and change times
    DfxPutLE32(out, entry.Start);
    DfxPutLE32(out, entry.Size);
    DfxPutLE32(out, 0); // the size's high half, always 0 in version 3
}

// Chains sectors `first` .. `first + count - 1` one after the other in `table`.
void Chain(std::vector<uint32_t>& table, uint32_t first, uint32_t count) {
    // The last sector gets kEndOfChain: chaining 10 sectors from 3 links 3 to 4, and so on up to
    // 11 to 12, and a count of 0 writes nothing.
    for (uint32_t i = 0; i < count; ++i) {
        table[first + i] = i + 1 < count ? first + i + 1 : kEndOfChain;
    }
}

void PutTable(std::string& out, const std::vector<uint32_t>& table) {
    for (uint32_t value : table) {
        DfxPutLE32(out, value);
    }
}

void PadToSector(std::string& out) {
    out.resize(CeilDiv(out.size(), kSectorSize) * std::size_t{kSectorSize}, '\0');
}

} // namespace

std::string DfxCompoundFileBytes(const std::vector<TCompoundStream>& streams) {
    CheckStreams(streams);
    const auto streamCount = static_cast<uint32_t>(streams.size());

    // Where everything goes: the large streams' sectors first, then the mini stream,
    // the mini FAT, the directory, the FAT and the DIFAT.
    std::vector<TDirEntry> entries(streamCount + 1);
    entries[0].Name = "Root Entry";
    entries[0].Type = kTypeRoot;
    uint32_t nextSector = 0;
    uint32_t miniSectors = 0;
    // Sectors are handed out in stream order, and the loops that write the bytes must walk the
    // streams in that same order. A 100-byte stream takes 2 mini sectors, a 5,000-byte one 10
    // sectors, and an empty one none.
    for (uint32_t i = 0; i < streamCount; ++i) {
        TDirEntry& entry = entries[i + 1];
        entry.Name = streams[i].Name;
        entry.Size = static_cast<uint32_t>(streams[i].Bytes.size());
        if (entry.Size >= kMiniStreamCutoff) {
            entry.Start = nextSector;
            nextSector += CeilDiv(entry.Size, kSectorSize);
        } else if (entry.Size > 0) {
            entry.Start = miniSectors;
            miniSectors += CeilDiv(entry.Size, kMiniSectorSize);
        }
    }
    const uint32_t miniStreamFirst = nextSector;
    const uint32_t miniStreamSectors =
        CeilDiv(uint64_t{miniSectors} * kMiniSectorSize, kSectorSize);
    const uint32_t miniFatFirst = miniStreamFirst + miniStreamSectors;
    const uint32_t miniFatSectors = CeilDiv(miniSectors, kEntriesPerSector);
    const uint32_t dirFirst = miniFatFirst + miniFatSectors;
    const uint32_t dirSectors = CeilDiv(entries.size(), kDirEntriesPerSector);
    const uint32_t fatFirst = dirFirst + dirSectors;
    // The FAT covers every sector, its own and the DIFAT's included.
    uint32_t fatSectors = 0;
    uint32_t difatSectors = 0;
    // The FAT must count its own sectors and the DIFAT's, which depend on its size, so this
    // repeats until both settle. With one 100-byte stream fatFirst is 3: the first round asks for
    // 1 FAT sector, the second confirms that 4 sectors fit in it, and difatFirst becomes 4.
    for (;;) {
        const uint32_t neededDifat =
            fatSectors > kHeaderDifatEntries
                ? CeilDiv(fatSectors - kHeaderDifatEntries, kDifatEntriesPerSector)
                : 0;
        const uint32_t neededFat =
            CeilDiv(uint64_t{fatFirst} + fatSectors + neededDifat, kEntriesPerSector);
        if (neededFat == fatSectors && neededDifat == difatSectors) {
            break;
        }
        fatSectors = neededFat; // grows only, and settles within a few rounds
        difatSectors = neededDifat;
    }
    const uint32_t difatFirst = fatFirst + fatSectors;
    // Higher sector numbers are taken by the special values.
    if (uint64_t{difatFirst} + difatSectors > kMaxRegularSector) {
        throw std::length_error("The streams are too large for one compound file");
    }

    std::vector<uint32_t> fat(std::size_t{fatSectors} * kEntriesPerSector, kFreeSect);
    for (uint32_t i = 1; i <= streamCount; ++i) {
        if (entries[i].Size >= kMiniStreamCutoff) {
            Chain(fat, entries[i].Start, CeilDiv(entries[i].Size, kSectorSize));
        }
    }
    Chain(fat, miniStreamFirst, miniStreamSectors);
    Chain(fat, miniFatFirst, miniFatSectors);
    Chain(fat, dirFirst, dirSectors);
    std::fill_n(fat.begin() + fatFirst, fatSectors, kFatSect);
    std::fill_n(fat.begin() + difatFirst, difatSectors, kDifSect);

    std::vector<uint32_t> miniFat(std::size_t{miniFatSectors} * kEntriesPerSector, kFreeSect);
    for (uint32_t i = 1; i <= streamCount; ++i) {
        if (entries[i].Size > 0 && entries[i].Size < kMiniStreamCutoff) {
            Chain(miniFat, entries[i].Start, CeilDiv(entries[i].Size, kMiniSectorSize));
        }
    }
    // The root entry owns the mini stream: with 2 mini sectors in use its size is 128; without
    // small streams it has no chain and size 0.
    entries[0].Start = miniStreamSectors > 0 ? miniStreamFirst : kEndOfChain;
    entries[0].Size = miniSectors * kMiniSectorSize;

    std::vector<uint32_t> sorted(streamCount);
    std::iota(sorted.begin(), sorted.end(), 1u);
    std::sort(sorted.begin(), sorted.end(),
              [&](uint32_t a, uint32_t b) { return NameBefore(entries[a].Name, entries[b].Name); });
    // Finds the smallest height whose full tree holds every stream, so 5 streams need 3 levels.
    // Only counts of the form 2^k - 1, 0 included, make a full tree with no red nodes, and 0
    // streams leave the root without a child.
    int levels = 0;
    while ((uint64_t{1} << levels) - 1 < streamCount) {
        ++levels;
    }
    const bool full = (uint64_t{1} << levels) - 1 == streamCount;
    entries[0].Child = LinkTree(entries, sorted, 0, sorted.size(), 0, full ? -1 : levels - 1);

    std::string out;
    out.reserve((std::size_t{difatFirst} + difatSectors + 1) * kSectorSize);
    out.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out.append(16, '\0');    // class id
    DfxPutLE16(out, 0x003E); // minor version
    DfxPutLE16(out, 0x0003); // major version: 512-byte sectors
    DfxPutLE16(out, 0xFFFE); // little-endian
    DfxPutLE16(out, 9);      // sector size 2^9
    DfxPutLE16(out, 6);      // mini sector size 2^6
    out.append(6, '\0');
    DfxPutLE32(out, 0); // directory sectors: not counted in version 3
    DfxPutLE32(out, fatSectors);
    DfxPutLE32(out, dirFirst);
    DfxPutLE32(out, 0); // transactions: none
    DfxPutLE32(out, kMiniStreamCutoff);
    DfxPutLE32(out, miniFatSectors > 0 ? miniFatFirst : kEndOfChain);
    DfxPutLE32(out, miniFatSectors);
    DfxPutLE32(out, difatSectors > 0 ? difatFirst : kEndOfChain);
    DfxPutLE32(out, difatSectors);
    // The header lists the first 109 FAT sectors and marks its unused slots free.
    for (uint32_t i = 0; i < kHeaderDifatEntries; ++i) {
        DfxPutLE32(out, i < fatSectors ? fatFirst + i : kFreeSect);
    }

    for (uint32_t i = 0; i < streamCount; ++i) {
        if (streams[i].Bytes.size() >= kMiniStreamCutoff) {
            out.append(streams[i].Bytes);
            PadToSector(out);
        }
    }
    for (uint32_t i = 0; i < streamCount; ++i) {
        const std::string_view bytes = streams[i].Bytes;
        if (!bytes.empty() && bytes.size() < kMiniStreamCutoff) {
            out.append(bytes);
            // Pads each small stream to 64 bytes, so a 100-byte stream gets 28 zeros and the next
            // one begins on its assigned mini sector.
            out.resize(out.size() +
                           (kMiniSectorSize - bytes.size() % kMiniSectorSize) % kMiniSectorSize,
                       '\0');
        }
    }
    PadToSector(out);
    PutTable(out, miniFat);
    for (const TDirEntry& entry : entries) {
        PutDirEntry(out, entry);
    }
    // The directory began on a sector boundary, so empty entries fill it to 4 per sector: 2
    // entries get 2 fillers.
    while (out.size() % kSectorSize != 0) {
        PutDirEntry(out, TDirEntry{"", 0, kRed, kNoStream, kNoStream, kNoStream, 0, 0});
    }
    PutTable(out, fat);
    for (uint32_t d = 0; d < difatSectors; ++d) {
        for (uint32_t i = 0; i < kDifatEntriesPerSector; ++i) {
            // DIFAT sector d lists FAT sectors from 109 + 127 d on; slots past the last one stay
            // free.
            const uint64_t fatIndex =
                kHeaderDifatEntries + uint64_t{d} * kDifatEntriesPerSector + i;
            DfxPutLE32(out, fatIndex < fatSectors ? fatFirst + static_cast<uint32_t>(fatIndex)
                                                  : kFreeSect);
        }
        DfxPutLE32(out, d + 1 < difatSectors ? difatFirst + d + 1 : kEndOfChain);
    }
    return out;
}
