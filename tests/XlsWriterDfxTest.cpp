/*
 * Tests the XLS writer by parsing the stream DfxXlsWorkbookStream returns and following its
 * internal pointers the way a reader would. TWorkbookReader splits the stream into records once.
 * Sheets then walks the global records, reads the shared strings, and jumps to each sheet by the
 * offset its sheet record gives. ReadSheet rebuilds that sheet's cell grid while checking the
 * INDEX and DBCELL offsets. The tests compare each grid with Expected's rendering of the input
 * table, covering text encoding, sheet splitting and the column limit.
 */
#include "support/XlsWriterDfx.h"
#include "support/StrUtilsDfx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using TSheet = std::vector<std::vector<std::string>>;

// Little-endian read of two bytes at `at`, e.g. bytes 0x34 0x12 give 0x1234; at() throws on a
// record too short rather than reading past it.
uint32_t Get16(std::string_view bytes, std::size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes.at(at))) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes.at(at + 1))) << 8;
}

// Two little-endian halves, low half first: bytes 78 56 34 12 give 0x12345678.
uint32_t Get32(std::string_view bytes, std::size_t at) {
    return Get16(bytes, at) | Get16(bytes, at + 2) << 16;
}

// One record as split by the reader's constructor; Data views into FStream, so it is valid only
// while the reader owns that string.
struct TRecord {
    uint32_t Type;
    std::size_t At; // the record's position in the stream
    std::string_view Data;
};

// Reads a workbook stream back as Excel finds its way through it: by the sheet
// offsets, the shared strings and their EXTSST index, each sheet's INDEX and
// DBCELL records; fails the test where one of them points wrong.
class TWorkbookReader {
public:
    // Each record is a two-byte type, a two-byte data size and the data, so the next record starts
    // 4 + size bytes on; a record over kXlsMaxRecordData fails the test but is still split so
    // later checks run.
    explicit TWorkbookReader(std::string stream) : FStream(std::move(stream)) {
        for (std::size_t at = 0; at < FStream.size();) {
            const uint32_t size = Get16(FStream, at + 2);
            EXPECT_LE(size, kXlsMaxRecordData);
            FRecords.push_back(
                {Get16(FStream, at), at, std::string_view(FStream).substr(at + 4, size)});
            at += 4 + size;
        }
    }

    // Filled by Sheets in stream order as it meets each sheet record; a second call appends the
    // names again.
    std::vector<std::string> SheetNames;

