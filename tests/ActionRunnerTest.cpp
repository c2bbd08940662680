/*
 * Drives TActionRunner through TestWindow, which implements IExecuteWindow with real widgets plus
 * plain fields that record what the runner sets. Each test describes machines with LabBuilder,
 * writes the lab, queues machine names in the window's list view, then starts the runner and
 * either waits for it and every worker to end or stops or destroys it mid-run. Outcomes reads each
 * queue row's first subitem text and image index; in these expectations 2 goes with success or a
 * stopped row and 3 with an error. TDfxMessageSeam is reset in SetUp and supplies the answers to
 * the runner's modal messages.
 */
#include "app/ActionRunner.h"

#include "controls/DialogsDFX.h"
#include "controls/EditFieldsDfx.h"
#include "controls/ListView.h"
#include "support/LabBuilder.h"
#include "support/QtWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>

using testsupport::LabBuilder;
using testsupport::ReadTree;
using testsupport::WaitFor;

namespace {

// The account identifier: Joe registers it for NORTHWIND\joe, and the DWORD case uses it as the
// HKEY_USERS subkey under which the Shell Folders value is overwritten.
const std::string kJoe = "S-1-5-21-1844237615-1256008271-3217446829-1107";
// Windows-style path of joe's Favorites on every lab machine; HostPath maps it to the real file on
// the test host when a test must read what a restore wrote.
const std::string kFavorites = "C:\\Documents and Settings\\joe\\Favorites";

// The few controls of the main window that the runner reads and writes.
class TestWindow final : public QWidget, public IExecuteWindow {
public:
    // The combo order is the index the runner reads through ActionIndex: 0 backup, 1 restore, 2
    // copy, 3 delete, matching the indexes the tests pick with setCurrentIndex.
    TestWindow() {
        cbActions->addItems({"Backup Favorites From Remote Machine(s)",
                             "Restore Favorites To Remote Machine(s)",
                             "Copy Favorites To Remote Machine(s)",
                             "Delete All Files In Favorite Folder On Remote Machine(s)"});
        // The second column holds SubItems[0], the per-machine text that Outcomes reads.
        Queue->AddColumn("Machine", 200);
        Queue->AddColumn("Information", 1000);
    }
    int ActionIndex() const override { return cbActions->currentIndex(); }
    std::string CopyFavoritesFolder() const override { return CopyFolder->Text(); }
    std::string DefaultFolder() const override { return DefaultDirectoryEdit->Text(); }
    bool AbortOnFailure() const override { return cbAbortOnFailure->isChecked(); }
    TRudListView* MachineQueue() const override { return Queue; }
    int MachinesAtOnce() const override { return AtOnce; }
    int DeadlineSeconds() const override { return Deadline; }
    // The setters only record what the runner asked for, so tests can assert on the hint, the
    // button states, the progress and how many times command states were refreshed.
    void SetStatusPaneHint(const std::string& text) override { Hint = text; }
    void SetStartEnabled(bool on) override { StartEnabled = on; }
    void SetStopEnabled(bool on) override { StopEnabled = on; }
    void SetProgress(int percent, bool) override { Progress = percent; }
    void UpdateCommandStates() override { ++CommandStateUpdates; }

