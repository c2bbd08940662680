/*
 * Holds the lab's process-wide state. Connection names, key paths marked protected or denied,
 * denied folder listings, and the complaint and sound records sit behind one mutex, while the
 * counter, the injected Winsock fault and the write delay are atomics read without it. The test
 * namespace fills the denial sets and faults that the lab's checks then read, and ResetState
 * empties all of them between tests. The extended error is kept per thread and ResetState leaves
 * it alone.
 */
#include "LabState.h"

#include "../LabTest.h"
#include "LabText.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace lab {

namespace {

// Orders by Folded form, so two names whose Folded forms match count as one element for insert,
// erase and count.
struct FoldedLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return Folded(a) < Folded(b);
    }
};

std::mutex gStateMutex;
std::set<std::string, FoldedLess> gConnections;
std::set<std::string, FoldedLess> gProtectedKeys;
std::set<std::string, FoldedLess> gDeniedKeys;
// Uses plain ordering, so listing paths match only byte for byte.
std::set<std::string> gDeniedListings; // host paths of folders
// Each distinct message is printed once per process, until ResetState empties this set.
std::set<std::string> gComplaintsPrinted;
std::string gLastComplaint;
std::string gLastSound;
std::atomic<int> gRemoteConnects{0};
std::atomic<int> gWinsockFault{0};
std::atomic<int> gWriteDelayMs{0};

struct ExtendedError {
    DWORD code = 0;
    std::string text;
    std::string provider;
};
// Kept per thread, so one thread's failure never shows up in another thread's GetExtendedError.
thread_local ExtendedError tExtended;

} // namespace

void AddConnection(std::string_view machine) {
    std::lock_guard lock(gStateMutex);
    gConnections.emplace(machine);
}

bool RemoveConnection(std::string_view machine) {
    std::lock_guard lock(gStateMutex);
    // Returns false when no matching connection existed, so a second removal can be told apart
    // from the first.
    return gConnections.erase(std::string(machine)) > 0;
}

bool HasConnection(std::string_view machine) {
    std::lock_guard lock(gStateMutex);
    return gConnections.count(std::string(machine)) > 0;
}

DWORD Complain(const std::string& message, DWORD code) {
    std::lock_guard lock(gStateMutex);
    gLastComplaint = message;
    // gLastComplaint is updated on every call, whether the message is printed or not.
    if (gComplaintsPrinted.insert(message).second) {
        std::fprintf(stderr, "quillmark lab: %s\n", message.c_str());
    }
    return code;
}

void CountRemoteConnect() {
    ++gRemoteConnects;
}

bool IsKeyProtected(std::string_view fullPath) {
    std::lock_guard lock(gStateMutex);
    return gProtectedKeys.count(std::string(fullPath)) > 0;
}

bool IsKeyOpenDenied(std::string_view fullPath) {
    std::lock_guard lock(gStateMutex);
    return gDeniedKeys.count(std::string(fullPath)) > 0;
}

bool IsListingDenied(const std::string& hostFolder) {
    std::lock_guard lock(gStateMutex);
    return !gDeniedListings.empty() && gDeniedListings.count(hostFolder) > 0;
}

int FileWriteDelayMs() {
    return gWriteDelayMs.load();
}

int WinsockStartupFault() {
    return gWinsockFault.load();
}

void SetExtendedError(DWORD code, std::string text, std::string provider) {
    tExtended = ExtendedError{code, std::move(text), std::move(provider)};
}

bool GetExtendedError(DWORD& code, std::string& text, std::string& provider) {
    code = tExtended.code;
    text = tExtended.text;
    provider = tExtended.provider;
    // Always succeeds. On a thread that never set an error, it yields code 0 and empty texts.
    return true;
}

void RecordSound(std::string alias) {
    std::lock_guard lock(gStateMutex);
    gLastSound = std::move(alias);
}

void ResetState() {
    std::lock_guard lock(gStateMutex);
    gLastSound.clear();
    gConnections.clear();
    gProtectedKeys.clear();
    gDeniedKeys.clear();
    gDeniedListings.clear();
    gComplaintsPrinted.clear();
    gLastComplaint.clear();
    gRemoteConnects = 0;
    gWinsockFault = 0;
    // The extended error is per thread and is not cleared here.
    gWriteDelayMs = 0;
}

namespace test {

int RemoteConnectCount() {
    return gRemoteConnects.load();
}

void ProtectKey(const std::string& fullPath) {
    std::lock_guard lock(gStateMutex);
    gProtectedKeys.insert(fullPath);
}

void DenyOpen(const std::string& fullPath) {
    std::lock_guard lock(gStateMutex);
    gDeniedKeys.insert(fullPath);
}

void DenyListing(const std::string& hostFolder) {
    std::lock_guard lock(gStateMutex);
    gDeniedListings.insert(hostFolder);
}

void DelayFileWrites(int milliseconds) {
    gWriteDelayMs = milliseconds;
}

void FailWinsockStartup(int code) {
    gWinsockFault = code;
}

std::string LastSoundAlias() {
    std::lock_guard lock(gStateMutex);
    return gLastSound;
}

std::string LastComplaint() {
    std::lock_guard lock(gStateMutex);
    return gLastComplaint;
}

} // namespace test

} // namespace lab
