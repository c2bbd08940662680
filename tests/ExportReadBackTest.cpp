// Every export format read back by the programs and libraries people read them
// with (ExportReadBack.py: Python's csv, html.parser and XML parser, xlrd, and
// LibreOffice), which must give back the grid's cells.
#include "support/GridExportDfx.h"
#include "support/StrUtilsDfx.h"
#include "support/XlsWriterDfx.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using TSheet = std::vector<std::vector<std::string>>;

TExportTable MixedTable() {
    return {{"Machine", "Domain \x80 & <Co>", "Note"},
            {{"M\xdcLLER-PC", "\xd8rsted", "say \"hi\""},
             {"PC2", "", "<b>&amp;</b>"},
             {"PC3", "tab\there", "two\nlines"},
             {"  padded  ", "=SUM(A1:A2)", "00123"},
             {"\x8c"
              "uvre \x93quoted\x94",
              "1e5"},
             {},
             {"last"}}};
}

TExportTable StringsTable() {
    TExportTable table{{"Text", "More"}, {}};
    for (int i = 1; i <= 3000; ++i) {
        std::string text = "#" + std::to_string(i) + (i % 5 == 0 ? " \x80 " : " ") + "Gr\xfc\xdf";
        while (text.size() < static_cast<std::size_t>(i * 37 % 700)) {
            text += static_cast<char>('a' + (text.size() * 7 + i) % 26);
        }
        table.Rows.push_back({text, std::to_string(i % 3)});
    }
    table.Rows.push_back({std::string(9000, 'x'), std::string(9000, '\x80')});
    table.Rows.push_back({std::string(40000, 'y'), "longer than a cell of Excel"});
    return table;
}

TExportTable TallTable() {
    TExportTable table{{"Provider", "Domain", "Machine"}, {}};
    for (int i = 0; i < 65540; ++i) {
        table.Rows.push_back({"Microsoft Windows Network", i % 3 == 0 ? "NORTHWIND" : "HARBOR",
                              "PC-" + std::to_string(i)});
    }
    return table;
}

// What a reader should find: the captions over the rows, on sheets of at most
// 65,536 rows in the Excel formats; the .xls cuts texts at the length of a cell.
std::vector<TSheet> ExpectedSheets(const TExportTable& table, TExportFormat format) {
    const bool excel = format == TExportFormat::Xml || format == TExportFormat::Excel;
    const std::size_t perSheet = excel ? kExportRowsPerSheet - 1 : table.Rows.size() + 1;
    std::vector<TSheet> sheets;
    for (std::size_t first = 0; first == 0 || first < table.Rows.size(); first += perSheet) {
        TSheet sheet{table.Captions};
        const std::size_t last = std::min(table.Rows.size(), first + perSheet);
        sheet.insert(sheet.end(), table.Rows.begin() + static_cast<std::ptrdiff_t>(first),
                     table.Rows.begin() + static_cast<std::ptrdiff_t>(last));
        for (auto& row : sheet) {
            for (std::string& text : row) {
                if (format == TExportFormat::Excel) {
                    text.resize(std::min(text.size(), kXlsMaxCellChars));
                }
                text = DfxAnsiToUtf8(text);
            }
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

struct TPipeCloser {
    void operator()(std::FILE* pipe) const { pclose(pipe); }
};

} // namespace

TEST(ExportReadBack, EveryReaderFindsTheGridsCells) {
    testsupport::TempDir dir;
    const struct {
        const char* name;
        TExportTable table;
    } tables[] = {
        {"mixed", MixedTable()},
        {"captions-only", {{"Machine", "Domain"}, {}}},
        {"strings", StringsTable()},
        {"tall", TallTable()},
    };
    const struct {
        TExportFormat format;
        const char* kind;
        const char* extension;
    } formats[] = {
        {TExportFormat::Text, "text", "txt"},
        {TExportFormat::Html, "html", "html"},
        {TExportFormat::Xml, "xml", "xml"},
        {TExportFormat::Excel, "xls", "xls"},
    };
    nlohmann::json expected = nlohmann::json::object();
    for (const auto& t : tables) {
        for (const auto& f : formats) {
            const std::string name = std::string(t.name) + "-" + f.kind + "." + f.extension;
            std::string error;
            ASSERT_TRUE(DfxExportTable(t.table, f.format, dir / name, error)) << error;
            expected[name] = {{"format", f.kind}, {"sheets", ExpectedSheets(t.table, f.format)}};
        }
    }
    testsupport::WriteFile(dir / "expected.json", expected.dump());

    const std::string command = std::string(QUILLMARK_PYTHON) +
                                " '" QUILLMARK_READBACK_SCRIPT "' '" + dir.Path() + "' 2>&1";
    std::unique_ptr<std::FILE, TPipeCloser> pipe(popen(command.c_str(), "r"));
    ASSERT_NE(nullptr, pipe);
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
        output.append(buffer, n);
    }
    const int status = pclose(pipe.release());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(std::string::npos, output.find("16 files, 24 readings")) << output;
}
