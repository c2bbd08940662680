/*
 * Turns a table of Windows-1252 texts into the bytes of one export format and writes them to a
 * file. DfxExportTable takes a page title from the file name, and DfxExportBytes picks the writer
 * for the format. The helpers here give every writer the same column count, the same rule for
 * missing cells, the same split of rows into sheets and the same column widths. Only the
 * tab-separated text is built in this file. A size error from a format, or running out of memory,
 * becomes an error text instead of an exception.
 */
#include "GridExportDfx.h"

#include "FormatDfx.h"
#include "MarkupExportDfx.h"
#include "StrUtilsDfx.h"
#include "WholeFileDfx.h"
#include "XlsWriterDfx.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace {

// One line of quoted values separated by TAB and ended by CR LF. A value keeps its
// TABs and line breaks inside its quotes, where readers that honour the quotes
// (Excel, LibreOffice, Python's csv) take them as part of the value.
void AppendTextLine(std::string& out, const std::vector<std::string>& row, std::size_t columns) {
    // Every row, the captions included, runs to the same column count, so a short row ends in
    // empty quoted cells; each value is quoted, even when it is empty.
    for (std::size_t c = 0; c < columns; ++c) {
        if (c > 0) {
            out += '\t';
        }
        out += '"';
        for (char ch : DfxAnsiToUtf8(DfxExportCell(row, c))) {
            out += ch;
            // A quote inside a value is doubled, so x"y is written as "x""y".
            if (ch == '"') {
                out += '"';
            }
        }
        out += '"';
    }
    out += "\r\n";
}

// UTF-8 with its byte-order mark, which Notepad, Excel and LibreOffice take as the
// encoding; the captions come first, so that a reader knows the columns.
std::string TextBytes(const TExportTable& table) {
    const std::size_t columns = DfxExportColumnCount(table);
    std::string out = "\xEF\xBB\xBF";
    AppendTextLine(out, table.Captions, columns);
    for (const auto& row : table.Rows) {
        AppendTextLine(out, row, columns);
    }
    return out;
}

// The title given to the HTML writer is the name without its folder or last extension, so
// "C:\out\report.html" gives "report"; a name whose only dot comes first, such as ".list", stays
// whole.
std::string FileTitle(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of("\\/");
    std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace

std::size_t DfxExportSheetCount(const TExportTable& table) {
    // One row of each sheet is the header, so a sheet holds 65,535 table rows: 65,535 rows fit on
    // one sheet, 65,536 need two, and an empty table still gets one sheet for its captions.
    const std::size_t perSheet = kExportRowsPerSheet - 1;
    return std::max<std::size_t>(1, (table.Rows.size() + perSheet - 1) / perSheet);
}

TExportSheetRows DfxExportSheetRows(const TExportTable& table, std::size_t sheet) {
    const std::size_t perSheet = kExportRowsPerSheet - 1;
    // Sheet 1 covers rows [65535, 131070), cut at the table's end; a sheet past the last one gives
    // an empty range at the table's end.
    const std::size_t first = std::min(table.Rows.size(), sheet * perSheet);
    return {first, std::min(table.Rows.size(), first + perSheet)};
}

const std::string& DfxExportCell(const std::vector<std::string>& row, std::size_t column) {
    static const std::string empty;
    return column < row.size() ? row[column] : empty;
}

std::size_t DfxExportColumnCount(const TExportTable& table) {
    std::size_t columns = table.Captions.size();
    for (const auto& row : table.Rows) {
        columns = std::max(columns, row.size());
    }
    return columns;
}

std::vector<std::size_t> DfxExportColumnChars(const TExportTable& table) {
    constexpr std::size_t kNarrowest = 8;
    constexpr std::size_t kWidest = 60;
    std::vector<std::size_t> chars(DfxExportColumnCount(table), kNarrowest);
    auto widen = [&](const std::vector<std::string>& row) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            // Widths count bytes, which for Windows-1252 text are characters; a column of only
            // short texts stays at 8, and no text widens a column past 60.
            chars[c] = std::max(chars[c], std::min(row[c].size(), kWidest));
        }
    };
    widen(table.Captions);
    for (const auto& row : table.Rows) {
        widen(row);
    }
    return chars;
}

std::string DfxExportBytes(const TExportTable& table, TExportFormat format,
                           std::string_view title) {
    switch (format) {
    case TExportFormat::Text:
        return TextBytes(table);
    case TExportFormat::Html:
        return DfxHtmlExportBytes(table, title);
    case TExportFormat::Xml:
        return DfxSpreadsheetXmlBytes(table);
    case TExportFormat::Excel:
        return DfxXlsFileBytes(table);
    }
    // Reached only for a value outside the enum's four names.
    throw std::invalid_argument("Unknown export format");
}

bool DfxExportTable(const TExportTable& table, TExportFormat format, const std::string& fileName,
                    std::string& error) {
    std::string bytes;
    try {
        bytes = DfxExportBytes(table, format, FileTitle(fileName));
    } catch (const std::length_error& e) {
        error = DfxFormat("Cannot save file %s: %s.", fileName, e.what());
        return false;
    } catch (const std::bad_alloc&) {
        error = DfxFormat("Cannot save file %s: there is not enough memory.", fileName);
        return false;
    }
    return DfxWriteFileReplacing(fileName, bytes, error);
}
