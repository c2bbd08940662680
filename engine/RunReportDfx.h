// The report of a run: how each machine went, as a CSV file (RFC 4180), an HTML
// page or a JSON document, all UTF-8. The window's "Save Run Report" and the
// command line's --report write it; --resume reads back which machines are done.
#pragma once

#include "RunQueueDfx.h"

#include <string>
#include <vector>

enum class TReportFormat { Csv, Html, Json };

// By the file name's extension, without regard to case: .csv, .html or .htm,
// .json; false for any other.
bool DfxReportFormatFor(const std::string& fileName, TReportFormat& format);

std::string DfxRunReportBytes(const std::vector<TRunRecord>& records, bool plan,
                              TReportFormat format);
// Writes the report whole or not at all; false with the reason in `error`.
bool DfxWriteRunReport(const std::vector<TRunRecord>& records, bool plan,
                       const std::string& fileName, std::string& error);

// The machines an earlier report (CSV or JSON) lists as done by a real run (a
// dry run did nothing). False with the reason for a report that cannot be read.
bool DfxReadDoneMachines(const std::string& fileName, std::vector<std::string>& machines,
                         std::string& error);

// "Backup", "Restore", "Copy", "Clear".
const char* DfxActionName(int actionIndex);
