/*
 * Prints a TDfxDBGrid bound to a 151-record table to a PDF file through DfxPrintGrid, then reads
 * the pages back as text with the external pdftotext tool. The fixture builds the table and binds
 * the grid with two columns. It also points a high-resolution landscape QPrinter at a file in a
 * temporary folder. Each test then groups and sorts, previews, or sets a path that cannot be
 * opened. The checks cover the title, captions and page footer on each page, the order and count
 * of the printed rows, the preview's page count, and an exception when the output cannot be
 * opened.
 */
#include "controls/GridPrintDfx.h"
#include "controls/DBGridDfx.h"

#include "support/TempDir.h"

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The pages of a PDF file as pdftotext reads them (poppler-utils).
std::vector<std::string> PdfPages(const std::string& file) {
    QProcess pdftotext;
    // -layout keeps the columns in place, and the trailing - sends the text to standard output.
    pdftotext.start("pdftotext", {"-layout", QString::fromStdString(file), "-"});
    EXPECT_TRUE(pdftotext.waitForFinished(30000)) << "pdftotext (poppler-utils) is needed";
    std::vector<std::string> pages;
    std::string text = pdftotext.readAllStandardOutput().toStdString();
    std::size_t start = 0;
    // pdftotext ends each page with a form feed, so splitting there gives one entry per page and
    // drops the empty rest after the last one; if the tool is missing, no text arrives and the
    // list stays empty.
    for (std::size_t feed; (feed = text.find('\f', start)) != std::string::npos; start = feed + 1) {
        pages.push_back(text.substr(start, feed - start));
    }
    return pages;
}

class PrintedGrid : public ::testing::Test {
protected:
    void SetUp() override {
        // Field 0 is the ID, 1 the domain and 2 the machine; SetValue uses these numbers, while
        // the grid's columns below number only Domain and Machine.
        table.AddField({"ID", "", 10, TFieldKind::AutoInc});
        table.AddField({"DomainName", "Domain", 20, TFieldKind::String, 60});
        table.AddField({"MachineName", "Machine", 20, TFieldKind::String, 60});
        table.Open();
        for (int i = 0; i < kRows; ++i) {
            table.Append();
            // Every third record, i = 0, 3, …, 147, is CORP: 50 records. The other 100 are LAB,
            // 101 with the extra record below.
            table.SetValue(1, std::string(i % 3 == 0 ? "CORP" : "LAB"));
            char name[16];
            // Zero padding to three digits makes text order match numeric order, which the
            // descending sort below relies on.
            std::snprintf(name, sizeof name, "PC%03d", i);
            table.SetValue(2, std::string(name));
            table.Post();
        }
        table.Append();
        table.SetValue(1, std::string("LAB"));
        table.SetValue(2, std::string("M\xFCller-\xD8rsted")); // Windows-1252
        table.Post();
        grid.SetDataSet(&table);
        grid.AddColumn("DomainName", "Domain", 172);
        grid.AddColumn("MachineName", "Machine", 195);
        grid.resize(500, 300);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(dir / "grid.pdf"));
        printer.setPageOrientation(QPageLayout::Landscape);
    }

    static constexpr int kRows = 150;
    testsupport::TempDir dir;
    TDfxDataSet table;
    TDfxDBGrid grid;
    QPrinter printer{QPrinter::HighResolution};
};

} // namespace

TEST_F(PrintedGrid, EveryRowInGroupAndSortOrderWithCaptionsAndPageNumbersOnEachPage) {
    // Groups by grid column 0, Domain, at level 0, then sorts grid column 1, Machine, descending
    // inside each group.
    grid.GroupBy(0, 0);
    grid.SortBy(1, true);
    DfxPrintGrid(grid, printer, "Add Machines via IP-Range");
    const std::vector<std::string> pages = PdfPages(dir / "grid.pdf");
    ASSERT_GE(pages.size(), 3u);
    std::string all;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p);
        const std::string& page = pages[p];
        EXPECT_NE(std::string::npos, page.find("Add Machines via IP-Range"));
        // The title itself contains Machines, so the captions are looked for after the title;
        // Domain must come before Machine, as the columns do.
        const std::size_t captions = page.find("IP-Range");
        const std::size_t domain = page.find("Domain", captions);
        const std::size_t machine = page.find("Machine", captions);
        EXPECT_TRUE(domain != std::string::npos && machine != std::string::npos && domain < machine)
            << "the captions in the columns' order";
        EXPECT_NE(std::string::npos, page.find("page " + std::to_string(p + 1) + " of " +
                                               std::to_string(pages.size())));
        all += page;
    }
    // Groups in order, and inside them the machines from the last to the first.
    std::vector<std::string> expected = {"Domain: CORP (50 records)",
                                         "PC147",
                                         "PC144",
                                         "PC000",
                                         "Domain: LAB (101 records)",
                                         "PC149",
                                         "PC148",
                                         "PC001",
                                         "Müller-Ørsted"};
    // Each expected text is searched from the previous match on, so the list checks relative order
    // across all pages joined. Müller-Ørsted comes last in LAB because M sorts below P in a
    // descending sort.
    std::size_t at = 0;
    for (const std::string& text : expected) {
        std::size_t found = all.find(text, at);
        ASSERT_NE(std::string::npos, found) << text << " after position " << at;
        at = found;
    }
    int rows = 0;
    // Neither the title, the group captions nor the Müller-Ørsted row contain " PC", so 150
    // matches mean each PC row printed exactly once, none repeated across pages.
    for (std::size_t pos = 0; (pos = all.find(" PC", pos)) != std::string::npos; ++pos) {
        ++rows;
    }
    EXPECT_EQ(kRows, rows) << "each row printed once";
}

TEST_F(PrintedGrid, ThePreviewShowsThePagesLandscape) {
    // The preview is built for the same printer, and its page count is read from its
    // QPrintPreviewWidget child once shown.
    auto preview = DfxCreateGridPreview(grid, printer, "Add Machines via IP-Range", nullptr);
    preview->show();
    auto* pages = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(nullptr, pages);
    EXPECT_GE(pages->pageCount(), 3);
    // Building the preview leaves the printer in landscape.
    EXPECT_EQ(QPageLayout::Landscape, printer.pageLayout().orientation());
    preview->close();
}

TEST_F(PrintedGrid, APrinterThatCannotBeOpenedIsAnError) {
    // A folder that does not exist keeps the printer from opening, and DfxPrintGrid reports that
    // by throwing std::runtime_error.
    printer.setOutputFileName(QString::fromStdString(dir / "no/such/folder/grid.pdf"));
    EXPECT_THROW(DfxPrintGrid(grid, printer, "x"), std::runtime_error);
}
