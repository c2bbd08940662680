// The machine queue at scale: a machine list file of 100,000 items saved, loaded
// and sorted; and a Backup run over 1,000 lab machines with 50 favorites each,
// with the longest time the window's thread is held up by the run.
#include "BackupRunReport.h"
#include "BenchLab.h"
#include "QtBench.h"

#include "app/ActionRunner.h"
#include "controls/ListView.h"
#include "engine/RegistryDfx.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace {

// The multiplier 7919 shares no factor with 100000, so i from 0 to 99,999 gives distinct names in
// scattered order. For example, i = 13 gives 102947 % 100000, that is PC002947. Every third item
// reads "Done", so the second column has many ties.
TListItem Machine(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "PC%06d", (i * 7919) % 100000);
    return TListItem{
        name, false, 2, 0, -1, -1, {{i % 3 == 0 ? "Done" : "Error: no user is logged on", -1}}, 0};
}

// The columns come first, then the items go through DfxSaveQueueData and LoadFromStream, the same
// path a loaded file takes.
void Fill(TRudListView& queue, int count) {
    queue.AddColumn("Machine", 200);
    queue.AddColumn("Information", 1000);
    std::vector<TListItem> items;
    for (int i = 0; i < count; ++i) {
        items.push_back(Machine(i));
    }
    queue.LoadFromStream(DfxSaveQueueData(items, 1), false);
}

void BM_SaveMachineList(benchmark::State& state) {
    TRudListView queue;
    Fill(queue, 100000);
    bench::BenchLab lab;
    const std::string file = lab.Root() + "/Machines.dat";
    for (auto _ : state) {
        // Every iteration overwrites the same file with the same 100,000 items.
        queue.SaveToFile(file);
    }
}
BENCHMARK(BM_SaveMachineList)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_LoadMachineList(benchmark::State& state) {
    TRudListView source;
    // The file is written once from a filled queue. A second queue with the same columns loads it
    // in each iteration.
    Fill(source, 100000);
    bench::BenchLab lab;
    const std::string file = lab.Root() + "/Machines.dat";
    source.SaveToFile(file);
    TRudListView queue;
    queue.AddColumn("Machine", 200);
    queue.AddColumn("Information", 1000);
    for (auto _ : state) {
        queue.LoadFromFile(file, false);
    }
}
BENCHMARK(BM_LoadMachineList)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_SortQueueByColumn(benchmark::State& state) {
    TRudListView queue;
    Fill(queue, 100000);
    int column = 0;
    for (auto _ : state) {
        queue.SortByColumn(column);
        // The column alternates 0, 1, 0, … so each sort starts from the order the other column
        // left, never from an order that is already sorted.
        column = 1 - column;
    }
}
BENCHMARK(BM_SortQueueByColumn)->Unit(benchmark::kMillisecond)->MinTime(2);

// Every display callback does nothing, and the runner gets only the queue and the default folder.
// The run is measured without any widget drawing.
class Window final : public IExecuteWindow {
public:
    explicit Window(std::string folder) : FFolder(std::move(folder)) {
        Queue.AddColumn("Machine", 200);
        Queue.AddColumn("Information", 1000);
    }
    int ActionIndex() const override { return 0; }
    std::string CopyFavoritesFolder() const override { return {}; }
    std::string DefaultFolder() const override { return FFolder; }
    bool AbortOnFailure() const override { return false; }
    // The interface returns a writable queue from a const method, hence the const_cast.
    TRudListView* MachineQueue() const override { return const_cast<TRudListView*>(&Queue); }
    void SetStatusPaneHint(const std::string&) override {}
    void SetStartEnabled(bool) override {}
    void SetStopEnabled(bool) override {}
    void SetProgress(int, bool) override {}
    void UpdateCommandStates() override {}
    TRudListView Queue;

private:
    std::string FFolder;
};

void BM_BackupRunOver1000Machines(benchmark::State& state) {
    constexpr int kMachines = 1000;
    bench::BenchLab lab;
    bench::WriteBackupNetwork(lab, kMachines, 50);
    InitLocalMachineName();
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(lab.Root() + "/../backups");
        Window window(lab.Root() + "/../backups");
        for (int i = 0; i < kMachines; ++i) {
            window.Queue.AddItem(
                TListItem{bench::BackupMachineName(i), false, 2, 0, -1, -1, {{"", -1}}, 0});
        }
        TActionRunner runner(window);
        bench::WindowHoldUp holdUp;
        state.ResumeTiming();
        QElapsedTimer run;
        run.start();
        runner.tbStartChangeClick();
        // Events are handled while waiting, so the runner's work that arrives as events gets
        // handled, and the longest gap between ticks is recorded.
        holdUp.WaitWhile([&] { return runner.IsRunning(); });
        const double seconds = static_cast<double>(run.elapsed()) / 1000.0;
        state.PauseTiming();
        bench::ReportBackupRun(state, window.Queue.Items(), seconds, holdUp.LongestMs());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BackupRunOver1000Machines)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
