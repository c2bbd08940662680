// Resolving the logged-on user's Favorites folder: four registry connections and
// up to three account look-ups per machine, with the machines' hives already parsed.
// A second set of machines stores the folder as %USERPROFILE%\Favorites, as
// Windows does, which also resolves the profile folder through the executable's
// exported DfxGetProfileImagePath and the machine's environment.
#include "BenchLab.h"

#include "engine/RegistryDfx.h"
#include "engine/ShellFolderDfx.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kMachines = 1000;

// Machines PC0000... keep a plain path, PU0000... a path in %USERPROFILE%.
enum class TFavorites { Plain, InProfile };

std::string Name(int i, TFavorites kind) {
    char buf[16];
    std::snprintf(buf, sizeof buf, kind == TFavorites::Plain ? "PC%04d" : "PU%04d", i);
    return buf;
}

struct Network {
    bench::BenchLab lab;
    Network() {
        std::vector<std::string> machines;
        for (int i = 0; i < kMachines; ++i) {
            for (TFavorites kind : {TFavorites::Plain, TFavorites::InProfile}) {
                const std::string name = Name(i, kind);
                machines.push_back(name);
                lab.WriteMachine(name, i,
                                 kind == TFavorites::Plain ? "C:\\Documents and Settings\\" +
                                                                 bench::BenchUser(i) + "\\Favorites"
                                                           : "%USERPROFILE%\\Favorites");
                lab.Write("machines/" + name + "/C/Documents and Settings/" + bench::BenchUser(i) +
                              "/Favorites/a.url",
                          "x");
            }
        }
        lab.WriteNetwork(machines, kMachines);
        InitLocalMachineName();
        for (int i = 0; i < kMachines; ++i) {
            // parses every hive once
            Resolve(i, TFavorites::Plain);
            Resolve(i, TFavorites::InProfile);
        }
    }
    static void Resolve(int i, TFavorites kind) {
        std::string path;
        if (!DfxGetShellFolderPath(Name(i, kind), DFX_FAVORITES_FOLDER, path)) {
            throw std::runtime_error("cannot resolve " + Name(i, kind));
        }
    }
};

Network& Shared() {
    static Network network;
    return network;
}

void BM_ResolveFavoritesOfOneMachine(benchmark::State& state) {
    Shared();
    const auto kind = static_cast<TFavorites>(state.range(0));
    for (auto _ : state) {
        state.counters["median_us"] =
            bench::MedianMicroseconds(5000, [kind] { Network::Resolve(500, kind); });
    }
}
BENCHMARK(BM_ResolveFavoritesOfOneMachine)
    ->ArgName("in_profile")
    ->Arg(static_cast<int>(TFavorites::Plain))
    ->Arg(static_cast<int>(TFavorites::InProfile))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ResolveFavoritesOf1000Machines(benchmark::State& state) {
    Shared();
    const auto kind = static_cast<TFavorites>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < kMachines; ++i) {
            Network::Resolve(i, kind);
        }
    }
}
BENCHMARK(BM_ResolveFavoritesOf1000Machines)
    ->ArgName("in_profile")
    ->Arg(static_cast<int>(TFavorites::Plain))
    ->Arg(static_cast<int>(TFavorites::InProfile))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

} // namespace

BENCHMARK_MAIN();
