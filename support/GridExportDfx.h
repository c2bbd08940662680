// The rows of a grid saved as a file other programs open: tab-separated text, an
// HTML page, an Excel XML spreadsheet or an Excel 97-2003 workbook.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class TExportFormat { Text, Html, Xml, Excel };

struct TExportTable {
    std::vector<std::string> Captions;          // column captions in order, Windows-1252
    std::vector<std::vector<std::string>> Rows; // one text per caption, Windows-1252
};

// The bytes of `table` in `format`; `title` names the HTML page. Every row has as
// many cells as the widest of the captions and the rows; a missing cell is empty.
// Throws std::length_error when the format cannot hold the table (an Excel
// worksheet has at most 256 columns).
std::string DfxExportBytes(const TExportTable& table, TExportFormat format,
                           std::string_view title = "Export");

// Writes `table` to `fileName` in `format`, whole or not at all: the bytes go to a
// temporary file beside it that then replaces it, so a failure never leaves a
// half-written file under that name. False when it cannot be written; `error` then
// holds the text for the user: what failed, the file, and the system's reason.
bool DfxExportTable(const TExportTable& table, TExportFormat format, const std::string& fileName,
                    std::string& error);

// Shared by the writers of the formats.

// A worksheet of Excel 97-2003 holds 65,536 rows, the header row included; both
// Excel formats continue on a next sheet, with the header row again.
constexpr std::size_t kExportRowsPerSheet = 65536;
std::size_t DfxExportSheetCount(const TExportTable& table);
// The table rows [First, Last) that worksheet `sheet` (from 0) holds under its header row.
struct TExportSheetRows {
    std::size_t First;
    std::size_t Last;
};
TExportSheetRows DfxExportSheetRows(const TExportTable& table, std::size_t sheet);
// How many columns every row of `table` is written with.
std::size_t DfxExportColumnCount(const TExportTable& table);
// The text of a row's cell; empty past the row's end.
const std::string& DfxExportCell(const std::vector<std::string>& row, std::size_t column);
// Each column's width in characters: its longest text, between 8 and 60.
std::vector<std::size_t> DfxExportColumnChars(const TExportTable& table);
