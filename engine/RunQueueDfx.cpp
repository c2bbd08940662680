#include "RunQueueDfx.h"

#include "platform/WinApi.h"

#include <algorithm>
#include <thread>

const char* DfxRunOutcomeText(TRunOutcome outcome) {
    switch (outcome) {
    case TRunOutcome::Done:
        return "Done";
    case TRunOutcome::Error:
        return "Error";
    case TRunOutcome::Stopped:
        return "Stopped";
    case TRunOutcome::NoAnswer:
        return "No answer";
    case TRunOutcome::NotStarted:
        break;
    }
    return "Not started";
}

// A machine run on a thread of its own, so that the run can go on without it
// when it gives no answer in time.
struct TDfxRunQueue::TMachineSlot {
    std::mutex Mutex;
    std::condition_variable Changed;
    bool Done = false;
    TMachineOutcome Outcome;
    HANDLE Thread = nullptr; // for cancelling the call it waits in
    TDfxStopRequest Stop;
    std::thread Worker;

    ~TMachineSlot() {
        if (Worker.joinable()) {
            Worker.join();
        }
        if (Thread != nullptr) {
            CloseHandle(Thread);
        }
    }
    // Ends the call the machine's thread waits in, when it waits in one.
    void Cancel() {
        std::lock_guard lock(Mutex);
        if (Thread != nullptr) {
            CancelSynchronousIo(Thread);
        }
    }
};

TDfxRunQueue::TDfxRunQueue(IRunOwner& owner, std::vector<std::string> machines,
                           TRunSettings settings)
    : FOwner(owner), FSettings(settings) {
    FRecords.resize(machines.size());
    for (std::size_t i = 0; i < machines.size(); ++i) {
        FRecords[i].Machine = std::move(machines[i]);
        FRecords[i].ActionIndex = settings.ActionIndex;
    }
}

TDfxRunQueue::~TDfxRunQueue() {
    std::vector<std::shared_ptr<TMachineSlot>> abandoned;
    {
        std::lock_guard lock(FMutex);
        abandoned.swap(FAbandoned);
    }
    for (const auto& slot : abandoned) {
        slot->Stop.Request();
        // A call may start waiting after a cancel came: cancel until it ends.
        std::unique_lock lock(slot->Mutex);
        while (!slot->Done) {
            if (slot->Thread != nullptr) {
                CancelSynchronousIo(slot->Thread);
            }
            slot->Changed.wait_for(lock, std::chrono::milliseconds(50));
        }
    }
}

std::string TDfxRunQueue::NoAnswerText(int seconds) {
    return "no answer within " + std::to_string(seconds) + " seconds";
}

