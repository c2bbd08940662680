#include "RunReportDfx.h"

#include "support/MarkupExportDfx.h"
#include "support/StrUtilsDfx.h"
#include "support/WholeFileDfx.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <iterator>

namespace {

const char* const kColumns[] = {"Machine", "Action", "Outcome",     "Reason",  "Code",   "Files",
                                "Folders", "Bytes",  "Start (UTC)", "Seconds", "Dry run"};

// The fields of a record, in the order of kColumns, as the program's texts.
std::vector<std::string> Fields(const TRunRecord& r, bool plan) {
    const bool started = r.Outcome != TRunOutcome::NotStarted;
    std::string start;
    if (started) {
        using namespace std::chrono;
        const auto day = floor<days>(r.Start);
        const year_month_day date{day};
        const hh_mm_ss time{floor<seconds>(r.Start - day)};
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ",
                      static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                      static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                      static_cast<int>(time.minutes().count()),
                      static_cast<int>(time.seconds().count()));
        start = buf;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(r.Duration.count()) / 1000);
    return {r.Machine,
            DfxActionName(r.ActionIndex),
            DfxRunOutcomeText(r.Outcome),
            r.Reason,
            std::to_string(r.Code),
            std::to_string(r.Stats.Files),
            std::to_string(r.Stats.Folders),
            std::to_string(r.Stats.Bytes),
            start,
            started ? seconds : "",
            plan ? "yes" : "no"};
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

std::string Csv(const std::vector<TRunRecord>& records, bool plan) {
    std::string out;
    auto line = [&](const std::vector<std::string>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            out += CsvField(fields[i]);
        }
        out += "\r\n";
    };
    line({std::begin(kColumns), std::end(kColumns)});
    for (const TRunRecord& r : records) {
        line(Fields(r, plan));
    }
    return DfxAnsiToUtf8(out);
}

// The same table as an export of the grid would write it.
std::string Html(const std::vector<TRunRecord>& records, bool plan) {
    TExportTable table;
    table.Captions.assign(std::begin(kColumns), std::end(kColumns));
    for (const TRunRecord& r : records) {
        table.Rows.push_back(Fields(r, plan));
    }
    return DfxHtmlExportBytes(table, "Quillmark run report");
}

// The text fields, as the first four of kColumns.
const char* const kJsonTexts[] = {"machine", "action", "outcome", "reason"};

std::string Json(const std::vector<TRunRecord>& records, bool plan) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const TRunRecord& r : records) {
        const std::vector<std::string> f = Fields(r, plan);
        nlohmann::ordered_json item;
        for (std::size_t i = 0; i < std::size(kJsonTexts); ++i) {
            item[kJsonTexts[i]] = DfxAnsiToUtf8(f[i]);
        }
        item["code"] = r.Code;
        item["files"] = r.Stats.Files;
        item["folders"] = r.Stats.Folders;
        item["bytes"] = r.Stats.Bytes;
        item["start"] = f[8].empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(f[8]);
        item["seconds"] = f[9].empty() ? nlohmann::ordered_json()
                                       : nlohmann::ordered_json(r.Duration.count() / 1000.0);
        item["dryRun"] = plan;
        list.push_back(std::move(item));
    }
    return nlohmann::ordered_json{{"machines", list}}.dump(2) + "\n";
}

// The records of a CSV text, RFC 4180: quoted fields, doubled quotes, CR LF.
bool ParseCsv(const std::string& text, std::vector<std::vector<std::string>>& rows) {
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    bool afterQuote = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
                afterQuote = true;
            } else {
                field += c;
            }
        } else if (c == '"' && field.empty() && !afterQuote) {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
            afterQuote = false;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            row.push_back(std::move(field));
            rows.push_back(std::move(row));
            row.clear();
            field.clear();
            afterQuote = false;
        } else if (afterQuote) {
            return false; // text after a closing quote
        } else {
            field += c;
        }
    }
    if (quoted) {
        return false;
    }
    if (!field.empty() || !row.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return true;
}

} // namespace

const char* DfxActionName(int actionIndex) {
    switch (actionIndex) {
    case DFX_ACTION_BACKUP:
        return "Backup";
    case DFX_ACTION_RESTORE:
        return "Restore";
    case DFX_ACTION_COPY:
        return "Copy";
    case DFX_ACTION_CLEAR:
        return "Clear";
    default:
        return "";
    }
}

bool DfxReportFormatFor(const std::string& fileName, TReportFormat& format) {
    const std::string lower = DfxLowerCase(fileName);
    auto endsWith = [&](const std::string& ext) {
        return lower.size() > ext.size() &&
               lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0;
    };
    if (endsWith(".csv")) {
        format = TReportFormat::Csv;
    } else if (endsWith(".html") || endsWith(".htm")) {
        format = TReportFormat::Html;
    } else if (endsWith(".json")) {
        format = TReportFormat::Json;
    } else {
        return false;
    }
    return true;
}

std::string DfxRunReportBytes(const std::vector<TRunRecord>& records, bool plan,
                              TReportFormat format) {
    switch (format) {
    case TReportFormat::Csv:
        return Csv(records, plan);
    case TReportFormat::Html:
        return Html(records, plan);
    case TReportFormat::Json:
        break;
    }
    return Json(records, plan);
}

bool DfxWriteRunReport(const std::vector<TRunRecord>& records, bool plan,
                       const std::string& fileName, std::string& error) {
    TReportFormat format{};
    if (!DfxReportFormatFor(fileName, format)) {
        error = fileName + ": a report is a .csv, .html or .json file";
        return false;
    }
    return DfxWriteFileReplacing(fileName, DfxRunReportBytes(records, plan, format), error);
}

bool DfxReadDoneMachines(const std::string& fileName, std::vector<std::string>& machines,
                         std::string& error) {
    TReportFormat format{};
    if (!DfxReportFormatFor(fileName, format) || format == TReportFormat::Html) {
        error = fileName + ": a report to resume from is a .csv or .json file";
        return false;
    }
    std::string text;
    if (!DfxReadWholeFile(fileName, text, error)) {
        return false;
    }
    const std::string malformed = fileName + ": is no run report of this program";
    if (format == TReportFormat::Json) {
        try {
            const auto doc = nlohmann::json::parse(text);
            for (const auto& item : doc.at("machines")) {
                if (item.at("outcome").get<std::string>() == "Done" &&
                    !item.at("dryRun").get<bool>()) {
                    machines.push_back(DfxUtf8ToAnsi(item.at("machine").get<std::string>()));
                }
            }
        } catch (const nlohmann::json::exception&) {
            error = malformed;
            return false;
        }
        return true;
    }
    std::vector<std::vector<std::string>> rows;
    constexpr std::size_t kFields = std::size(kColumns);
    if (!ParseCsv(text, rows) || rows.empty() || rows[0].size() != kFields ||
        rows[0][0] != kColumns[0]) {
        error = malformed;
        return false;
    }
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].size() != kFields) {
            error = malformed;
            return false;
        }
        if (rows[i][2] == "Done" && rows[i][10] == "no") {
            machines.push_back(DfxUtf8ToAnsi(rows[i][0]));
        }
    }
    return true;
}