    // Reads the global records up to the 0x000A record, collecting sheet offsets, names and the
    // shared strings, then reads each sheet at its offset; returns an empty list if an offset hits
    // no record start.
    std::vector<TSheet> Sheets() {
        // The stream must open with a 0x0809 record whose type field is 0x0005; each sheet's own
        // 0x0809 record must carry 0x0010 there instead.
        EXPECT_EQ(0x0809u, FRecords.at(0).Type);
        EXPECT_EQ(0x0005u, Get16(FRecords[0].Data, 2));
        std::vector<std::size_t> sheetAt;
        std::size_t r = 0;
        for (; FRecords.at(r).Type != 0x000A; ++r) {
            if (FRecords[r].Type == 0x0085) {
                sheetAt.push_back(Get32(FRecords[r].Data, 0));
                const std::string_view data = FRecords[r].Data;
                // Sheet record: four-byte stream offset of the sheet's first record, name length
                // in byte 6, name bytes from byte 8 on.
                SheetNames.emplace_back(data.substr(8, static_cast<unsigned char>(data[6])));
            } else if (FRecords[r].Type == 0x00FC) {
                ReadStrings(r);
            }
        }
        std::vector<TSheet> sheets;
        for (std::size_t at : sheetAt) {
            // An offset counts only when it equals a record start exactly; one landing inside a
            // record finds nothing.
            const auto bof = std::find_if(FRecords.begin(), FRecords.end(),
                                          [&](const TRecord& record) { return record.At == at; });
            EXPECT_NE(FRecords.end(), bof) << "no record where the sheet should begin";
            if (bof == FRecords.end()) {
                return {};
            }
            EXPECT_EQ(0x0809u, bof->Type);
            EXPECT_EQ(0x0010u, Get16(bof->Data, 2));
            sheets.push_back(ReadSheet(static_cast<std::size_t>(bof - FRecords.begin())));
        }
        return sheets;
    }

private:
    // SST and its CONTINUE records, and EXTSST's pointers into them.
    void ReadStrings(std::size_t sst) {
        // Walks the strings across records: chunk indexes the record being read and offset the
        // position in its data, starting at 8, past two four-byte counts of which the second is
        // the number of strings.
        std::size_t chunk = sst;
        std::size_t offset = 8;
        auto data = [&] { return FRecords.at(chunk).Data; };
        // Moving on requires a CONTINUE (0x003C) record and restarts offset at the start of its
        // data.
        auto nextChunk = [&] {
            ++chunk;
            EXPECT_EQ(0x003Cu, FRecords.at(chunk).Type);
            offset = 0;
        };
        const uint32_t unique = Get32(data(), 4);
        std::vector<std::pair<std::size_t, std::size_t>> starts; // stream position, within record
        for (uint32_t i = 0; i < unique; ++i) {
            if (offset == data().size()) {
                nextChunk();
            }
            ASSERT_LE(offset + 3, data().size()) << "a string's count and flags are split";
            // Remembers each string start two ways for the EXTSST check: its absolute stream
            // position and its offset counted from the record's own header, hence the + 4.
            starts.emplace_back(FRecords[chunk].At + 4 + offset, offset + 4);
            uint32_t chars = Get16(data(), offset);
            uint32_t flags = static_cast<unsigned char>(data()[offset + 2]);
            // Only bit 0 of the flags may be set: 1 means two-byte UTF-16 characters, 0 single
            // bytes.
            EXPECT_EQ(0u, flags & ~1u);
            offset += 3;
            ASSERT_LT(offset, data().size()) << "a string's first character is not with its count";
            std::string text;
            while (chars > 0) {
                if (offset == data().size()) {
                    nextChunk();
                    // A string continued in a new record opens that record with a fresh flags
                    // byte, so its encoding can change partway.
                    flags = static_cast<unsigned char>(data()[offset++]);
                }
                const std::size_t size = flags & 1 ? 2 : 1;
                // Takes as many characters as fit in the rest of this record, e.g. 7 UTF-16
                // characters left with 6 bytes of data takes 3.
                const uint32_t here = std::min<uint32_t>(
                    chars, static_cast<uint32_t>((data().size() - offset) / size));
                for (uint32_t k = 0; k < here; ++k, offset += size) {
                    text +=
                        size == 1 ? data()[offset] : DfxAnsiFromCodePoint(Get16(data(), offset));
                }
                chars -= here;
            }
            FStrings.push_back(text);
        }
        // The last string must end exactly at the end of its record, and EXTSST must follow that
        // record directly.
        EXPECT_EQ(offset, data().size());
        const TRecord& ext = FRecords.at(chunk + 1);
        ASSERT_EQ(0x00FFu, ext.Type);
        const uint32_t perBucket = Get16(ext.Data, 0);
        // Strings per bucket is unique / 128 + 1, at least 8: 5000 strings give 40, 3 strings give
        // 8.
        EXPECT_EQ(std::max<uint32_t>(unique / 128 + 1, 8), perBucket);
        // One eight-byte entry per bucket after a two-byte header: 5000 strings at 40 per bucket
        // make 125 buckets, 1002 bytes.
        EXPECT_EQ(2 + 8 * ((unique + perBucket - 1) / perBucket), ext.Data.size());
        for (std::size_t b = 0; b * 8 + 2 < ext.Data.size(); ++b) {
            EXPECT_EQ(starts.at(b * perBucket).first, Get32(ext.Data, 2 + b * 8));
            EXPECT_EQ(starts.at(b * perBucket).second, Get16(ext.Data, 6 + b * 8));
        }
    }

