#include "ActionRunner.h"

#include "GlobalVar.h"

#include "controls/DialogsDFX.h"
#include "controls/ListView.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace {

const char* const kStopped = "Action stopped...";
const char* const kStarted = "Action started...";

std::atomic<int> gWorkingWorkers{0}; // workers inside their run

// How long closing the window waits for a stopped worker to finish its file.
constexpr int kShutdownWaitMs = 3000;

} // namespace

const char* const TActionRunner::kRestoreFailed = kStatusRestoreFailed;

// ---- the link -------------------------------------------------------------------

void TRunLink::Forget() {
    {
        std::lock_guard lock(FMutex);
        FForgotten = true;
        FRunner = nullptr;
    }
    FAnswered.notify_all();
}

bool TRunLink::CallOnWindowThread(const std::function<void()>& call) {
    auto answered = std::make_shared<bool>(false);
    {
        std::lock_guard lock(FMutex);
        if (FForgotten) {
            return false;
        }
    }
    // Forget runs on the window's thread too, so it never comes between the
    // check below and the call: `call` runs only while the worker still waits.
    QMetaObject::invokeMethod(
        this,
        [this, answered, call] {
            {
                std::lock_guard lock(FMutex);
                if (FForgotten) {
                    return;
                }
            }
            call();
            {
                std::lock_guard lock(FMutex);
                *answered = true;
            }
            FAnswered.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(FMutex);
    FAnswered.wait(lock, [&] { return *answered || FForgotten; });
    return *answered;
}

TMachineJob TRunLink::Job(uint64_t generation, int index) {
    TMachineJob job;
    CallOnWindowThread([&] { job = FRunner->Job(generation, index); });
    return job;
}

void TRunLink::ExecuteStatus(uint64_t generation, const std::string& text) {
    CallOnWindowThread([&] { FRunner->ExecuteStatus(generation, text); });
}

void TRunLink::RunDone(uint64_t generation, const std::vector<TRunRecord>& records) {
    CallOnWindowThread([&] { FRunner->RunDone(generation, records); });
}

// ---- the worker -----------------------------------------------------------------

TExecuteThread::TExecuteThread(std::shared_ptr<TRunLink> link, std::vector<std::string> machines,
                               TRunSettings settings, uint64_t generation)
    : FLink(std::move(link)), FGeneration(generation),
      FQueue(std::make_unique<TDfxRunQueue>(static_cast<IRunOwner&>(*this), std::move(machines),
                                            settings)) {}

TExecuteThread::~TExecuteThread() = default;

void TExecuteThread::RequestStop() {
    FQueue->RequestStop();
}

void TExecuteThread::run() {
    ++gWorkingWorkers;
    FQueue->Run();
    FLink->RunDone(FGeneration, FQueue->Records());
    // A machine that gave no answer in time may still wait in its call: the
    // queue cancels it and waits for it here, after the window has moved on.
    FQueue.reset();
    --gWorkingWorkers;
}

TMachineJob TExecuteThread::Job(int index) {
    return FLink->Job(FGeneration, index);
}

void TExecuteThread::Status(int index, const TMachineJob& job, bool error,
                            const std::string& text) {
    std::lock_guard lock(GRunStateLock());
    GMachineName = job.MachineName;
    GDefaultFolder = job.DefaultFolder;
    GAbortOnFailure = job.AbortOnFailure;
    GItemIndex = index;
    GStatusError = error;
    // WM_EXECUTE_STATUS: the worker waits until the window has handled it.
    FLink->ExecuteStatus(FGeneration, text);
}

// ---- the runner ------------------------------------------------------------------

TActionRunner::TActionRunner(IExecuteWindow& window, QObject* parent)
    : QObject(parent), FWindow(window),
      FLink(new TRunLink(this), [](TRunLink* link) { link->deleteLater(); }) {
    FWindow.SetStartEnabled(true);
    FWindow.SetStopEnabled(false);
}

TActionRunner::~TActionRunner() {
    // The stop first: until the link is forgotten the worker waits on this thread
    // in any call it makes, so its queue is still there to be told.
    if (FExecuteThread) {
        FExecuteThread->RequestStop();
        FExecuteThread = nullptr;
    }
    FLink->Forget(); // a worker still finishing learns that the run is over
    // Give stopped workers a moment to finish the file they are at. They wait for
    // nothing from this thread any more, so no event is handled meanwhile.
    QDeadlineTimer deadline(kShutdownWaitMs);
    while (WorkersStillRunning() && !deadline.hasExpired()) {
        QThread::msleep(5);
    }
}

bool TActionRunner::WorkersStillRunning() {
    return gWorkingWorkers.load() > 0;
}

bool TActionRunner::CheckQueueNotEmpty() {
    if (FWindow.MachineQueue()->Count() == 0) {
        DfxShowMessage(TMsgDlgType::mtInformation,
                       "Machine queue is empty, please drag/drop one or more machines to queue.");
        return false;
    }
    return true;
}

bool TActionRunner::ClearInformation() {
    try {
        TRudListView* queue = FWindow.MachineQueue();
        for (int i = 0; i < queue->Count(); ++i) {
            queue->SetSubItemText(i, 0, "");
        }
        return true;
    } catch (const std::exception&) {
        DfxShowMessage(TMsgDlgType::mtError, "Unable to clear information queue");
        return false;
    }
}

void TActionRunner::tbStartChangeClick() {
    if (!CheckQueueNotEmpty()) {
        return;
    }
    FWindow.SetStatusPaneHint(kStarted);
    FExecuteThread = nullptr;
    ClearInformation();
    FWindow.SetStopEnabled(true);
    TRudListView* queue = FWindow.MachineQueue();
    std::vector<std::string> machines;
    for (int i = 0; i < queue->Count(); ++i) {
        machines.push_back(queue->Item(i).Caption);
    }
    TRunSettings settings;
    settings.ActionIndex = FWindow.ActionIndex();
    settings.MachinesAtOnce = FWindow.MachinesAtOnce();
    settings.DeadlineSeconds = FWindow.DeadlineSeconds();
    auto* thread = new TExecuteThread(FLink, std::move(machines), settings, ++FGeneration);
    FReportGeneration = FGeneration;
    // It frees itself when it ends; RunDone has come before that.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    FExecuteThread = thread;
    FRunningItems.clear();
    queue->SetEditingLocked(true);
    thread->start();
    FWindow.SetStartEnabled(false);
    FWindow.SetStopEnabled(true);
}

void TActionRunner::tbStopChangeClick() {
    if (!FExecuteThread) {
        return;
    }
    // A request, not an end from outside: each machine under way finishes the
    // file it is at and then goes, and nothing the run says reaches the queue any more.
    FExecuteThread->RequestStop();
    FExecuteThread = nullptr;
    ++FGeneration;
    FWindow.SetStartEnabled(true);
    FWindow.SetStopEnabled(false);
    TRudListView* queue = FWindow.MachineQueue();
    queue->SetEditingLocked(false);
    for (int item : FRunningItems) {
        if (item < queue->Count()) {
            queue->SetSubItemText(item, 0, kStopped);
        }
    }
    FRunningItems.clear();
    FWindow.SetStatusPaneHint(kStopped);
    // WM_PROCESS_DONE, posted.
    QMetaObject::invokeMethod(this, &TActionRunner::ProcessDone, Qt::QueuedConnection);
}

void TActionRunner::ProcessDone() {
    FWindow.UpdateCommandStates();
    ResetProgress();
    while (QGuiApplication::overrideCursor() != nullptr) {
        QGuiApplication::restoreOverrideCursor();
    }
}

void TActionRunner::ResetProgress() {
    FWindow.SetStatusPaneHint("");
    FWindow.SetProgress(100, false);
    // Back to 0 a moment later, without holding up the window meanwhile.
    QTimer::singleShot(200, this, [this] { FWindow.SetProgress(0, false); });
}

void TActionRunner::RunDone(uint64_t generation, const std::vector<TRunRecord>& records) {
    if (generation == FReportGeneration) {
        FLastRecords = records; // also of a stopped run: it tells what was stopped
    }
    if (generation == FGeneration) {
        ThreadDone();
    }
}

void TActionRunner::ThreadDone() {
    FWindow.SetStartEnabled(true);
    FWindow.SetStopEnabled(false);
    FExecuteThread = nullptr;
    FRunningItems.clear();
    FWindow.MachineQueue()->SetEditingLocked(false);
    FWindow.SetProgress(100, false); // the whole queue went through
    FWindow.SetStatusPaneHint(kStopped);
}

TMachineJob TActionRunner::Job(uint64_t generation, int index) {
    TRudListView* queue = FWindow.MachineQueue();
    if (generation != FGeneration || index >= queue->Count()) {
        return {};
    }
    TMachineJob job;
    job.Valid = true;
    FRunningItems.push_back(index); // from now on a Stop marks this machine
    // The share of the queue taken so far: a long run shows how far it has come.
    FWindow.SetProgress(static_cast<int>(100LL * index / queue->Count()), false);
    job.MachineName = queue->Item(index).Caption;
    job.DefaultFolder = FWindow.DefaultFolder();
    job.AbortOnFailure = FWindow.AbortOnFailure();
    job.ActionIndex = FWindow.ActionIndex();
    job.CopyFolder = FWindow.CopyFavoritesFolder();
    return job;
}

void TActionRunner::ExecuteStatus(uint64_t generation, const std::string& text) {
    if (generation != FGeneration) {
        return; // from a stopped run
    }
    TRudListView* queue = FWindow.MachineQueue();
    if (GItemIndex < 0 || GItemIndex >= queue->Count()) {
        return;
    }
    queue->SetSubItemText(GItemIndex, 0, text);
    queue->SetImageIndex(GItemIndex, GStatusError ? 3 : 2);
    if (text != kStatusProcessing) {
        std::erase(FRunningItems, GItemIndex); // it has its outcome
    }
}
