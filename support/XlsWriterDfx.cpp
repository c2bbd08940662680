#include "XlsWriterDfx.h"

#include "CompoundFileDfx.h"
#include "FormatDfx.h"
#include "LittleEndianDfx.h"
#include "StrUtilsDfx.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <vector>

// The records and their order follow Microsoft's [MS-XLS] (the globals and worksheet
// substreams of the Workbook stream), with the records the grammar requires and
// nothing more.

namespace {

enum TRecordType : uint16_t {
    kBof = 0x0809,
    kEof = 0x000A,
    kInterfaceHdr = 0x00E1,
    kMms = 0x00C1,
    kInterfaceEnd = 0x00E2,
    kWriteAccess = 0x005C,
    kCodePage = 0x0042,
    kDsf = 0x0161,
    kRRTabId = 0x013D,
    kWinProtect = 0x0019,
    kProtect = 0x0012,
    kPassword = 0x0013,
    kProt4Rev = 0x01AF,
    kProt4RevPass = 0x01BC,
    kWindow1 = 0x003D,
    kBackup = 0x0040,
    kHideObj = 0x008D,
    kDate1904 = 0x0022,
    kCalcPrecision = 0x000E,
    kRefreshAll = 0x01B7,
    kBookBool = 0x00DA,
    kFont = 0x0031,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kUsesElfs = 0x0160,
    kBoundSheet8 = 0x0085,
    kCountry = 0x008C,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kExtSst = 0x00FF,
    kIndex = 0x020B,
    kCalcMode = 0x000D,
    kCalcCount = 0x000C,
    kCalcRefMode = 0x000F,
    kCalcIter = 0x0011,
    kCalcDelta = 0x0010,
    kCalcSaveRecalc = 0x005F,
    kPrintRowCol = 0x002A,
    kPrintGrid = 0x002B,
    kGridSet = 0x0082,
    kGuts = 0x0080,
    kDefaultRowHeight = 0x0225,
    kWsBool = 0x0081,
    kHeader = 0x0014,
    kFooter = 0x0015,
    kHCenter = 0x0083,
    kVCenter = 0x0084,
    kSetup = 0x00A1,
    kDefColWidth = 0x0055,
    kColInfo = 0x007D,
    kDimensions = 0x0200,
    kRow = 0x0208,
    kLabelSst = 0x00FD,
    kBlank = 0x0201,
    kDbCell = 0x00D7,
    kWindow2 = 0x023E,
};

constexpr uint16_t kUtf16CodePage = 1200;
constexpr uint16_t kCellXf = 15;     // the first cell format: plain text
constexpr uint16_t kHeaderXf = 16;   // bold, with font 5
constexpr uint16_t kRowHeight = 255; // twips: the default row of a 10-point font
constexpr std::size_t kRowsPerBlock = 32;
constexpr std::size_t kRowRecordSize = 4 + 16;

std::size_t PutRecord(std::string& out, uint16_t type, std::string_view data) {
    if (data.size() > kXlsMaxRecordData) {
        throw std::length_error("A workbook record is too long");
    }
    const std::size_t at = out.size();
    DfxPutLE16(out, type);
    DfxPutLE16(out, static_cast<uint32_t>(data.size()));
    out.append(data);
    return at;
}

std::size_t PutRecord16(std::string& out, uint16_t type, uint16_t value) {
    std::string data;
    DfxPutLE16(data, value);
    return PutRecord(out, type, data);
}

void PutDouble(std::string& out, double value) {
    const auto bits = std::bit_cast<uint64_t>(value);
    DfxPutLE32(out, static_cast<uint32_t>(bits));
    DfxPutLE32(out, static_cast<uint32_t>(bits >> 32));
}

// A text of this writer's own (ASCII), with a one- or two-byte count, in single bytes.
void PutAsciiText(std::string& out, std::string_view text, bool shortCount) {
    if (shortCount) {
        out.push_back(static_cast<char>(text.size()));
    } else {
        DfxPutLE16(out, static_cast<uint32_t>(text.size()));
    }
    out.push_back(0); // single bytes
    out.append(text);
}

// Single bytes hold the code points up to U+00FF; Windows-1252's other letters
// (the euro sign, curly quotes, Š, Œ and so on) need UTF-16.
bool NeedsUtf16(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return DfxAnsiCodePoint(c) > 0xFF; });
}

std::string_view CellText(const std::string& text) {
    return std::string_view(text).substr(0, kXlsMaxCellChars);
}

