// An Excel 97-2003 workbook (.xls): a BIFF8 "Workbook" stream in a compound file.
// Every cell is text; the captions are a bold header row at the top of every sheet.
#pragma once

#include "GridExportDfx.h"

#include <cstddef>
#include <string>

constexpr std::size_t kXlsMaxColumns = 256;
// The longest text a cell holds; a longer one is cut there, as Excel cuts it.
constexpr std::size_t kXlsMaxCellChars = 32767;
// The most a record holds after its four-byte header.
constexpr std::size_t kXlsMaxRecordData = 8224;

// The workbook stream. Rows past a sheet's 65,536 continue on "Sheet2" and so on.
// Throws std::length_error for more columns than a sheet holds.
std::string DfxXlsWorkbookStream(const TExportTable& table);
// The .xls file: that stream in a compound file.
std::string DfxXlsFileBytes(const TExportTable& table);
