/*
 * Runs a parsed command line: probes the registry, builds one TMachineJob template, gathers the
 * machines, drops those an earlier report marks done, then runs rounds through TDfxRunQueue.
 * Ctrl+C only sets gStopRequested; a watcher thread in each round turns it into a queue stop
 * request, and the retry loop and the wait check it too. The records, one per machine and replaced
 * by retries, decide the exit code bits and feed the report.
 */
#include "CliRunDfx.h"

#include "CliMachinesDfx.h"
#include "CliProgressDfx.h"

#include "engine/RegIniFileDfx.h"
#include "engine/RegistryDfx.h"
#include "engine/RunReportDfx.h"
#include "engine/SettingsNamesDfx.h"
#include "platform/WinApi.h"
#include "support/StrUtilsDfx.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Set from the signal handler through DfxCliRequestStop, and reset at the start of each DfxCliRun.
std::atomic<bool> gStopRequested{false};

// Returns kExitFatal so a caller can return it or or it into the code.
int Fatal(std::FILE* err, const std::string& message) {
    std::fprintf(err, "quillmark-cli: %s\n", message.c_str());
    return kExitFatal;
}

// Each machine gets the same job; progress and outcomes go to the terminal.
class TCliOwner final : public IRunOwner {
public:
    // Keeps a reference to `machines`, which must outlive the owner; RunRound's argument does.
    TCliOwner(const std::vector<std::string>& machines, TMachineJob job, TCliProgress& progress,
              bool plan)
        : FMachines(machines), FJob(std::move(job)), FProgress(progress), FPlan(plan) {}
    // A copy of the template job with only the machine name filled in.
    TMachineJob Job(int index) override {
        TMachineJob job = FJob;
        job.MachineName = FMachines[static_cast<std::size_t>(index)];
        return job;
    }
    void Status(int, const TMachineJob& job, bool, const std::string& text) override {
        // Only the processing status starts a machine on the progress display; other status texts
        // are ignored.
        if (text == kStatusProcessing) {
            FProgress.Started(job.MachineName);
        }
    }
    void Recorded(int, const TRunRecord& record) override { FProgress.Finished(record, FPlan); }

private:
    const std::vector<std::string>& FMachines;
    TMachineJob FJob;
    TCliProgress& FProgress;
    bool FPlan;
};

bool Failed(const TRunRecord& record) {
    return record.Outcome == TRunOutcome::Error || record.Outcome == TRunOutcome::NoAnswer;
}