// The shared string table: each distinct text once, cells refer to it by number.
class TSharedStrings {
public:
    void Add(std::string_view text) {
        if (text.empty()) {
            return;
        }
        ++FReferences;
        if (FIndex.try_emplace(text, static_cast<uint32_t>(FTexts.size())).second) {
            FTexts.push_back(text);
        }
    }
    uint32_t Index(std::string_view text) const { return FIndex.at(text); }
    // SST with the CONTINUE records it needs, then EXTSST.
    void Write(std::string& out) const;

private:
    std::vector<std::string_view> FTexts;
    std::unordered_map<std::string_view, uint32_t> FIndex;
    uint64_t FReferences = 0;
};

void TSharedStrings::Write(std::string& out) const {
    const auto unique = static_cast<uint32_t>(FTexts.size());
    // EXTSST points at every n-th string, so that a reader finds one without reading
    // all before it; n as Excel chooses it.
    const uint32_t perBucket = std::max<uint32_t>(unique / 128 + 1, 8);
    std::string ext;
    DfxPutLE16(ext, perBucket);

    std::size_t recordAt = 0;
    auto open = [&](uint16_t type) {
        recordAt = out.size();
        DfxPutLE16(out, type);
        DfxPutLE16(out, 0);
    };
    auto room = [&] { return kXlsMaxRecordData - (out.size() - recordAt - 4); };
    auto close = [&] {
        DfxSetLE16(out, recordAt + 2, static_cast<uint32_t>(out.size() - recordAt - 4));
    };

    open(kSst);
    DfxPutLE32(out, static_cast<uint32_t>(FReferences));
    DfxPutLE32(out, unique);
    std::string wide;
    for (uint32_t i = 0; i < unique; ++i) {
        const std::string_view text = FTexts[i];
        const bool utf16 = NeedsUtf16(text);
        const std::size_t charSize = utf16 ? 2 : 1;
        std::string_view chars = text; // code points up to U+00FF are the bytes themselves
        if (utf16) {
            wide.clear();
            for (char c : text) {
                DfxPutLE16(wide, DfxAnsiCodePoint(c));
            }
            chars = wide;
        }
        // A string's count and flags never part from its first character.
        if (room() < 3 + charSize) {
            close();
            open(kContinue);
        }
        if (i % perBucket == 0) {
            DfxPutLE32(ext, static_cast<uint32_t>(out.size()));
            DfxPutLE16(ext, static_cast<uint32_t>(out.size() - recordAt));
            DfxPutLE16(ext, 0);
        }
        DfxPutLE16(out, static_cast<uint32_t>(text.size()));
        out.push_back(utf16 ? 1 : 0);
        for (std::size_t done = 0; done < chars.size();) {
            const std::size_t fits = room() / charSize * charSize;
            if (fits == 0) {
                // The rest goes on in a CONTINUE record that repeats the flags.
                close();
                open(kContinue);
                out.push_back(utf16 ? 1 : 0);
                continue;
            }
            const std::size_t take = std::min(fits, chars.size() - done);
            out.append(chars.substr(done, take));
            done += take;
        }
    }
    close();
    PutRecord(out, kExtSst, ext);
}

void PutBof(std::string& out, uint16_t substream) {
    std::string data;
    DfxPutLE16(data, 0x0600); // BIFF8
    DfxPutLE16(data, substream);
    DfxPutLE16(data, 0x0DBB);     // build
    DfxPutLE16(data, 0x07CC);     // year
    DfxPutLE32(data, 0x00000041); // history: written on Windows
    DfxPutLE32(data, 0x00000006); // lowest BIFF version that reads it all
    PutRecord(out, kBof, data);
}

std::string XfData(uint16_t font, uint16_t protectionAndParent, uint8_t usedAttributes) {
    std::string data;
    DfxPutLE16(data, font);
    DfxPutLE16(data, 0); // number format: General
    DfxPutLE16(data, protectionAndParent);
    data.push_back(0x20); // aligned at the bottom
    data.push_back(0);    // no rotation
    data.push_back(0);    // no indent
    data.push_back(static_cast<char>(usedAttributes));
    DfxPutLE32(data, 0);              // no borders
    DfxPutLE32(data, 0);              // no fill
    DfxPutLE16(data, 64 | (65 << 7)); // the system's window colours
    return data;
}

