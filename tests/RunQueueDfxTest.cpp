/*
 * Drives TDfxRunQueue through a backup of four machines, two at a time, and stops it part of the
 * way through. The Owner below gives the queue a backup job for each machine index and collects
 * every status the queue reports. It guards that list with a mutex because the stopper thread
 * reads it while the run is still in progress. Two machines hold many slow files, so they are
 * still copying when the stop comes. FAST finishes and LATER is never handed out, and the test
 * checks the outcome recorded for each index.
 */
#include "engine/RunQueueDfx.h"

#include "support/LabBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using testsupport::LabBuilder;

namespace {

const std::string kJoe = "S-1-5-21-1844237615-1256008271-3217446829-1107";
// The Favorites folder each machine holds and the backup copies from.
const std::string kFavorites = "C:\\Documents and Settings\\joe\\Favorites";

// Backs up each machine into the lab's scratch folder and keeps every status.
class Owner final : public IRunOwner {
public:
    Owner(std::vector<std::string> machines, std::string folder)
        : FMachines(std::move(machines)), FFolder(std::move(folder)) {}
    // Every index gets the same kind of job: the machine at that index, the shared backup folder
    // and the backup action, with the other fields fixed.
    TMachineJob Job(int index) override {
        return {true, FMachines[static_cast<std::size_t>(index)], FFolder, false, DFX_ACTION_BACKUP,
                ""};
    }
    // Keeps the index and text of each status in arrival order. The job and flag arguments are
    // ignored.
    void Status(int index, const TMachineJob&, bool, const std::string& text) override {
        std::lock_guard lock(FMutex);
        FStatuses.emplace_back(index, text);
    }
    // Returns a copy, so the caller can loop over it while the queue keeps adding statuses.
    std::vector<std::pair<int, std::string>> Statuses() {
        std::lock_guard lock(FMutex);
        return FStatuses;
    }

private:
    std::vector<std::string> FMachines;
    std::string FFolder;
    std::mutex FMutex;
    std::vector<std::pair<int, std::string>> FStatuses;
};

} // namespace

// Stopped, the run hands out no further machine, and those under way end
// before their next file without an outcome: the records tell which is which.
TEST(RunQueue, AStoppedRunRecordsWhatWasDoneStoppedAndNeverStarted) {
    LabBuilder lab;
    lab.Local("ADMINPC", "NORTHWIND");
    lab.BrowseDomain("Microsoft Windows Network", "NORTHWIND");
    for (const char* name : {"FAST", "SLOW1", "SLOW2", "LATER"}) {
        auto& m = lab.Machine(name).User("NORTHWIND\\joe", kJoe).LoggedOn("NORTHWIND\\joe");
        m.File(kFavorites + "\\News.url", "news");
        // Machines whose names start with SLOW get a per-file delay and 50 extra files, 51 in all,
        // so they are still running when the stop comes.
        if (std::string(name).rfind("SLOW", 0) == 0) {
            m.FileDelay(20);
            for (int i = 0; i < 50; ++i) {
                m.File(kFavorites + "\\Site" + std::to_string(i) + ".url", "x");
            }
        }
    }
    lab.Write();
    const std::vector<std::string> machines = {"FAST", "SLOW1", "SLOW2", "LATER"};
    Owner owner(machines, lab.Scratch() + "/Backups");
    TRunSettings settings;
    settings.ActionIndex = DFX_ACTION_BACKUP;
    // With two slots, LATER can only start once a slot frees up. The stop comes before that, so
    // LATER is recorded as never started.
    settings.MachinesAtOnce = 2;
    TDfxRunQueue queue(owner, machines, settings);
    std::thread stopper([&] {
        // Once both slow machines are under way.
        for (;;) {
            int processing = 0;
            for (const auto& [index, text] : owner.Statuses()) {
                // Counts processing statuses from indexes 1 and 2 only, so FAST's own status
                // cannot trigger the stop.
                processing += (index == 1 || index == 2) && text == kStatusProcessing ? 1 : 0;
            }
            if (processing == 2) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A short extra wait lets the slow machines copy some of their files before the stop.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        queue.RequestStop();
    });
    // Runs on this thread while the stopper thread watches the statuses and calls RequestStop.
    queue.Run();
    stopper.join();
    const std::vector<TRunRecord> records = queue.Records();
    ASSERT_EQ(4u, records.size());
    EXPECT_EQ(TRunOutcome::Done, records[0].Outcome) << records[0].Reason;
    EXPECT_EQ(1u, records[0].Stats.Files);
    EXPECT_EQ(TRunOutcome::Stopped, records[1].Outcome);
    EXPECT_EQ(TRunOutcome::Stopped, records[2].Outcome);
    // The stop came before the last of its 51 files.
    EXPECT_LT(records[1].Stats.Files, 51u);
    EXPECT_EQ(TRunOutcome::NotStarted, records[3].Outcome);
    EXPECT_EQ("LATER", records[3].Machine);
    EXPECT_EQ(DFX_ACTION_BACKUP, records[3].ActionIndex);
    // Stopped machines report only their processing status and never a final one. Only FAST may
    // report anything else.
    for (const auto& [index, text] : owner.Statuses()) {
        EXPECT_TRUE(index == 0 || text == kStatusProcessing) << index << " " << text;
    }
}