    QComboBox* cbActions = new QComboBox(this);
    TDirectoryEdit* CopyFolder = new TDirectoryEdit(this);
    TDirectoryEdit* DefaultDirectoryEdit = new TDirectoryEdit(this);
    QCheckBox* cbAbortOnFailure = new QCheckBox(this);
    TRudListView* Queue = new TRudListView(this);
    std::string Hint;
    // Start begins disabled and Stop enabled, the reverse of an idle window, so an assertion after
    // a run shows the runner really set both.
    bool StartEnabled = false;
    bool StopEnabled = true;
    // -1 is never a percent the runner sends; the close-after-stop test captures it and expects it
    // unchanged.
    int Progress = -1;
    int CommandStateUpdates = 0;
    // One machine at a time unless a test raises it; the concurrency test sets 4.
    int AtOnce = 1;
    // The silent-machine test sets 1, and the expected error text then names that same number of
    // seconds.
    int Deadline = 0;
};

class Runner : public ::testing::Test {
protected:
    // The local machine and a browsable domain exist before the runner is built, and the default
    // folder sits under the lab's scratch directory so every backup lands where the tests look.
    void SetUp() override {
        TDfxMessageSeam::Forget();
        lab.Local("ADMINPC", "NORTHWIND");
        lab.BrowseDomain("Microsoft Windows Network", "NORTHWIND");
        runner = std::make_unique<TActionRunner>(window);
        window.DefaultDirectoryEdit->SetText(lab.Scratch() + "/Backups");
    }
    // Joe on a machine who exists, is logged on and owns two Favorites files, one in a subfolder,
    // so a backup proves the tree is walked; the returned machine lets callers chain FileDelay,
    // Value or MachineJson.
    testsupport::LabMachine& Joe(const std::string& name) {
        return lab.Machine(name)
            .User("NORTHWIND\\joe", kJoe)
            .LoggedOn("NORTHWIND\\joe")
            .File(kFavorites + "\\News.url", "news")
            .File(kFavorites + "\\Links\\Portal.url", "portal");
    }
    // The name goes in exactly as given, so tests can queue names with leading backslashes or a
    // share suffix.
    void Queue(std::initializer_list<const char*> machines) {
        for (const char* m : machines) {
            window.Queue->AddItem(TListItem{m, false, 2, 0, -1, -1, {{"", -1}}, 0});
        }
    }
    // Waits first for the runner to report it has stopped, then for the static worker count to
    // reach zero, so later file checks see each worker's finished output.
    void RunToTheEnd() {
        runner->tbStartChangeClick();
        ASSERT_TRUE(WaitFor([&] { return !runner->IsRunning(); }));
        ASSERT_TRUE(WaitFor([] { return !TActionRunner::WorkersStillRunning(); }));
    }
    std::vector<std::pair<std::string, int>> Outcomes() const {
        std::vector<std::pair<std::string, int>> out;
        for (const TListItem& item : window.Queue->Items()) {
            out.emplace_back(item.SubItems.at(0).Text, item.ImageIndex);
        }
        return out;
    }

    LabBuilder lab;
    TestWindow window;
    std::unique_ptr<TActionRunner> runner;
};

} // namespace

// SetNextAnswer lets the modal message return at once; the runner must show the empty-queue text
// and stay idle.
TEST_F(Runner, AnEmptyQueueStartsNothing) {
    lab.Write();
    TDfxMessageSeam::SetNextAnswer(mrOk);
    runner->tbStartChangeClick();
    EXPECT_EQ("Machine queue is empty, please drag/drop one or more machines to queue.",
              TDfxMessageSeam::LastMessage());
    EXPECT_FALSE(runner->IsRunning());
}

TEST_F(Runner, EachMachineShowsItsOwnOutcome) {
    Joe("PC1");
    // With joe registered with false here, this machine yields the 'no user is logged on' outcome
    // expected below although he is listed as logged on.
    lab.Machine("NOBODY").User("NORTHWIND\\joe", kJoe, false).LoggedOn("NORTHWIND\\joe");
    // The Favorites entry under Shell Folders becomes a four-byte REG_DWORD instead of text; the
    // expected outcome for this row is a bare 'Error'.
    Joe("DWORD").Value(
        HKEY_USERS,
        kJoe + "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
        "Favorites", REG_DWORD, std::string(4, '\0'));
    Joe("PC2");
    lab.Write();
    // Rows 0 to 4: leading backslashes are stripped for the backup folder, and 'PC1\C$' is
    // rejected as an invalid machine name.
    Queue({"\\\\PC1", "NOBODY", "DWORD", "PC2", "PC1\\C$"});
    window.Queue->SetImageIndex(3,
                                3); // failed before: "Processing..." marks it as not failed again
    RunToTheEnd();
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"Done", 2},
                                                        {"Error: no user is logged on", 3},
                                                        {"Error", 3},
                                                        {"Done", 2},
                                                        {"Error: invalid machine name", 3}}),
              Outcomes());
    // At the end of a normal run the hint reads 'Action stopped...', Start is on, Stop off, and
    // the queue can be edited again.
    EXPECT_EQ("Action stopped...", window.Hint);
    EXPECT_TRUE(window.StartEnabled);
    EXPECT_FALSE(window.StopEnabled);
    EXPECT_FALSE(window.Queue->EditingLocked());
    // Default folder, one "\", the machine name without its leading backslashes.
    EXPECT_EQ("news", ReadTree(lab.Scratch() + "/Backups/PC1")["News.url"]);
    EXPECT_EQ("portal", ReadTree(lab.Scratch() + "/Backups/PC2")["Links/Portal.url"]);
    EXPECT_FALSE(testsupport::Exists(lab.Scratch() + "/Backups/NOBODY"));
}