// The formatting records: fonts, the eight number formats every workbook carries,
// the 15 style formats and the two cell formats, the Normal style.
void PutFormatting(std::string& out) {
    for (int i = 0; i < 5; ++i) {
        // Fonts 0 to 3 are the default font; 4 is never stored, so the fifth is font 5.
        std::string font;
        DfxPutLE16(font, 200); // 10 points
        DfxPutLE16(font, 0);
        DfxPutLE16(font, 0x7FFF); // the window text colour
        DfxPutLE16(font, i == 4 ? 700 : 400);
        DfxPutLE16(font, 0);
        font.append(4, '\0'); // underline, family, character set, reserved
        PutAsciiText(font, "Arial", true);
        PutRecord(out, kFont, font);
    }
    static const std::pair<uint16_t, const char*> kNumberFormats[] = {
        {5, "\"$\"#,##0_);\\(\"$\"#,##0\\)"},
        {6, "\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)"},
        {7, "\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)"},
        {8, "\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)"},
        {42, "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)"},
        {41, "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)"},
        {44, "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)"},
        {43, "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)"},
    };
    for (const auto& [id, code] : kNumberFormats) {
        std::string format;
        DfxPutLE16(format, id);
        PutAsciiText(format, code, false);
        PutRecord(out, kFormat, format);
    }
    // Style formats: locked, a style, no parent; the first is Normal's, the others
    // leave every attribute to it.
    PutRecord(out, kXf, XfData(0, 0xFFF5, 0x00));
    for (int i = 1; i < 15; ++i) {
        PutRecord(out, kXf, XfData(0, 0xFFF5, 0xF4));
    }
    PutRecord(out, kXf, XfData(0, 0x0001, 0x00)); // cells: Normal as it is
    PutRecord(out, kXf, XfData(5, 0x0001, 0x08)); // the header row: its own font
    std::string normal;
    DfxPutLE16(normal, 0x8000); // built in, style format 0
    normal.push_back(0);        // Normal
    normal.push_back(static_cast<char>(0xFF));
    PutRecord(out, kStyle, normal);
}

// The globals substream up to the sheet list; returns the positions of the
// BOUNDSHEET records, whose sheet offsets are filled in later.
std::vector<std::size_t> PutGlobals(std::string& out, std::size_t sheets,
                                    const TSharedStrings& strings) {
    PutBof(out, 0x0005);
    PutRecord16(out, kInterfaceHdr, kUtf16CodePage);
    PutRecord16(out, kMms, 0);
    PutRecord(out, kInterfaceEnd, {});
    std::string writer;
    PutAsciiText(writer, "Quillmark", false);
    writer.resize(112, ' ');
    PutRecord(out, kWriteAccess, writer);
    PutRecord16(out, kCodePage, kUtf16CodePage);
    PutRecord16(out, kDsf, 0);
    std::string tabIds;
    for (std::size_t i = 1; i <= sheets; ++i) {
        DfxPutLE16(tabIds, static_cast<uint32_t>(i));
    }
    PutRecord(out, kRRTabId, tabIds);
    for (uint16_t type : {kWinProtect, kProtect, kPassword, kProt4Rev, kProt4RevPass}) {
        PutRecord16(out, type, 0);
    }
    // The window's place and size in twips; scroll bars and sheet tabs shown; the
    // first sheet active, one selected; the tab bar 60 % wide.
    std::string window;
    for (uint32_t value : {360u, 270u, 14940u, 9150u, 0x0038u, 0u, 0u, 1u, 600u}) {
        DfxPutLE16(window, value);
    }
    PutRecord(out, kWindow1, window);
    PutRecord16(out, kBackup, 0);
    PutRecord16(out, kHideObj, 0);
    PutRecord16(out, kDate1904, 0);
    PutRecord16(out, kCalcPrecision, 1);
    PutRecord16(out, kRefreshAll, 0);
    PutRecord16(out, kBookBool, 0);
    PutFormatting(out);
    PutRecord16(out, kUsesElfs, 0);
    std::vector<std::size_t> boundSheets;
    for (std::size_t i = 1; i <= sheets; ++i) {
        std::string sheet;
        DfxPutLE32(sheet, 0); // the sheet's BOF, filled in later
        sheet.push_back(0);   // visible
        sheet.push_back(0);   // a worksheet
        PutAsciiText(sheet, "Sheet" + std::to_string(i), true);
        boundSheets.push_back(PutRecord(out, kBoundSheet8, sheet));
    }
    std::string country;
    DfxPutLE16(country, 1);
    DfxPutLE16(country, 1);
    PutRecord(out, kCountry, country);
    strings.Write(out);
    PutRecord(out, kEof, {});
    return boundSheets;
}

