// The main window at scale, headless: its start with a default enum file of
// 100,000 machines (goal: under 1 s to the window shown with its tree), a drop
// of a domain of 10,000 machines onto a queue of 10,000 (goal: under 200 ms),
// and a Backup run of 1,000 lab machines through the window (machines per
// second, and the longest time the window's thread is held up; goal under 50 ms).
#include "BackupRunReport.h"
#include "BenchLab.h"
#include "QtBench.h"

#include "app/FrmMain.h"
#include "app/MachineSettings.h"
#include "app/QueueCommands.h"
#include "app/SettingsStore.h"
#include "controls/DialogsDFX.h"
#include "controls/EditFieldsDfx.h"
#include "controls/ListView.h"
#include "discovery/TreeViewDfx.h"
#include "engine/RegIniFileDfx.h"
#include "engine/RegistryDfx.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

// Starts from DfxMainWindowPlaces and moves only the placement file and the collect folder into
// the lab root's parent folder, so each window built here keeps those files beside the lab.
TMainWindowPlaces Places(const bench::BenchLab& lab) {
    TMainWindowPlaces places = DfxMainWindowPlaces();
    places.PlacementFile = lab.Root() + "/../Settings.ini";
    places.CollectFolder = lab.Root() + "/../Collect";
    return places;
}

// An account that has started the program before: no notice, no tips.
void SecondStart() {
    // Both calls come before DfxCreateProgramForms in every benchmark in this file, so each start
    // sequence meets this account state.
    MarkFirstRun();
    WriteShowTips(false);
}

// Handles events in slices of at most 5 ms with no time limit. A condition that never holds keeps
// the benchmark waiting forever, and nothing is measured about hold-ups here.
template <class Condition>
void HandleEventsUntil(Condition condition) {
    while (!condition()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

void BM_StartWithADefaultEnumFileOf100000Machines(benchmark::State& state) {
    bench::BenchLab lab;
    // One tab per level: 100 domains of 1,000 machines each make the 100,000 machine lines, each
    // ending in CR LF.
    std::string file = "Microsoft Windows Network\r\n";
    for (int d = 0; d < 100; ++d) {
        file += "\tDOMAIN" + std::to_string(d) + "\r\n";
        for (int m = 0; m < 1000; ++m) {
            file += "\t\tWS" + std::to_string(d) + "-" + std::to_string(m) + "\r\n";
        }
    }
    // The file goes to the lab root's parent, and the same path is saved as the default enum file,
    // so every window made in the loop loads it while starting.
    lab.Write("../Network.dat", file);
    SecondStart();
    TRegIniFile(DFX_PROGRAM_KEY)
        .WriteString(DFX_SETTINGS_SECTION, DFX_DEFAULT_ENUM_FILE, lab.Root() + "/../Network.dat");
    for (auto _ : state) {
        // The timed part runs from building the forms until StartupSequenceRan holds. The checks
        // and the teardown are paused out.
        std::unique_ptr<TFrmMain> window = DfxCreateProgramForms(Places(lab));
        window->show();
        HandleEventsUntil([&] { return window->StartupSequenceRan(); });
        state.PauseTiming();
        // The first top-level item must hold 100 domains and the last domain (index 99) 1,000
        // machines. A tree that did not load throws instead of being reported as a fast start.
        const QTreeWidgetItem* network = window->TreeView->topLevelItem(0);
        if (network == nullptr || network->childCount() != 100 ||
            network->child(99)->childCount() != 1000) {
            throw std::runtime_error("the default enum file was not loaded");
        }
        // Destroying the window and its 100,000 tree items happens while timing is paused.
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartWithADefaultEnumFileOf100000Machines)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

void BM_DropADomainOf10000OntoAQueueOf10000(benchmark::State& state) {
    bench::BenchLab lab;
    SecondStart();
    std::unique_ptr<TFrmMain> window = DfxCreateProgramForms(Places(lab));
    // The tree holds WS00000 to WS09999 and the queue PC00000 to PC09999. No name is in both, so
    // the drop should add all 10,000 and leave 20,000.
    std::string tree = "Microsoft Windows Network\r\n\tNORTHWIND\r\n";
    std::vector<TListItem> queued;
    for (int i = 0; i < 10000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "WS%05d", i);
        tree += std::string("\t\t") + name + "\r\n";
        std::snprintf(name, sizeof name, "PC%05d", i);
        queued.push_back(TListItem{name, false, 2, 0, -1, -1, {{"", -1}}, 0});
    }
    // An empty result from DfxLoadEnumText means the tree was built.
    if (!DfxLoadEnumText(window->TreeView, tree).empty()) {
        throw std::runtime_error("the tree could not be made");
    }
    // The queue is saved to bytes once, and every iteration reloads from them.
    const std::string queueBytes = DfxSaveQueueData(queued, 1);
    QTreeWidgetItem* domain = nullptr;
    DfxFindNodeByText(window->TreeView, "NORTHWIND", 1, domain);
    domain->setSelected(true);
    window->show();
    TRudListView* queue = window->MachineQueue();
    for (auto _ : state) {
        state.PauseTiming();
        // Only the drop is timed. The check after it expects 20,000 on every iteration, so this
        // reload must bring the queue back to its 10,000 items each time.
        queue->LoadFromStream(queueBytes, false);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        window->QueueCommands()->MachineQueueDragDrop(window->TreeView);
        state.PauseTiming();
        if (queue->Count() != 20000) {
            throw std::runtime_error("the drop added " + std::to_string(queue->Count() - 10000));
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DropADomainOf10000OntoAQueueOf10000)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_BackupRunOf1000MachinesThroughTheMainWindow(benchmark::State& state) {
    constexpr int kMachines = 1000;
    bench::BenchLab lab;
    bench::WriteBackupNetwork(lab, kMachines, 50);
    InitLocalMachineName();
    SecondStart();
    const std::string backups = lab.Root() + "/../Backups";
    for (auto _ : state) {
        state.PauseTiming();
        // Each run starts with no backups folder. The window and its queue of 1,000 machines are
        // rebuilt in paused time.
        std::filesystem::remove_all(backups);
        std::unique_ptr<TFrmMain> window = DfxCreateProgramForms(Places(lab));
        window->findChild<TFrmSettings*>()->DefaultDirectoryEdit->SetText(backups);
        std::vector<TListItem> machines;
        for (int i = 0; i < kMachines; ++i) {
            machines.push_back(
                TListItem{bench::BackupMachineName(i), false, 2, 0, -1, -1, {{"", -1}}, 0});
        }
        window->MachineQueue()->AddItems(std::move(machines));
        TDfxMessageSeam::SetNextAnswer(mrNo); // not now to enumerating the empty tree
        window->show();
        HandleEventsUntil([&] { return window->StartupSequenceRan(); });
        // The meter starts after the start sequence, so its events don't count. It measures from
        // the click until IsRunning turns false.
        bench::WindowHoldUp holdUp;
        state.ResumeTiming();
        QElapsedTimer run;
        run.start();
        window->Runner()->tbStartChangeClick();
        holdUp.WaitWhile([&] { return window->IsRunning(); });
        const double seconds = static_cast<double>(run.elapsed()) / 1000.0;
        state.PauseTiming();
        bench::ReportBackupRun(state, window->MachineQueue()->Items(), seconds, holdUp.LongestMs());
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BackupRunOf1000MachinesThroughTheMainWindow)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
