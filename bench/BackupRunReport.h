// The figures of a Backup run over a queue: it fails unless every machine shows
// "Done", and reports machines per second and the longest time the window's
// thread was held up.
#pragma once

#include "support/ListItemsDfx.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

inline void ReportBackupRun(benchmark::State& state, const std::vector<TListItem>& queue,
                            double seconds, double longestBlockMs) {
    int done = 0;
    for (const TListItem& item : queue) {
        done += item.SubItems.at(0).Text == "Done" ? 1 : 0;
    }
    if (done != static_cast<int>(queue.size())) {
        throw std::runtime_error("only " + std::to_string(done) + " machines were backed up");
    }
    state.counters["machines_per_s"] = static_cast<double>(queue.size()) / seconds;
    state.counters["ui_blocked_max_ms"] = longestBlockMs;
}

} // namespace bench