void TDfxRunQueue::Run() {
    const int lanes = std::max(1, FSettings.MachinesAtOnce);
    if (lanes == 1) {
        Lane();
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(lanes));
    for (int i = 0; i < lanes; ++i) {
        threads.emplace_back([this] { Lane(); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
}

void TDfxRunQueue::RequestStop() {
    std::vector<std::shared_ptr<TMachineSlot>> running;
    {
        std::lock_guard lock(FMutex);
        FStop.Request();
        running = FRunning;
    }
    for (const auto& slot : running) {
        slot->Stop.Request();
        slot->Cancel();
    }
}

bool TDfxRunQueue::StopRequested() const {
    return FStop.Requested();
}

std::vector<TRunRecord> TDfxRunQueue::Records() const {
    std::lock_guard lock(FMutex);
    return FRecords;
}

int TDfxRunQueue::NextIndex() {
    std::lock_guard lock(FMutex);
    if (FStop.Requested() || FNoMore || FNext >= static_cast<int>(FRecords.size())) {
        return -1;
    }
    return FNext++;
}

void TDfxRunQueue::Lane() {
    for (int index = NextIndex(); index >= 0; index = NextIndex()) {
        // The owner's fields as they stand now: changes made during a run take
        // effect from the next machine on.
        const TMachineJob job = FOwner.Job(index);
        if (!job.Valid || FStop.Requested()) {
            std::lock_guard lock(FMutex);
            FNoMore = true;
            return;
        }
        RunMachine(index, job);
    }
}

void TDfxRunQueue::RunMachine(int index, const TMachineJob& job) {
    const auto started = std::chrono::steady_clock::now();
    TRunRecord record;
    record.Machine = job.MachineName;
    record.ActionIndex = job.ActionIndex;
    record.Start = std::chrono::system_clock::now();
    FOwner.Status(index, job, false, kStatusProcessing);
    bool answered = true;
    const TMachineOutcome outcome = FSettings.DeadlineSeconds > 0
                                        ? RunWithDeadline(job, answered)
                                        : DfxRunMachineJob(job, {&FStop, FSettings.Plan});
    record.Duration = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    record.Stats = outcome.Stats;
    record.Reason = outcome.Reason;
    record.Code = outcome.Code;
    if (FStop.Requested()) {
        record.Outcome = TRunOutcome::Stopped; // the owner shows it stopped, not an outcome
    } else if (outcome.Ran) {
        record.Outcome = !answered       ? TRunOutcome::NoAnswer
                         : outcome.Error ? TRunOutcome::Error
                                         : TRunOutcome::Done;
        FOwner.Status(index, job, outcome.Error, outcome.Status);
    }
    {
        std::lock_guard lock(FMutex);
        FRecords[static_cast<std::size_t>(index)] = record;
        if (record.Outcome != TRunOutcome::Done && record.Outcome != TRunOutcome::Stopped &&
            job.AbortOnFailure && FSettings.MachinesAtOnce > 1) {
            FNoMore = true;
        }
    }
    FOwner.Recorded(index, record);
}

TMachineOutcome TDfxRunQueue::RunWithDeadline(const TMachineJob& job, bool& answered) {
    auto slot = std::make_shared<TMachineSlot>();
    {
        // Under the lock RequestStop takes: a stop comes either before, and is
        // seen here, or after, and finds the slot among those running.
        std::lock_guard lock(FMutex);
        FRunning.push_back(slot);
        if (FStop.Requested()) {
            slot->Stop.Request();
        }
    }
    const bool plan = FSettings.Plan;
    {
        std::lock_guard lock(slot->Mutex);
        TMachineSlot* s = slot.get(); // the slot outlives its thread: it joins it
        slot->Worker = std::thread([s, job, plan] {
            {
                std::lock_guard threadLock(s->Mutex);
                s->Thread = OpenThread(THREAD_TERMINATE, FALSE, GetCurrentThreadId());
            }
            TMachineOutcome outcome = DfxRunMachineJob(job, {&s->Stop, plan});
            std::lock_guard doneLock(s->Mutex);
            s->Outcome = std::move(outcome);
            s->Done = true;
            s->Changed.notify_all();
        });
    }
    std::unique_lock lock(slot->Mutex);
    answered = slot->Changed.wait_for(lock, std::chrono::seconds(FSettings.DeadlineSeconds),
                                      [&] { return slot->Done; });
    TMachineOutcome outcome;
    if (answered) {
        outcome = slot->Outcome;
    } else {
        // Whatever the machine still answers is dropped; its walk ends before its
        // next file, and a call it waits in is cancelled where Windows can.
        slot->Stop.Request();
        if (slot->Thread != nullptr) {
            CancelSynchronousIo(slot->Thread);
        }
        outcome.Ran = true;
        outcome.Error = true;
        outcome.Reason = NoAnswerText(FSettings.DeadlineSeconds);
        outcome.Status = "Error: " + outcome.Reason;
        outcome.Code = ERROR_TIMEOUT;
    }
    lock.unlock();
    std::lock_guard runLock(FMutex);
    FRunning.erase(std::find(FRunning.begin(), FRunning.end(), slot));
    if (!answered) {
        FAbandoned.push_back(slot);
    }
    return outcome;
}
