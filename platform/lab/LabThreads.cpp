// Thread ids, thread handles and cancelling a thread's waiting call, for the
// calls of lab machines that answer slowly or never.
#include "../WinApi.h"
#include "LabAnswer.h"
#include "LabHandles.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

using namespace lab;

namespace {

// Starts at 1, so no thread is given id 0, which OpenThread rejects; each thread takes the next id
// for its tThreadId.
std::atomic<DWORD> gNextThreadId{1};
thread_local const DWORD tThreadId = gNextThreadId.fetch_add(1);

// The threads waiting for an answer, and whether their wait was cancelled.
std::mutex gWaitMutex;
std::condition_variable gWaitChanged;
// Keyed by thread id; the flag turns true when CancelSynchronousIo cancels that thread's wait.
std::map<DWORD, bool> gWaiting;

struct ThreadHandle final : LabObject {
    explicit ThreadHandle(DWORD threadId) : LabObject(Kind::Thread), id(threadId) {}
    DWORD id;
};

} // namespace

namespace lab {

// Returns true at once for a machine that answers without delay. Otherwise it waits until the
// delay passes, or without end for a machine that never answers, unless the wait is cancelled. The
// result is false only on a cancel; for example, a 200 ms delay cancelled after 50 ms returns
// false.
bool WaitForAnswer(const MachineConfig& machine) {
    if (machine.answers && machine.answerDelayMs == 0) {
        return true;
    }
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(machine.answerDelayMs);
    std::unique_lock lock(gWaitMutex);
    gWaiting[tThreadId] = false;
    auto cancelled = [&] { return gWaiting[tThreadId]; };
    if (machine.answers) {
        gWaitChanged.wait_until(lock, until, cancelled);
    } else {
        gWaitChanged.wait(lock, cancelled);
    }
    const bool answered = !gWaiting[tThreadId];
    // Removing the entry makes a cancel that arrives between waits fail with ERROR_NOT_FOUND.
    gWaiting.erase(tThreadId);
    return answered;
}

} // namespace lab

DWORD WINAPI GetCurrentThreadId() {
    return tThreadId;
}

// The access and inherit arguments are ignored, and the id is not checked against running threads;
// the handle only records it.
HANDLE WINAPI OpenThread(DWORD, BOOL, DWORD dwThreadId) {
    if (dwThreadId == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return AddHandle(std::make_unique<ThreadHandle>(dwThreadId));
}

BOOL WINAPI CancelSynchronousIo(HANDLE hThread) {
    auto* thread = Find<ThreadHandle>(hThread, LabObject::Kind::Thread);
    if (thread == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard lock(gWaitMutex);
        auto it = gWaiting.find(thread->id);
        if (it == gWaiting.end()) {
            SetLastError(ERROR_NOT_FOUND);
            return FALSE;
        }
        it->second = true;
    }
    // Notified after the lock is released; every waiter rechecks its own flag.
    gWaitChanged.notify_all();
    return TRUE;
}
