// The data grid with 65,536 rows (a /16 where every address has a name):
// loading the table into a shown grid, sorting by a column and grouping by a
// column (goal: under 1 s each); the rows Save As hands to the writer; the print
// preview open (goal: 3 s) and the printout as a PDF file (goal: under 10 MB).
// Headless, on the offscreen platform.
#include "BenchLab.h"

#include "controls/DBGridDfx.h"
#include "controls/GridPrintDfx.h"
#include "support/GridExportDfx.h"

#include <QCoreApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

// A /16 has 65,536 addresses.
constexpr int kRows = 65536;

struct Fixture {
    TDfxDataSet Table;
    Fixture() {
        // The loop below sets only fields 1 to 3, so ID is left to its AutoInc kind.
        Table.AddField({"ID", "", 10, TFieldKind::AutoInc});
        Table.AddField({"ProviderName", "Provider", 60, TFieldKind::String, 60});
        Table.AddField({"DomainName", "Domain", 60, TFieldKind::String, 60});
        Table.AddField({"MachineName", "Machine", 60, TFieldKind::String, 60});
        Table.Open();
        for (int i = 0; i < kRows; ++i) {
            char domain[16];
            char machine[16];
            // 7 and 16 share no factor, so (i * 7) % 16 cycles through all 16 domains every 16
            // rows. Each domain gets 4096 rows, and grouping by domain yields the 16 top rows that
            // BM_GridGroup checks.
            std::snprintf(domain, sizeof domain, "DOMAIN%02d", (i * 7) % 16);
            // 7919 is odd, so i * 7919 mod 65,536 hits every value exactly once. Each name from
            // PC00000 to PC65535 therefore appears once, in scattered order, which gives a sort
            // real work. The largest product, about 519 million, fits in an int.
            std::snprintf(machine, sizeof machine, "PC%05d", (i * 7919) % kRows);
            Table.Append();
            Table.SetValue(1, std::string("Microsoft Windows Network"));
            Table.SetValue(2, std::string(domain));
            Table.SetValue(3, std::string(machine));
            Table.Post();
        }
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

std::unique_ptr<TDfxDBGrid> NewGrid(TDfxDataSet* table) {
    auto grid = std::make_unique<TDfxDBGrid>();
    grid->SetDataSet(table);
    grid->AddColumn("ProviderName", "Provider", 145);
    grid->AddColumn("DomainName", "Domain", 172);
    grid->AddColumn("MachineName", "Machine", 195);
    grid->resize(600, 400);
    return grid;
}

void Settle() {
    // Three passes also let events posted while earlier ones were handled run before the time is
    // read.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

void BM_GridLoad(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        auto grid = NewGrid(&f.Table);
        grid->show();
        Settle();
        if (grid->Model()->rowCount() != kRows) {
            throw std::runtime_error("rows missing");
        }
        // Destroying the grid is kept out of the timing, so each iteration measures only building,
        // showing and filling.
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GridLoad)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_GridSort(benchmark::State& state) {
    auto grid = NewGrid(&Shared().Table);
    grid->show();
    Settle();
    bool descending = false;
    for (auto _ : state) {
        // The direction flips on every pass, starting with descending, so each sort actually
        // reorders the rows.
        grid->SortBy(2, descending = !descending);
        Settle();
    }
}
BENCHMARK(BM_GridSort)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_GridGroup(benchmark::State& state) {
    auto grid = NewGrid(&Shared().Table);
    grid->show();
    Settle();
    for (auto _ : state) {
        grid->GroupBy(1, 0);
        Settle();
        // The check and Ungroup run while timing is paused, so only grouping and its settling are
        // counted.
        state.PauseTiming();
        if (grid->Model()->rowCount() != 16) {
            throw std::runtime_error("not grouped");
        }
        grid->Ungroup(1);
        Settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GridGroup)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// What Save As takes from the grid before the writer (bench/ExportBench.cpp)
// runs: the visible columns' captions and every row's texts in the grid's order.
void BM_GridRowsForSaving(benchmark::State& state) {
    auto grid = NewGrid(&Shared().Table);
    // The grid is grouped and sorted before timing starts, so the rows come out in that order;
    // their count must still be 65,536.
    grid->GroupBy(1, 0);
    grid->SortBy(2, false);
    for (auto _ : state) {
        const TExportTable table{grid->VisibleCaptions(), grid->RowTexts()};
        if (table.Rows.size() != kRows) {
            throw std::runtime_error("rows missing");
        }
    }
}
BENCHMARK(BM_GridRowsForSaving)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_GridPrintPreview(benchmark::State& state) {
    auto grid = NewGrid(&Shared().Table);
    grid->GroupBy(1, 0);
    // One printer is reused by every preview.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    int pages = 0;
    for (auto _ : state) {
        auto preview = DfxCreateGridPreview(*grid, printer, "Add Machines via IP-Range", nullptr);
        preview->show();
        Settle();
        // The page count is read from the preview widget inside the dialog once it has settled;
        // the last iteration's count is the one reported.
        pages = preview->findChild<QPrintPreviewWidget*>()->pageCount();
        state.PauseTiming();
        // Closing the preview is left out of the timing.
        preview.reset();
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_GridPrintPreview)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GridPrintToPdf(benchmark::State& state) {
    bench::BenchLab lab;
    auto grid = NewGrid(&Shared().Table);
    grid->GroupBy(1, 0);
    const std::string file = lab.Root() + "/grid.pdf";
    for (auto _ : state) {
        // Each pass uses a fresh printer, which writes the same PDF file over again.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(file));
        printer.setPageOrientation(QPageLayout::Landscape);
        DfxPrintGrid(*grid, printer, "Add Machines via IP-Range");
    }
    // The file from the last pass is measured in millions of bytes, before lab's destructor
    // deletes it at the end of the function.
    state.counters["pdf_mb"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
}
BENCHMARK(BM_GridPrintToPdf)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
