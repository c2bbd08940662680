// The IP range scan through its dialog, against the lab answering each look-up
// in 5 ms with names for 1 % of the addresses (nmap's own resolver did a /16 in
// 3.97 s against such a name server): a /16 with 128 look-ups at once (goal:
// 4 s) and with the default 32 (goal: 15 s); a /20 where 1 % of the look-ups
// never answer and fail after 10 s (goal: 15 s), with 128 and with the default;
// a /20 one look-up at a time as the reference. Also the longest time the
// window's thread went without handling a 1 ms timer while the statuses (one
// per address) and rows arrived (goal: 50 ms).
#include "BenchLab.h"
#include "QtBench.h"

#include "controls/CustomStatusPanelDfx.h"
#include "discovery/MachineAddMachinesViaIPRangeFrm.h"
#include "engine/RegIniFileDfx.h"
#include "engine/SettingsNamesDfx.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

// 10.<second>.0.0 onwards: `count` addresses, a name for every 100th, and
// every 100th (others) silent when asked.
void WriteNetwork(bench::BenchLab& lab, int second, int count, bool silent) {
    std::string hosts;
    std::string silentHosts;
    for (int i = 0; i < count; ++i) {
        const std::string address = "10." + std::to_string(second) + "." + std::to_string(i / 256) +
                                    "." + std::to_string(i % 256);
        if (i % 100 == 0) {
            hosts += (hosts.empty() ? "\"" : ", \"") + address + "\": \"host" + std::to_string(i) +
                     ".corp.example\"";
        } else if (silent && i % 100 == 50) {
            silentHosts += (silentHosts.empty() ? "\"" : ", \"") + address + "\"";
        }
    }
    lab.Write("network.json", "{\"localMachine\": \"ADMINPC\", \"lookupDelayMs\": 5, "
                              "\"lookupTimeoutMs\": 10000, \"hosts\": {" +
                                  hosts + "}, \"silentHosts\": [" + silentHosts + "]}\n");
}

class StatusCounter final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        Count += event->type() == DfxMessageEventType(WM_PROCESS_STATUS) ? 1 : 0;
        return false;
    }
    int Count = 0;
};

// Arguments: the prefix length (16 or 20), look-ups at once, silent hosts (0 or 1).
void BM_ScanRange(benchmark::State& state) {
    const int prefix = static_cast<int>(state.range(0));
    const int inFlight = static_cast<int>(state.range(1));
    const bool silent = state.range(2) != 0;
    const int count = 1 << (32 - prefix);
    const int second = prefix == 16 ? 1 : 2;
    bench::BenchLab lab;
    WriteNetwork(lab, second, count, silent);
    TRegIniFile(DFX_PROGRAM_KEY)
        .WriteInteger(DFX_SETTINGS_SECTION, DFX_LOOKUPS_IN_FLIGHT, inFlight);
    for (auto _ : state) {
        state.PauseTiming();
        TMachineAddMachinesViaIPRangeForm form;
        form.cbDomain->setEditText("CORP");
        form.show();
        QCoreApplication::processEvents();
        form.FromSegment1->setText("10");
        form.FromSegment2->setText(QString::number(second));
        form.ToSegment1->setText("10");
        form.ToSegment2->setText(QString::number(second));
        form.ToSegment3->setText(QString::number(count / 256 - 1));
        form.ToSegment4->setText("255");
        StatusCounter statuses;
        form.installEventFilter(&statuses);
        bench::WindowHoldUp holdUp;
        state.ResumeTiming();
        QElapsedTimer run;
        run.start();
        form.btGetHostNames->click();
        holdUp.WaitWhile(
            [&] { return form.Worker() != nullptr || form.StatusCancelPane->ShowButton(); });
        const double seconds = static_cast<double>(run.elapsed()) / 1000.0;
        state.PauseTiming();
        const int expected = (count + 99) / 100;
        if (form.tbMachineData.RecordCount() != expected || statuses.Count != count) {
            throw std::runtime_error(std::to_string(form.tbMachineData.RecordCount()) +
                                     " rows and " + std::to_string(statuses.Count) + " statuses");
        }
        form.removeEventFilter(&statuses);
        state.counters["scan_s"] = seconds;
        state.counters["addresses_per_s"] = count / seconds;
        state.counters["ui_blocked_max_ms"] = holdUp.LongestMs();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScanRange)
    ->ArgNames({"prefix", "in_flight", "silent"})
    ->Args({16, 128, 0})
    ->Args({16, 32, 0})
    ->Args({20, 128, 1})
    ->Args({20, 32, 1})
    ->Args({20, 1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