// Only PC1 gets a backup folder to restore from, so PC2 fails with kRestoreFailed; the success
// text is compared verbatim.
TEST_F(Runner, RestoreHasItsOwnTexts) {
    Joe("PC1");
    Joe("PC2");
    lab.Write();
    testsupport::WriteFile(lab.Scratch() + "/Backups/PC1/Restored.url", "back");
    Queue({"PC1", "PC2"});
    window.cbActions->setCurrentIndex(1);
    RunToTheEnd();
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"Succsessfully Restore The Favorites", 2},
                                                        {TActionRunner::kRestoreFailed, 3}}),
              Outcomes());
    EXPECT_EQ("back",
              testsupport::ReadFile(lab.Machine("PC1").HostPath(kFavorites + "\\Restored.url")));
}

TEST_F(Runner, WithoutADefaultFolderBackupAndRestoreTouchNothing) {
    Joe("PC1");
    lab.Write();
    window.DefaultDirectoryEdit->SetText("");
    Queue({"PC1"});
    // The single row is run once with backup and once with restore; each run must fail with the
    // same text and create nothing.
    for (int action : {0, 1}) {
        window.cbActions->setCurrentIndex(action);
        RunToTheEnd();
        EXPECT_EQ(
            (std::vector<std::pair<std::string, int>>{{"Error: no default folder is set", 3}}),
            Outcomes());
    }
    EXPECT_FALSE(testsupport::Exists("/PC1")) << "never the root of a drive";
    window.cbActions->setCurrentIndex(
        2); // Copy from an empty folder field: the source is not there
    RunToTheEnd();
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{
                  {"Error: The system cannot find the path specified.", 3}}),
              Outcomes());
}

// SLOW gets thirty extra delayed files under Many, so the stop arrives while its walk is still
// copying.
TEST_F(Runner, StopEndsTheRunAfterTheFileAtHand) {
    for (const char* m : {"PC1", "SLOW", "PC3", "PC4"}) {
        Joe(m);
    }
    for (int i = 0; i < 30; ++i) {
        lab.Machine("SLOW").File(kFavorites + "\\Many\\Site" + std::to_string(i) + ".url", "x");
    }
    lab.Machine("SLOW").FileDelay(20);
    lab.Write();
    Queue({"PC1", "SLOW", "PC3", "PC4"});
    runner->tbStartChangeClick();
    ASSERT_TRUE(WaitFor([&] { return window.Queue->Item(1).SubItems[0].Text == "Processing..."; }));
    // Waiting for the Many folder to exist ensures the stop lands inside the subfolder walk, not
    // before it.
    ASSERT_TRUE(WaitFor([&] { return testsupport::Exists(lab.Scratch() + "/Backups/SLOW/Many"); }));
    QElapsedTimer clock;
    clock.start();
    // Stop must return within 100 without waiting for workers, and the runner must read as idle
    // with the buttons flipped at once.
    runner->tbStopChangeClick();
    EXPECT_LT(clock.elapsed(), 100) << "the window does not wait";
    EXPECT_FALSE(runner->IsRunning());
    EXPECT_TRUE(window.StartEnabled);
    EXPECT_FALSE(window.StopEnabled);
    ASSERT_TRUE(WaitFor([] { return !TActionRunner::WorkersStillRunning(); }));
    testsupport::WaitFor([] { return false; }, 100); // any late message would have arrived by now
    // PC1 finished, SLOW shows the stop text with the non-error image, and PC3 and PC4 were never
    // started so their text stays empty.
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{
                  {"Done", 2}, {"Action stopped...", 2}, {"", 2}, {"", 2}}),
              Outcomes());
    EXPECT_EQ("", window.Hint) << "the status pane ends empty";
    EXPECT_EQ(1, window.CommandStateUpdates);
    EXPECT_LT(ReadTree(lab.Scratch() + "/Backups/SLOW/Many").size(), 30u) << "the walk stopped";
    EXPECT_FALSE(testsupport::Exists(lab.Scratch() + "/Backups/PC3"));
}