// One round over `machines`: their records, in their order.
std::vector<TRunRecord> RunRound(const std::vector<std::string>& machines, const TMachineJob& job,
                                 const TCliOptions& options, TCliProgress& progress) {
    TCliOwner owner(machines, job, progress, options.DryRun);
    TRunSettings settings;
    settings.ActionIndex = job.ActionIndex;
    settings.MachinesAtOnce = options.Jobs;
    settings.DeadlineSeconds = options.TimeoutSeconds;
    settings.Plan = options.DryRun;
    TDfxRunQueue queue(owner, machines, settings);
    // Lets the watcher end once Run returns without any stop.
    std::atomic<bool> running{true};
    // Ctrl+C only sets a flag; this passes it on as a stop request.
    std::thread watcher([&] {
        while (running) {
            if (gStopRequested) {
                queue.RequestStop();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    queue.Run();
    running = false;
    // The watcher holds `queue` by reference, so it is joined before the queue goes out of scope.
    watcher.join();
    return queue.Records();
}

// Waits between rounds; false when Ctrl+C came meanwhile.
bool WaitBeforeRetry(int seconds) {
    // Polls every 50 ms; with 0 seconds the loop is skipped and only the stop flag is checked.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (gStopRequested) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return !gStopRequested;
}

} // namespace

void DfxCliRequestStop() {
    gStopRequested = true;
}

int DfxCliRun(const TCliOptions& options, std::FILE* out, std::FILE* err) {
    // A stop from an earlier call in the same process must not carry over.
    gStopRequested = false;
    InitLocalMachineName();
    // Without a registry of this computer (or a lab on Linux) nothing can work.
    HKEY software = nullptr;
    // Only a probe: the key is closed again at once.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &software) != ERROR_SUCCESS) {
        return Fatal(err, "this computer's registry cannot be read (on Linux: no lab; set "
                          "QUILLMARK_LAB to a lab folder)");
    }
    RegCloseKey(software);

    TMachineJob job;
    job.Valid = true;
    job.ActionIndex = options.ActionIndex;
    job.AbortOnFailure = options.AbortOnFailure;
    job.CopyFolder = options.From;
    // options.Folder is set only for a non-empty --folder; otherwise the stored default folder is
    // read, and failing to read it is fatal.
    if (options.Folder) {
        job.DefaultFolder = *options.Folder;
    } else {
        try {
            job.DefaultFolder = TRegIniFile(DFX_PROGRAM_KEY)
                                    .ReadString(DFX_SETTINGS_SECTION, DFX_DEFAULT_FOLDER, "");
        } catch (const std::exception&) {
            return Fatal(err,
                         std::string("the stored settings cannot be read: ") + DFX_SETTINGS_PLACE);
        }
    }
    // Copy and clear can run without a backup folder.
    const bool needsFolder =
        options.ActionIndex == DFX_ACTION_BACKUP || options.ActionIndex == DFX_ACTION_RESTORE;
    if (needsFolder && job.DefaultFolder.empty()) {
        return Fatal(err, "no backup folder: give --folder, or set the default folder in the "
                          "program's settings");
    }

    std::vector<std::string> machines;
    std::string error;
    if (!DfxCliMachines(options, machines, error)) {
        return Fatal(err, error);
    }
    if (!options.Resume.empty()) {
        std::vector<std::string> done;
        if (!DfxReadDoneMachines(options.Resume, done, error)) {
            return Fatal(err, error);
        }
        // Drops every machine whose name DfxSameText matches to a done machine of the report.
        std::erase_if(machines, [&](const std::string& m) {
            return std::any_of(done.begin(), done.end(),
                               [&](const std::string& d) { return DfxSameText(d, m); });
        });
    }

    std::vector<TRunRecord> records;
    if (machines.empty()) {
        std::fprintf(err, "quillmark-cli: nothing to do\n");
    } else {
        TCliProgress progress(out, err, DfxStderrIsTerminal(), static_cast<int>(machines.size()));
        records = RunRound(machines, job, options, progress);
        // No retry by default: a retry of a switched-off machine costs as much again.
        for (int retry = 0; retry < options.Retries && !gStopRequested; ++retry) {
            // Only machines that failed (Error or NoAnswer) in the latest records run again.
            std::vector<std::string> again;
            for (const TRunRecord& r : records) {
                if (Failed(r)) {
                    again.push_back(r.Machine);
                }
            }
            if (again.empty() || !WaitBeforeRetry(options.WaitSeconds)) {
                break;
            }
            // Each new record replaces the old one of that machine in place, so the records keep
            // the first round's order and hold each machine's last outcome.
            for (TRunRecord& r : RunRound(again, job, options, progress)) {
                auto it = std::find_if(records.begin(), records.end(), [&](const TRunRecord& old) {
                    return DfxSameText(old.Machine, r.Machine);
                });
                *it = std::move(r);
            }
        }
        progress.Close();
    }

    int code = kExitNothing;
    for (const TRunRecord& r : records) {
        // E.g. one machine done and one failed give 1|8 = 9; Ctrl+C adds 4, and a report that
        // cannot be written adds 16 even though the machines ran.
        code |= r.Outcome == TRunOutcome::Done ? kExitDone : 0;
        code |= Failed(r) ? kExitFailed : 0;
    }
    if (gStopRequested) {
        code |= kExitStopped;
    }
    if (!options.Report.empty() &&
        !DfxWriteRunReport(records, options.DryRun, options.Report, error)) {
        code |= Fatal(err, error);
    }
    return code;
}