void PutSheetSettings(std::string& out) {
    PutRecord16(out, kCalcMode, 1); // automatic
    PutRecord16(out, kCalcCount, 100);
    PutRecord16(out, kCalcRefMode, 1); // A1
    PutRecord16(out, kCalcIter, 0);
    std::string delta;
    PutDouble(delta, 0.001);
    PutRecord(out, kCalcDelta, delta);
    PutRecord16(out, kCalcSaveRecalc, 1);
    PutRecord16(out, kPrintRowCol, 0);
    PutRecord16(out, kPrintGrid, 0);
    PutRecord16(out, kGridSet, 1);
    PutRecord(out, kGuts, std::string(8, '\0'));
    std::string rowHeight;
    DfxPutLE16(rowHeight, 0);
    DfxPutLE16(rowHeight, kRowHeight);
    PutRecord(out, kDefaultRowHeight, rowHeight);
    PutRecord16(out, kWsBool, 0x04C1); // a worksheet with automatic page breaks and outline symbols
    PutRecord(out, kHeader, {});
    PutRecord(out, kFooter, {});
    PutRecord16(out, kHCenter, 0);
    PutRecord16(out, kVCenter, 0);
    // Portrait, 100 %, from page 1; the printer's own fields are not set.
    std::string setup;
    for (uint32_t value : {0u, 100u, 1u, 1u, 1u, 0x0006u, 0u, 0u}) {
        DfxPutLE16(setup, value);
    }
    PutDouble(setup, 0.5); // header and footer margins, inches
    PutDouble(setup, 0.5);
    DfxPutLE16(setup, 1); // copies
    PutRecord(out, kSetup, setup);
}

struct TSheetRows {
    const TExportTable& Table;
    std::size_t First; // the table rows [First, Last) under the header row
    std::size_t Last;
    std::size_t Columns;

    std::size_t Count() const { return Columns == 0 ? 0 : Last - First + 1; }
    const std::vector<std::string>& Row(std::size_t sheetRow) const {
        return sheetRow == 0 ? Table.Captions : Table.Rows[First + sheetRow - 1];
    }
};

void PutCell(std::string& out, uint32_t row, uint32_t column, uint16_t xf, std::string_view text,
             const TSharedStrings& strings) {
    std::string cell;
    DfxPutLE16(cell, row);
    DfxPutLE16(cell, column);
    DfxPutLE16(cell, xf);
    if (text.empty()) {
        PutRecord(out, kBlank, cell);
        return;
    }
    DfxPutLE32(cell, strings.Index(text));
    PutRecord(out, kLabelSst, cell);
}

// The rows in blocks of 32: their ROW records, their cells, and a DBCELL that points
// back at both; returns the DBCELL positions for the INDEX record.
std::vector<std::size_t> PutCellTable(std::string& out, const TSheetRows& rows,
                                      const TSharedStrings& strings) {
    std::vector<std::size_t> dbCells;
    for (std::size_t blockFirst = 0; blockFirst < rows.Count(); blockFirst += kRowsPerBlock) {
        const std::size_t blockLast = std::min(rows.Count(), blockFirst + kRowsPerBlock);
        const std::size_t firstRowAt = out.size();
        for (std::size_t r = blockFirst; r < blockLast; ++r) {
            std::string row;
            DfxPutLE16(row, static_cast<uint32_t>(r));
            DfxPutLE16(row, 0);
            DfxPutLE16(row, static_cast<uint32_t>(rows.Columns));
            DfxPutLE16(row, kRowHeight);
            DfxPutLE32(row, 0);
            DfxPutLE32(row, 0x00000100 | (uint32_t{kCellXf} << 16)); // the bit that must be 1
            PutRecord(out, kRow, row);
        }
        std::string offsets;
        DfxPutLE32(offsets, 0); // filled in below
        std::size_t previous = firstRowAt + kRowRecordSize;
        for (std::size_t r = blockFirst; r < blockLast; ++r) {
            DfxPutLE16(offsets, static_cast<uint32_t>(out.size() - previous));
            previous = out.size();
            const uint16_t xf = r == 0 ? kHeaderXf : kCellXf;
            for (std::size_t c = 0; c < rows.Columns; ++c) {
                PutCell(out, static_cast<uint32_t>(r), static_cast<uint32_t>(c), xf,
                        CellText(DfxExportCell(rows.Row(r), c)), strings);
            }
        }
        dbCells.push_back(out.size());
        DfxSetLE32(offsets, 0, static_cast<uint32_t>(out.size() - firstRowAt));
        PutRecord(out, kDbCell, offsets);
    }
    return dbCells;
}