    // Reads one sheet from the record after its begin record to the 0x000A record, building rows
    // from the cell records and checking each DBCELL against the positions seen since the block's
    // first row record; the first record must be INDEX, checked at the end.
    TSheet ReadSheet(std::size_t bof) {
        TSheet sheet;
        std::vector<std::size_t> dbCells;
        std::size_t defColWidth = 0;
        std::size_t firstRowAt = 0;
        std::vector<std::size_t> firstCells;
        // UINT32_MAX matches no row, so the first cell always opens a new row entry.
        uint32_t lastRow = UINT32_MAX;
        std::size_t r = bof + 1;
        const TRecord& index = FRecords.at(r);
        EXPECT_EQ(0x020Bu, index.Type);
        for (; FRecords.at(r).Type != 0x000A; ++r) {
            const TRecord& record = FRecords[r];
            const uint32_t type = record.Type;
            if (type == 0x0055) {
                defColWidth = record.At;
            } else if (type == 0x0208 && firstRowAt == 0) {
                firstRowAt = record.At;
            } else if (type == 0x00FD || type == 0x0201) {
                const uint32_t row = Get16(record.Data, 0);
                const uint32_t column = Get16(record.Data, 2);
                // Cells of row 0 must carry 16 in this field, all other rows 15.
                EXPECT_EQ(row == 0 ? 16u : 15u, Get16(record.Data, 4));
                if (row != lastRow) {
                    firstCells.push_back(record.At);
                    lastRow = row;
                }
                // Grows the grid to fit, so cells absent from the stream read back empty; 0x0201
                // cells also read empty, and 0x00FD cells give the shared string at the index in
                // bytes 6 to 9.
                sheet.resize(std::max<std::size_t>(sheet.size(), row + 1));
                sheet[row].resize(std::max<std::size_t>(sheet[row].size(), column + 1));
                sheet[row][column] = type == 0x0201 ? "" : FStrings.at(Get32(record.Data, 6));
            } else if (type == 0x00D7) {
                dbCells.push_back(record.At);
                EXPECT_EQ(record.At - firstRowAt, Get32(record.Data, 0));
                std::size_t from = firstRowAt + 20;
                for (std::size_t k = 0; k < firstCells.size(); ++k) {
                    // The first row's offset counts from 20 bytes past the first row record's
                    // start, each later one from the previous row's first cell; a row record at
                    // 1000 and cells at 1120 and 1180 give 100 and 60.
                    EXPECT_EQ(firstCells[k] - from, Get16(record.Data, 4 + 2 * k));
                    from = firstCells[k];
                }
                firstRowAt = 0;
                firstCells.clear();
            }
        }
        // INDEX holds one past the last row index, the 0x0055 record's position, and after 16
        // bytes one DBCELL position per block.
        EXPECT_EQ(sheet.size(), Get32(index.Data, 8));
        EXPECT_EQ(defColWidth, Get32(index.Data, 12));
        EXPECT_EQ(16 + 4 * dbCells.size(), index.Data.size());
        for (std::size_t b = 0; b < dbCells.size(); ++b) {
            EXPECT_EQ(dbCells[b], Get32(index.Data, 16 + 4 * b));
        }
        return sheet;
    }

    std::string FStream;
    std::vector<TRecord> FRecords;
    std::vector<std::string> FStrings;
};

// What a sheet shows of `rows` under `captions`: every row as wide as the widest.
TSheet Expected(const std::vector<std::string>& captions,
                const std::vector<std::vector<std::string>>& rows, std::size_t columns) {
    // Captions become row 0; every row is padded or cut to `columns` cells and every text cut to
    // kXlsMaxCellChars.
    TSheet sheet;
    sheet.push_back(captions);
    sheet.insert(sheet.end(), rows.begin(), rows.end());
    for (auto& row : sheet) {
        row.resize(columns);
        for (std::string& text : row) {
            text.resize(std::min(text.size(), kXlsMaxCellChars));
        }
    }
    return sheet;
}

std::string Text(std::size_t i, std::size_t length) {
    // Every seventh text holds the \x80 byte and all hold \xfc; letters pad it to `length`, and
    // substr cuts when the prefix is already longer.
    std::string text = std::to_string(i) + (i % 7 == 0 ? " \x80 " : " ") + "M\xfcller";
    while (text.size() < length) {
        text += static_cast<char>('a' + (text.size() + i) % 26);
    }
    return text.substr(0, length);
}

} // namespace

