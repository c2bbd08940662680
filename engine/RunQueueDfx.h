// Runs an action over a queue of machines: one after the other, or several at
// once, each within a deadline when one is set; records how each machine went
// for the run's report. Qt-free: the window's runner and the command-line
// runner both run their queues with it.
#pragma once

#include "MachineActionDfx.h"
#include "StopRequestDfx.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum class TRunOutcome { Done, Error, Stopped, NoAnswer, NotStarted };
// "Done", "Error", "Stopped", "No answer", "Not started".
const char* DfxRunOutcomeText(TRunOutcome outcome);

// How one machine of a run went.
struct TRunRecord {
    std::string Machine;
    int ActionIndex = -1;
    TRunOutcome Outcome = TRunOutcome::NotStarted;
    std::string Reason;     // what went wrong ("" when done)
    unsigned long Code = 0; // its last-error code
    TDfxWalkStats Stats;
    std::chrono::system_clock::time_point Start{};
    std::chrono::milliseconds Duration{0};
};

struct TRunSettings {
    int ActionIndex = -1;    // the action chosen at the start, for machines never handed out
    int MachinesAtOnce = 1;  // 1: one machine after the other
    int DeadlineSeconds = 0; // 0: a machine may take as long as it takes
    bool Plan = false;       // a dry run: what each machine would get, nothing changed
};

// What a run asks of its owner, from the run's threads; the owner answers each
// call safely (the window's runner on the window's thread, while the worker waits).
class IRunOwner {
public:
    virtual ~IRunOwner() = default;
    // The job of machine `index`, read as the machine is handed out; Valid false
    // ends the handing out.
    virtual TMachineJob Job(int index) = 0;
    // "Processing..." as the machine (given by its job) starts, then the text of
    // its outcome. A stopped machine gets no outcome.
    virtual void Status(int index, const TMachineJob& job, bool error, const std::string& text) = 0;
    // The machine's record, once it is settled (also a stopped machine's).
    virtual void Recorded(int /*index*/, const TRunRecord& /*record*/) {}
};

class TDfxRunQueue final {
public:
    // `machines`: the queue's names as the run starts (for the records of machines
    // never handed out).
    TDfxRunQueue(IRunOwner& owner, std::vector<std::string> machines, TRunSettings settings);
    // A machine that gave no answer in time still runs its call: its call is
    // cancelled, and the queue waits for it here, never killing a thread.
    ~TDfxRunQueue();
    TDfxRunQueue(const TDfxRunQueue&) = delete;
    TDfxRunQueue& operator=(const TDfxRunQueue&) = delete;

    // Hands out the machines in queue order to up to MachinesAtOnce workers, and
    // returns once every machine handed out has its outcome (or gave none in
    // time). With one at a time and no deadline it runs on the calling thread.
    // With several at once, a failed machine whose "Abort on Failure" is set
    // ends the handing out; those under way finish.
    void Run();
    // From any thread: no further machine is handed out, and each machine under
    // way ends before its next file.
    void RequestStop();
    bool StopRequested() const;

    // One per machine, in queue order; complete once Run has returned.
    std::vector<TRunRecord> Records() const;

    // The status and reason of a machine that gave no answer in time.
    static std::string NoAnswerText(int seconds);

private:
    struct TMachineSlot;
    void Lane();
    int NextIndex();
    void RunMachine(int index, const TMachineJob& job);
    TMachineOutcome RunWithDeadline(const TMachineJob& job, bool& answered);

    IRunOwner& FOwner;
    const TRunSettings FSettings;
    TDfxStopRequest FStop;
    mutable std::mutex FMutex;
    std::vector<TRunRecord> FRecords;
    int FNext = 0;
    bool FNoMore = false;
    std::vector<std::shared_ptr<TMachineSlot>> FRunning;   // machines with a thread of their own
    std::vector<std::shared_ptr<TMachineSlot>> FAbandoned; // those that gave no answer in time
};