// COLINFO records for runs of columns of one width; a sheet has at most 255, so the
// last one takes in whatever columns remain.
void PutColumnWidths(std::string& out, const std::vector<std::size_t>& widths) {
    constexpr std::size_t kMostRecords = 255;
    std::size_t records = 0;
    for (std::size_t first = 0; first < widths.size();) {
        std::size_t last = first;
        while (last + 1 < widths.size() &&
               (widths[last + 1] == widths[first] || records + 1 == kMostRecords)) {
            ++last;
        }
        std::string column;
        DfxPutLE16(column, static_cast<uint32_t>(first));
        DfxPutLE16(column, static_cast<uint32_t>(last));
        DfxPutLE16(column,
                   static_cast<uint32_t>((widths[first] + 2) * 256)); // 1/256 of a character
        DfxPutLE16(column, kCellXf);
        DfxPutLE32(column, 0);
        PutRecord(out, kColInfo, column);
        ++records;
        first = last + 1;
    }
}

void PutSheet(std::string& out, const TSheetRows& rows, const std::vector<std::size_t>& widths,
              bool active, const TSharedStrings& strings) {
    PutBof(out, 0x0010);
    const std::size_t blocks = (rows.Count() + kRowsPerBlock - 1) / kRowsPerBlock;
    std::string index;
    DfxPutLE32(index, 0);
    DfxPutLE32(index, 0); // the first row with cells
    DfxPutLE32(index, static_cast<uint32_t>(rows.Count()));
    index.append(4 + 4 * blocks, '\0'); // DEFCOLWIDTH and DBCELL positions, filled in below
    const std::size_t indexData = PutRecord(out, kIndex, index) + 4;
    PutSheetSettings(out);
    DfxSetLE32(out, indexData + 12, static_cast<uint32_t>(PutRecord16(out, kDefColWidth, 8)));
    PutColumnWidths(out, widths);
    std::string dimensions;
    DfxPutLE32(dimensions, 0);
    DfxPutLE32(dimensions, static_cast<uint32_t>(rows.Count()));
    DfxPutLE16(dimensions, 0);
    DfxPutLE16(dimensions, static_cast<uint32_t>(rows.Columns));
    DfxPutLE16(dimensions, 0);
    PutRecord(out, kDimensions, dimensions);
    const std::vector<std::size_t> dbCells = PutCellTable(out, rows, strings);
    for (std::size_t b = 0; b < dbCells.size(); ++b) {
        DfxSetLE32(out, indexData + 16 + 4 * b, static_cast<uint32_t>(dbCells[b]));
    }
    std::string window;
    // Grid lines, headings, zeros, automatic grid colour, outline symbols; the first
    // sheet selected and shown.
    DfxPutLE16(window, active ? 0x06B6 : 0x00B6);
    DfxPutLE16(window, 0); // top row
    DfxPutLE16(window, 0); // left column
    DfxPutLE32(window, 64);
    DfxPutLE16(window, 0); // zoom: default
    DfxPutLE16(window, 0);
    DfxPutLE32(window, 0);
    PutRecord(out, kWindow2, window);
    PutRecord(out, kEof, {});
}

} // namespace

std::string DfxXlsWorkbookStream(const TExportTable& table) {
    const std::size_t columns = DfxExportColumnCount(table);
    if (columns > kXlsMaxColumns) {
        throw std::length_error(
            DfxFormat("an Excel 97-2003 worksheet holds at most %u columns, the table has %u",
                      kXlsMaxColumns, columns));
    }
    const std::size_t sheets = DfxExportSheetCount(table);
    TSharedStrings strings;
    for (std::size_t sheet = 0; sheet < sheets; ++sheet) {
        for (std::size_t c = 0; c < columns; ++c) {
            strings.Add(CellText(DfxExportCell(table.Captions, c)));
        }
    }
    for (const auto& row : table.Rows) {
        for (std::size_t c = 0; c < columns; ++c) {
            strings.Add(CellText(DfxExportCell(row, c)));
        }
    }

    std::string out;
    const std::vector<std::size_t> boundSheets = PutGlobals(out, sheets, strings);
    const std::vector<std::size_t> widths = DfxExportColumnChars(table);
    for (std::size_t sheet = 0; sheet < sheets; ++sheet) {
        DfxSetLE32(out, boundSheets[sheet] + 4, static_cast<uint32_t>(out.size()));
        const TExportSheetRows range = DfxExportSheetRows(table, sheet);
        const TSheetRows rows{table, range.First, range.Last, columns};
        PutSheet(out, rows, widths, sheet == 0, strings);
    }
    return out;
}

std::string DfxXlsFileBytes(const TExportTable& table) {
    const std::string workbook = DfxXlsWorkbookStream(table);
    return DfxCompoundFileBytes({{"Workbook", workbook}});
}