TEST(XlsWriter, CellsReadBackThroughTheSharedStrings) {
    std::vector<std::vector<std::string>> distinct;
    // 5000 texts of 12 to 611 characters, e.g. i = 1 gives 49, beside a digit column of ten
    // repeating values, so the string table holds many unique and many shared texts.
    for (std::size_t i = 1; i <= 5000; ++i) {
        distinct.push_back({Text(i, 12 + i * 37 % 600), std::to_string(i % 10)});
    }
    // Texts longer than a record, in single bytes and in UTF-16, and one longer than a cell.
    distinct.push_back({Text(1, 9000), Text(7, 9000)});
    // 40000 exceeds the cell limit and is cut by Expected; both texts span several records.
    distinct.push_back({Text(2, 40000), Text(14, 20000)});
    const struct {
        const char* what;
        TExportTable table;
        std::size_t columns;
    } cases[] = {
        {"captions only", {{"Machine", "Domain"}, {}}, 2},
        {"empty cells and ragged rows",
         {{"A", "", "C"}, {{"x"}, {"", "y", ""}, {"1", "2", "3", "4"}, {}}},
         4},
        {"accents and the euro sign",
         {{"Name"},
          {{"M\xfcller"},
           {"\xd8rsted"},
           {"\x80 5"},
           {"\x8c"
            "uvre \x93quoted\x94"}}},
         1},
        {"many long and many distinct texts", {{"Text", "Digit"}, distinct}, 2},
        {"no columns at all", {{}, {{}, {}}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TWorkbookReader reader(DfxXlsWorkbookStream(c.table));
        const std::vector<TSheet> sheets = reader.Sheets();
        ASSERT_EQ(1u, sheets.size());
        EXPECT_EQ(std::vector<std::string>{"Sheet1"}, reader.SheetNames);
        if (c.columns == 0) {
            EXPECT_TRUE(sheets[0].empty());
            continue;
        }
        const TSheet expected = Expected(c.table.Captions, c.table.Rows, c.columns);
        ASSERT_EQ(expected.size(), sheets[0].size());
        for (std::size_t r = 0; r < expected.size(); ++r) {
            ASSERT_EQ(expected[r], sheets[0][r]) << "row " << r;
        }
    }
}

TEST(XlsWriter, RowsPastASheetGoOnTheNextUnderTheHeaderAgain) {
    // A sheet holds the captions plus 65535 data rows, so 65536 rows need a second sheet and
    // 131071 a third.
    for (std::size_t rows : {65535, 65536, 65535 * 2 + 1}) {
        SCOPED_TRACE(rows);
        TExportTable table{{"Machine", "Domain"}, {}};
        for (std::size_t i = 0; i < rows; ++i) {
            table.Rows.push_back({"PC" + std::to_string(i), i % 2 ? "NORTHWIND" : ""});
        }
        TWorkbookReader reader(DfxXlsWorkbookStream(table));
        const std::vector<TSheet> sheets = reader.Sheets();
        // Rounds up: (65536 + 65534) / 65535 = 2, (131071 + 65534) / 65535 = 3.
        const std::size_t expectedSheets = (rows + 65534) / 65535;
        ASSERT_EQ(expectedSheets, sheets.size());
        std::size_t next = 0;
        for (std::size_t s = 0; s < sheets.size(); ++s) {
            EXPECT_EQ("Sheet" + std::to_string(s + 1), reader.SheetNames.at(s));
            EXPECT_LE(sheets[s].size(), 65536u);
            EXPECT_EQ(table.Captions, sheets[s].at(0));
            for (std::size_t r = 1; r < sheets[s].size(); ++r, ++next) {
                ASSERT_EQ(table.Rows[next], sheets[s][r]) << "sheet " << s << " row " << r;
            }
        }
        EXPECT_EQ(rows, next);
    }
}

TEST(XlsWriter, RefusesMoreColumnsThanASheetHolds) {
    TExportTable table{std::vector<std::string>(256, "C"), {std::vector<std::string>(256, "v")}};
    // 256 columns is the most a sheet takes; row 1 reads back 256 cells wide, and one more cell
    // makes the writer throw.
    EXPECT_EQ(256u, TWorkbookReader(DfxXlsWorkbookStream(table)).Sheets().at(0).at(1).size());
    table.Rows[0].push_back("one too many");
    EXPECT_THROW(DfxXlsWorkbookStream(table), std::length_error);
}
