// Runs the chosen action over the whole machine queue on a worker thread, one
// machine after the other, and shows each machine's outcome in the queue.
#pragma once

#include "controls/WindowMessagesDfx.h"
#include "engine/RunQueueDfx.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TRudListView;
class QWidget;

// What the runner reads from and writes to the main window.
class IExecuteWindow {
public:
    virtual ~IExecuteWindow() = default;
    virtual int ActionIndex() const = 0;                 // cbActions
    virtual std::string CopyFavoritesFolder() const = 0; // DirectoryEditCopyFavorites
    virtual std::string DefaultFolder() const = 0;       // the settings' DefaultDirectoryEdit
    virtual bool AbortOnFailure() const = 0;             // the settings' cbAbortOnFailure
    virtual TRudListView* MachineQueue() const = 0;
    virtual int MachinesAtOnce() const { return 1; }  // the settings' "Machines at once"
    virtual int DeadlineSeconds() const { return 0; } // "Give up on a machine after (seconds)"
    virtual void SetStatusPaneHint(const std::string& text) = 0; // StatusPaneHint
    virtual void SetStartEnabled(bool enabled) = 0;              // "&Start Process"
    virtual void SetStopEnabled(bool enabled) = 0;               // "Sto&p Process"
    virtual void SetProgress(int percent, bool showPercent) = 0; // StatusProgressBar
    virtual void UpdateCommandStates() = 0;
};

class TActionRunner;

// The worker's way back to the window. It outlives the runner when a stopped
// worker is still finishing its machine: then it answers that the run is over.
class TRunLink final : public QObject {
    Q_OBJECT
public:
    explicit TRunLink(TActionRunner* runner) : FRunner(runner) {}
    // On the window's thread, when the runner goes: workers waiting for an answer
    // are let go, and every later call answers that the run is over.
    void Forget();
    // On a worker: each runs on the window's thread while the worker waits.
    TMachineJob Job(uint64_t generation, int index);
    void ExecuteStatus(uint64_t generation, const std::string& text);
    // The run has settled every machine; its records, for the run's report.
    void RunDone(uint64_t generation, const std::vector<TRunRecord>& records);

private:
    // Runs `call` on the window's thread and waits for it; false, without
    // running it, once the runner is gone.
    bool CallOnWindowThread(const std::function<void()>& call);

    TActionRunner* FRunner; // read and written on the window's thread only
    std::mutex FMutex;
    std::condition_variable FAnswered;
    bool FForgotten = false;
};

// The worker: runs the action over the queue's items 0 to count - 1, one after
// the other, or several at once (TDfxRunQueue).
class TExecuteThread final : public QThread, private IRunOwner {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TExecuteThread)

public:
    TExecuteThread(std::shared_ptr<TRunLink> link, std::vector<std::string> machines,
                   TRunSettings settings, uint64_t generation);
    ~TExecuteThread() override;

    // A request: the walks in progress see it before their next file, the run
    // hands out no further machine.
    void RequestStop();

protected:
    void run() override;

private:
    TMachineJob Job(int index) override;
    void Status(int index, const TMachineJob& job, bool error, const std::string& text) override;

    std::shared_ptr<TRunLink> FLink;
    uint64_t FGeneration;
    std::unique_ptr<TDfxRunQueue> FQueue;
};

// The messages of the action runner: WM_EXECUTE_STATUS from the worker,
// WM_PROCESS_DONE (controls/WindowMessagesDfx.h) posted by Stop.
// Numbered from the first user message, 1024.
constexpr int WM_EXECUTE_STATUS = 1024 + 101;

class TActionRunner final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TActionRunner)

public:
    explicit TActionRunner(IExecuteWindow& window, QObject* parent = nullptr);
    // Stops a run still going and gives its worker a moment to end, without
    // calling back into the window, which may be going away too.
    ~TActionRunner() override;

    void tbStartChangeClick();
    void tbStopChangeClick();
    bool IsRunning() const { return FExecuteThread != nullptr; }
    // How each machine of the last run went (also of a stopped run, once its
    // worker has finished); empty before the first run ends.
    const std::vector<TRunRecord>& LastRunRecords() const { return FLastRecords; }
    bool ClearInformation();
    bool CheckQueueNotEmpty();
    void ResetProgress();

    // Restore's failure text, as the queue shows it.
    static const char* const kRestoreFailed;

    // Whether a worker, of this run or of a stopped one, still works on its machine.
    static bool WorkersStillRunning();

private:
    friend class TRunLink;
    TMachineJob Job(uint64_t generation, int index);
    void ExecuteStatus(uint64_t generation, const std::string& text);
    void ProcessDone();
    void ThreadDone();
    void RunDone(uint64_t generation, const std::vector<TRunRecord>& records);

    IExecuteWindow& FWindow;
    std::shared_ptr<TRunLink> FLink;
    QPointer<TExecuteThread> FExecuteThread;
    uint64_t FGeneration = 0;
    uint64_t FReportGeneration = 0; // the run whose records are kept
    std::vector<TRunRecord> FLastRecords;
    std::vector<int> FRunningItems; // handed out, no outcome shown yet: a Stop marks them
};
