// Saving the processed-machines grid at the size of a /16 scan: 65,536 rows of
// three text columns, in each of the four formats, written to a file as Save As
// does. The counter "bytes" is the file's size. Two tables: the grid as a scan
// fills it (provider and domain the same on every row, machine names of 12
// characters), and three distinct names of 12 characters on every row, the most
// an .xls file can need for them.
#include "BenchLab.h"

#include "support/GridExportDfx.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

TExportTable Grid(bool distinct) {
    TExportTable table{{"Provider", "Domain/Workgroup", "Machine Name"}, {}};
    table.Rows.reserve(65536);
    char name[32];
    for (int i = 0; i < 65536; ++i) {
        std::snprintf(name, sizeof name, "NW-PC-%06d", (i * 7919) % 1000000);
        if (distinct) {
            table.Rows.push_back(
                {std::string("PROV-") + (name + 5), std::string("DOMAIN") + (name + 6), name});
        } else {
            table.Rows.push_back(
                {"Microsoft Windows Network", i % 4 == 0 ? "HARBOR" : "NORTHWIND", name});
        }
    }
    return table;
}

void BM_SaveGrid(benchmark::State& state) {
    static const TExportTable tables[] = {Grid(false), Grid(true)};
    static const char* const extensions[] = {"txt", "html", "xml", "xls"};
    const auto format = static_cast<TExportFormat>(state.range(0));
    const TExportTable& table = tables[state.range(1)];
    bench::BenchLab lab;
    const std::string file = lab.Root() + "/machines." + extensions[state.range(0)];
    std::string error;
    for (auto _ : state) {
        if (!DfxExportTable(table, format, file, error)) {
            throw std::runtime_error(error);
        }
    }
    state.SetLabel(std::string(extensions[state.range(0)]) +
                   (state.range(1) != 0 ? ", three distinct names a row" : ", a scan's grid"));
    state.counters["bytes"] = static_cast<double>(DfxExportBytes(table, format).size());
}
BENCHMARK(BM_SaveGrid)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1);

} // namespace

BENCHMARK_MAIN();
