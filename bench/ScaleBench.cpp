// Runs at scale: a Backup over 200 machines whose registry and share calls each
// take 2 ms, 10 of which never answer (given up after 1 s), with 1, 8 and 32
// machines at once; and a dry run against the real run over the same machines.
// Goals: 32 at once at least 15 times as fast as 1; a dry run at most half the
// time of the run.
#include "BenchLab.h"

#include "engine/RegistryDfx.h"
#include "engine/RunQueueDfx.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kMachines = 200;
constexpr int kSilent = 10; // every 20th machine never answers
constexpr int kFavorites = 20;

class Owner final : public IRunOwner {
public:
    Owner(const std::vector<std::string>& machines, std::string folder)
        : FMachines(machines), FFolder(std::move(folder)) {}
    TMachineJob Job(int index) override {
        return {true, FMachines[static_cast<std::size_t>(index)], FFolder, false, DFX_ACTION_BACKUP,
                ""};
    }
    void Status(int, const TMachineJob&, bool, const std::string&) override {}

private:
    const std::vector<std::string>& FMachines;
    std::string FFolder;
};

struct Network {
    bench::BenchLab lab;
    std::vector<std::string> machines;
    std::vector<std::string> answering; // those that answer
    Network() {
        for (int i = 0; i < kMachines; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "PC%03d", i);
            machines.emplace_back(name);
            const std::string base = std::string("machines/") + name;
            lab.WriteMachine(name, i, "%USERPROFILE%\\Favorites");
            const bool silent = i % (kMachines / kSilent) == kMachines / kSilent - 1;
            lab.Write(base + "/machine.json",
                      silent ? "{\"answers\": false}\n" : "{\"answerDelayMs\": 2}\n");
            if (!silent) {
                answering.emplace_back(name);
            }
            for (int f = 0; f < kFavorites; ++f) {
                lab.Write(base + "/C/Documents and Settings/" + bench::BenchUser(i) +
                              "/Favorites/" + (f < kFavorites / 2 ? "Links/" : "") + "Site" +
                              std::to_string(f) + ".url",
                          "[InternetShortcut]\r\nURL=http://example.invalid/\r\n");
            }
        }
        lab.WriteNetwork(machines, kMachines);
        InitLocalMachineName();
    }
    // One run over `queue`: its seconds; every machine that answers must be done.
    double Run(const std::vector<std::string>& queue, int atOnce, bool plan) {
        const std::string folder = lab.Root() + "/../backups";
        std::filesystem::remove_all(folder);
        Owner owner(queue, folder);
        TRunSettings settings{DFX_ACTION_BACKUP, atOnce, 1, plan};
        const auto start = std::chrono::steady_clock::now();
        double seconds = 0;
        {
            TDfxRunQueue run(owner, queue, settings);
            run.Run();
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::map<TRunOutcome, int> outcomes;
            for (const TRunRecord& r : run.Records()) {
                ++outcomes[r.Outcome];
            }
            const auto silent = static_cast<int>(queue.size() - answering.size());
            if (outcomes[TRunOutcome::Done] != static_cast<int>(queue.size()) - silent ||
                outcomes[TRunOutcome::NoAnswer] != silent) {
                std::string reasons;
                for (const TRunRecord& r : run.Records()) {
                    if (r.Outcome != TRunOutcome::Done && r.Outcome != TRunOutcome::NoAnswer) {
                        reasons += " " + r.Machine + ": " + r.Reason;
                    }
                }
                throw std::runtime_error("a run did not settle every machine:" + reasons);
            }
        } // the machines that gave no answer are let go here, outside the time
        return seconds;
    }
};

Network& Shared() {
    static Network network;
    return network;
}

void BM_BackupAtScale(benchmark::State& state) {
    Network& net = Shared();
    for (auto _ : state) {
        const double one = net.Run(net.machines, 1, false);
        const double eight = net.Run(net.machines, 8, false);
        const double many = net.Run(net.machines, 32, false);
        state.counters["s_at_once_1"] = one;
        state.counters["s_at_once_8"] = eight;
        state.counters["s_at_once_32"] = many;
        state.counters["speedup_32"] = one / many;
    }
}
BENCHMARK(BM_BackupAtScale)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_DryRunAgainstRun(benchmark::State& state) {
    Network& net = Shared();
    for (auto _ : state) {
        const double real = net.Run(net.machines, 8, false);
        const double dry = net.Run(net.machines, 8, true);
        state.counters["s_run"] = real;
        state.counters["s_dry_run"] = dry;
        state.counters["ratio"] = dry / real;
        // Without the machines that never answer, whose deadlines weigh the same in both.
        const double realAnswering = net.Run(net.answering, 8, false);
        const double dryAnswering = net.Run(net.answering, 8, true);
        state.counters["ratio_answering"] = dryAnswering / realAnswering;
    }
}
BENCHMARK(BM_DryRunAgainstRun)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