// A delayed SLOW keeps its row busy long enough to change the action mid-run.
TEST_F(Runner, TheActionChosenDuringARunCountsFromTheNextMachine) {
    Joe("SLOW").FileDelay(30);
    Joe("PC2");
    lab.Write();
    Queue({"SLOW", "PC2"});
    runner->tbStartChangeClick();
    ASSERT_TRUE(WaitFor([&] { return window.Queue->Item(0).SubItems[0].Text == "Processing..."; }));
    window.cbActions->setCurrentIndex(3); // Clear, for the machines still to come
    // The queue stays locked while the run is on.
    EXPECT_TRUE(window.Queue->EditingLocked());
    ASSERT_TRUE(WaitFor([&] { return !runner->IsRunning(); }));
    // SLOW keeps the backup it began with, while PC2 gets action 3 and loses its Favorites instead
    // of being backed up.
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"Done", 2}, {"Done", 2}}), Outcomes());
    EXPECT_TRUE(testsupport::Exists(lab.Scratch() + "/Backups/SLOW/News.url")) << "backed up";
    EXPECT_FALSE(testsupport::Exists(lab.Scratch() + "/Backups/PC2")) << "not backed up";
    EXPECT_FALSE(testsupport::Exists(lab.Machine("PC2").HostPath(kFavorites))) << "cleared";
}

// Three rows for the same slow machine with a hundred delayed files keep the run busy; destroying
// the runner must return within 2000 and its workers must end within a further 2000.
TEST_F(Runner, ClosingDuringARunEndsPromptly) {
    Joe("SLOW").FileDelay(50);
    for (int i = 0; i < 100; ++i) {
        lab.Machine("SLOW").File(kFavorites + "\\Site" + std::to_string(i) + ".url", "x");
    }
    lab.Write();
    Queue({"SLOW", "SLOW", "SLOW"});
    runner->tbStartChangeClick();
    ASSERT_TRUE(WaitFor([&] { return window.Queue->Item(0).SubItems[0].Text == "Processing..."; }));
    QElapsedTimer clock;
    clock.start();
    runner.reset();
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(WaitFor([] { return !TActionRunner::WorkersStillRunning(); }, 2000));
}

// After a stop the runner posts its end-of-run work to the window; destroying the runner before
// that work runs must drop it, so the values captured below stay as they are.
TEST_F(Runner, StoppedAndThenClosedTheRunnerTouchesTheWindowNoMore) {
    Joe("SLOW").FileDelay(50);
    for (int i = 0; i < 40; ++i) {
        lab.Machine("SLOW").File(kFavorites + "\\Site" + std::to_string(i) + ".url", "x");
    }
    lab.Write();
    Queue({"SLOW", "SLOW"});
    runner->tbStartChangeClick();
    ASSERT_TRUE(WaitFor([&] { return window.Queue->Item(0).SubItems[0].Text == "Processing..."; }));
    runner->tbStopChangeClick(); // posts its end-of-run work to the window
    window.Hint = "closing";
    const int updates = window.CommandStateUpdates;
    const int progress = window.Progress;
    runner.reset(); // the window closes before that work came round
    // A predicate that never holds makes this wait the full 300, so any posted work would have run
    // by the checks.
    testsupport::WaitFor([] { return false; }, 300);
    EXPECT_EQ("closing", window.Hint);
    EXPECT_EQ(updates, window.CommandStateUpdates);
    EXPECT_EQ(progress, window.Progress);
    EXPECT_TRUE(WaitFor([] { return !TActionRunner::WorkersStillRunning(); }, 2000));
}

