// The two markup forms of an exported grid: an HTML page and an Excel XML
// spreadsheet (SpreadsheetML 2003). Both are UTF-8 and say so.
#pragma once

#include "GridExportDfx.h"

#include <string>
#include <string_view>

// A page with one table: the captions as its header row, then the rows.
std::string DfxHtmlExportBytes(const TExportTable& table, std::string_view title);
// A workbook that Excel 2002 and later and LibreOffice open as a sheet: a bold
// header row, then the rows, continued on a next sheet past 65,536 rows.
std::string DfxSpreadsheetXmlBytes(const TExportTable& table);
