/*
 * Formats each machine's outcome line and reports progress on standard error, either as one bar
 * redrawn in place or as a counted line per machine. One mutex serialises Started, Finished and
 * Close, so outcome lines and bar redraws do not interleave.
 */
#include "CliProgressDfx.h"

namespace {

// Replaced files and links show only when nonzero, e.g. "3 files, 1 folders, 2048 bytes"; a plan
// reads as what a dry run would touch.
std::string Counts(const TDfxWalkStats& stats, bool plan) {
    return std::string(plan ? "would touch " : "") + std::to_string(stats.Files) + " files, " +
           std::to_string(stats.Folders) + " folders, " + std::to_string(stats.Bytes) + " bytes" +
           (stats.Replaced > 0 ? ", " + std::to_string(stats.Replaced) + " replaced" : "") +
           (stats.Links > 0 ? ", " + std::to_string(stats.Links) + " links not followed" : "");
}

} // namespace

std::string DfxCliOutcomeLine(const TRunRecord& record, bool plan) {
    // What a failed machine got before its failure, when it got anything.
    const TDfxWalkStats& st = record.Stats;
    // A Done machine, or a failed one that got at least one file, folder or link, shows its
    // counts; any other outcome leaves the fourth field empty.
    const bool ran = record.Outcome == TRunOutcome::Done ||
                     (record.Outcome == TRunOutcome::Error && st.Files + st.Folders + st.Links > 0);
    return record.Machine + "\t" + DfxRunOutcomeText(record.Outcome) + "\t" + record.Reason + "\t" +
           (ran ? Counts(record.Stats, plan) : std::string());
}

TCliProgress::TCliProgress(std::FILE* out, std::FILE* err, bool terminal, int total)
    : FOut(out), FErr(err), FTerminal(terminal), FTotal(total) {}

void TCliProgress::Started(const std::string& machine) {
    std::lock_guard lock(FMutex);
    if (FTerminal) {
        DrawBar(machine);
    }
}

void TCliProgress::Finished(const TRunRecord& record, bool plan) {
    std::lock_guard lock(FMutex);
    ++FDone;
    // Error and NoAnswer count as failed, so the bar's done figure is FDone minus FFailed.
    FFailed += record.Outcome == TRunOutcome::Error || record.Outcome == TRunOutcome::NoAnswer;
    std::fprintf(FOut, "%s\n", DfxCliOutcomeLine(record, plan).c_str());
    std::fflush(FOut);
    if (FTerminal) {
        DrawBar(record.Machine);
    } else {
        std::fprintf(FErr, "[%d/%d] %s: %s\n", FDone, FTotal, record.Machine.c_str(),
                     DfxRunOutcomeText(record.Outcome));
    }
    std::fflush(FErr);
}

void TCliProgress::DrawBar(const std::string& machine) {
    constexpr int kWidth = 30;
    // With 10 machines and 3 finished, 3*30/10 = 9 marks and then 21 dots; a total of 0 draws a
    // full bar.
    const int filled = FTotal > 0 ? FDone * kWidth / FTotal : kWidth;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(kWidth, '.');
    // The leading \r redraws the same line; the machine name is padded or cut to 20 characters.
    std::fprintf(FErr, "\r[%s] %d done, %d failed, %d left  %-20.20s", bar.c_str(), FDone - FFailed,
                 FFailed, FTotal - FDone, machine.c_str());
    std::fflush(FErr);
}

void TCliProgress::Close() {
    std::lock_guard lock(FMutex);
    if (FTerminal) {
        std::fprintf(FErr, "\n");
    }
}
