// The folder tree walk against the system's own tools, side by side: copying a
// Favorites tree from a lab share to a local folder against cp -r, deleting it
// on the share against rm -r. The goal: the walk takes at most 1.3 times as long.
#include "BenchLab.h"

#include "engine/FolderTreeDfx.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kFolders = 400;
constexpr int kFilesPerFolder = 50; // 20,000 files

struct Fixture {
    bench::BenchLab lab;
    std::string share = "\\\\PC1\\C$\\Favorites";
    std::string source = lab.Root() + "/machines/PC1/C/Favorites";
    std::string scratch = lab.Root() + "/../scratch";

    Fixture() {
        for (int d = 0; d < kFolders; ++d) {
            std::string folder = "Folder " + std::to_string(d / 20) + "/Sub " + std::to_string(d);
            for (int f = 0; f < kFilesPerFolder; ++f) {
                lab.Write(
                    "machines/PC1/C/Favorites/" + folder + "/Site " + std::to_string(f) + ".url",
                    "[InternetShortcut]\r\nURL=http://site" + std::to_string(f) + ".example/\r\n");
            }
        }
        fs::create_directories(scratch);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error(command + " failed");
    }
}

std::string Quote(const std::string& path) {
    return "'" + path + "'";
}

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& work) {
    auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The walk and the system's tool in pairs, taking turns at going first, so that
// both meet the same state of the disk and its caches. The time shown is the
// walk's; "ratio" is the walk's total time over the tool's, the goal's measure.
void Paired(benchmark::State& state, const std::function<void()>& setUp,
            const std::function<void()>& walk, const std::function<void()>& tool) {
    double walkTotal = 0;
    double toolTotal = 0;
    bool walkFirst = true;
    for (auto _ : state) {
        setUp();
        // On the disk, as a real Favorites folder is: neither meets files that
        // never left the cache, nor the other's writes on their way.
        sync();
        double w = 0;
        if (walkFirst) {
            w = Seconds(walk);
            toolTotal += Seconds(tool);
        } else {
            toolTotal += Seconds(tool);
            w = Seconds(walk);
        }
        walkTotal += w;
        walkFirst = !walkFirst;
        state.SetIterationTime(w);
    }
    const double rounds = static_cast<double>(state.iterations());
    state.counters["tool_ms"] = toolTotal * 1000 / rounds;
    state.counters["ratio"] = walkTotal / toolTotal;
}

void BM_CopyWalkAgainstCpR(benchmark::State& state) {
    Fixture& f = Shared();
    const std::string walkDest = f.scratch + "/walk-copy";
    const std::string toolDest = f.scratch + "/cp-copy";
    Paired(
        state,
        [&] {
            fs::remove_all(walkDest);
            fs::remove_all(toolDest);
        },
        [&] {
            if (!DfxCopyFolderTree(f.share, "*.*", walkDest, true, true)) {
                throw std::runtime_error("the copy failed");
            }
        },
        [&] { Run("cp -r " + Quote(f.source) + " " + Quote(toolDest)); });
}
BENCHMARK(BM_CopyWalkAgainstCpR)->Unit(benchmark::kMillisecond)->MinTime(10)->UseManualTime();

void BM_DeleteWalkAgainstRmR(benchmark::State& state) {
    Fixture& f = Shared();
    const std::string walkVictim = f.lab.Root() + "/machines/PC1/C/Victim";
    const std::string toolVictim = f.lab.Root() + "/machines/PC1/C/Other";
    Paired(
        state,
        [&] {
            Run("cp -r " + Quote(f.source) + " " + Quote(walkVictim));
            Run("cp -r " + Quote(f.source) + " " + Quote(toolVictim));
        },
        [&] {
            if (!DfxDeleteFolderTree("\\\\PC1\\C$\\Victim", "*.*", true)) {
                throw std::runtime_error("the delete failed");
            }
        },
        [&] { Run("rm -r " + Quote(toolVictim)); });
}
BENCHMARK(BM_DeleteWalkAgainstRmR)->Unit(benchmark::kMillisecond)->MinTime(10)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