// Four workers at once over eight rows: each outcome must land on its own row, whatever order the
// workers finish in.
TEST_F(Runner, SeveralMachinesAtOnceEachShowTheirOwnOutcome) {
    for (const char* name : {"PC1", "PC2", "PC3", "PC4", "PC5", "PC6"}) {
        Joe(name).FileDelay(5);
    }
    lab.Machine("NOBODY").User("NORTHWIND\\joe", kJoe, false).LoggedOn("NORTHWIND\\joe");
    lab.Write();
    Queue({"PC1", "NOBODY", "PC2", "PC3", "PC4", "NOBODY", "PC5", "PC6"});
    window.AtOnce = 4;
    RunToTheEnd();
    const std::pair<std::string, int> done{"Done", 2};
    const std::pair<std::string, int> nobody{"Error: no user is logged on", 3};
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{done, nobody, done, done, done, nobody,
                                                        done, done}),
              Outcomes());
    for (const char* name : {"PC1", "PC2", "PC3", "PC4", "PC5", "PC6"}) {
        EXPECT_EQ("news", ReadTree(lab.Scratch() + "/Backups/" + name)["News.url"]) << name;
    }
    // One run record per queued row.
    EXPECT_EQ(8u, runner->LastRunRecords().size());

    // "Abort on Failure": after the first failure no further machine is handed out.
    window.cbAbortOnFailure->setChecked(true);
    window.Queue->Clear();
    Queue({"NOBODY", "PC1", "PC2", "PC3", "PC4", "PC5", "PC6", "PC1"});
    RunToTheEnd();
    const std::vector<std::pair<std::string, int>> outcomes = Outcomes();
    EXPECT_EQ(nobody, outcomes[0]);
    // With four at once, rows 0 to 3 may already be handed out before NOBODY's failure is seen, so
    // only rows from 4 on must stay untouched and NotStarted.
    for (std::size_t i = 4; i < outcomes.size(); ++i) {
        EXPECT_EQ("", outcomes[i].first) << "machine " << i << " was handed out";
        EXPECT_EQ(TRunOutcome::NotStarted, runner->LastRunRecords()[i].Outcome);
    }
}

// SILENT is set never to answer; with a deadline of one second it is given up while PC1 and PC2
// still finish.
TEST_F(Runner, AMachineThatNeverAnswersIsGivenUpAtItsDeadline) {
    Joe("PC1");
    Joe("SILENT").MachineJson("answers", "false");
    Joe("PC2");
    lab.Write();
    Queue({"PC1", "SILENT", "PC2"});
    window.Deadline = 1;
    RunToTheEnd();
    const auto outcomes = Outcomes();
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{
                  {"Done", 2}, {"Error: no answer within 1 seconds", 3}, {"Done", 2}}),
              outcomes);
    EXPECT_EQ(TRunOutcome::NoAnswer, runner->LastRunRecords()[1].Outcome);
    testsupport::WaitFor([] { return false; }, 200); // any late message would have arrived by now
    // The SILENT row must not change once its worker finally returns after the deadline.
    EXPECT_EQ(outcomes, Outcomes());
}

// Codes in the engine's own table map to short texts; 5 is not among them and reads as the
// system's message for it.
TEST(ActionErrorText, TheEnginesOwnCodesReadShortOthersAsTheSystemSays) {
    const std::pair<unsigned long, const char*> cases[] = {
        {1245, "Error: no user is logged on"},
        {1203, "Error: the Favorites folder is not set"},
        {1016, "Error: the registry cannot be read"},
        {1008, "Error: the folder path holds an unknown token"},
        {123, "Error: invalid machine name"},
        {161, "Error: the Favorites folder is not on a local drive"},
        {267, "Error: the Favorites folder points outside the user's own folders"},
        {5, "Error: Access is denied."},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(text, DfxActionErrorText(code)) << code;
    }
}
