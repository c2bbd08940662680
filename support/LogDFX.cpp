/*
 * Appends lines to a log file that several threads and several running copies of the program may
 * share. A mutex member guards this object within the process. A named Windows mutex built from
 * the file's path serializes the copies, and each write seeks to the end and writes while holding
 * it. The file opens on Open or on the first write, and is emptied at that point. DfxLog is the
 * global log, named after the executable.
 */
#include "LogDFX.h"

#include "ExceptionDfx.h"
#include "FormatDfx.h"
#include "ModuleDfx.h"
#include "StrUtilsDfx.h"

#include <stdexcept>

namespace {

// `format` takes the system's text for the last error as its only argument.
[[noreturn]] void RaiseLogError(const char* format) {
    throw std::runtime_error(DfxFormat(format, DfxLastErrorText()));
}

} // namespace

// Built during static initialization, before main runs, from the executable's path.
TDfxLog DfxLog(DfxDefaultLogFileName());

std::string DfxDefaultLogFileName() {
    return DfxLogFileNameFor(DfxExecutablePath());
}

std::string DfxLogFileNameFor(const std::string& executable) {
    std::string path = executable;
    // "C:\app\tool.exe" gives "C:\app\tool.Log"; in "C:\v1.2\tool" the dot lies before the last
    // separator, so ".Log" is simply added.
    std::size_t sep = path.find_last_of("\\/:");
    std::size_t dot = path.rfind('.');
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) {
        path.resize(dot);
    }
    return path + ".Log";
}

TDfxLog::TDfxLog(std::string fileName) : FFileName(std::move(fileName)) {}

TDfxLog::~TDfxLog() {
    CloseLocked();
    if (FLock != nullptr) {
        CloseHandle(FLock);
    }
}

std::string TDfxLog::LockNameFor(const std::string& fileName) {
    std::string name = fileName;
    // A mutex name may not contain backslashes, and lowercasing lets paths that differ only in
    // case share one lock.
    for (char& c : name) {
        if (c == '\\') {
            c = '.';
        }
    }
    return DfxLowerCase(name);
}

std::string TDfxLog::FileName() const {
    std::lock_guard guard(FGuard);
    return FFileName;
}

void TDfxLog::SetFileName(const std::string& fileName) {
    std::lock_guard guard(FGuard);
    // A new name closes the file, and the next write opens the new one.
    if (fileName != FFileName) {
        FFileName = fileName;
        CloseLocked();
    }
}

bool TDfxLog::Opened() const {
    std::lock_guard guard(FGuard);
    return FOpened;
}

void TDfxLog::Open() {
    std::lock_guard guard(FGuard);
    OpenLocked();
}

void TDfxLog::Close() {
    std::lock_guard guard(FGuard);
    CloseLocked();
}

void TDfxLog::OpenLocked() {
    if (FOpened) {
        return;
    }
    if (FFileName.empty()) {
        throw std::runtime_error("No log file name specified.");
    }
    // The old lock is dropped because its name may come from the previous file name.
    if (FLock != nullptr) {
        CloseHandle(FLock);
        FLock = nullptr;
    }
    FLock = CreateMutexA(nullptr, FALSE, LockNameFor(FFileName).c_str());
    if (FLock == nullptr) {
        RaiseLogError("LogDfx CreateMutex, Error: %s");
    }
    // Emptied only while the lock is held: another copy of the program between
    // its seek to the end and its write would otherwise write past the new end
    // and leave a hole of NUL bytes before its line.
    WaitForLock();
    // CREATE_ALWAYS starts the file empty, and write-through sends each write to the disk before
    // the call returns.
    FFile = CreateFileA(FFileName.c_str(), GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (FFile == INVALID_HANDLE_VALUE) {
        // The error text is taken before ReleaseMutex, which could change the last error.
        std::string text = DfxLastErrorText();
        ReleaseMutex(FLock);
        throw std::runtime_error(DfxFormat("LogDfx CreateFile, Error: %s", text));
    }
    ReleaseLock();
    FOpened = true;
}

void TDfxLog::WaitForLock() {
    // Waits at most FLockWaitMs; a timeout raises an error.
    if (WaitForSingleObject(FLock, FLockWaitMs) == WAIT_TIMEOUT) {
        RaiseLogError("LogDfx WaitForSingleObject, Error: %s");
    }
}

void TDfxLog::ReleaseLock() {
    if (!ReleaseMutex(FLock)) {
        RaiseLogError("LogDfx ReleaseMutex, Error: %s");
    }
}

void TDfxLog::CloseLocked() {
    if (FOpened) {
        CloseHandle(FFile);
        FFile = INVALID_HANDLE_VALUE;
        FOpened = false;
    }
}

void TDfxLog::WriteBuffer(const void* bytes, std::size_t length) {
    std::lock_guard guard(FGuard);
    // Logging is a side matter: the caller's last error is the same afterwards.
    DWORD saved = GetLastError();
    OpenLocked();
    WaitForLock();
    LONG high = 0;
    // INVALID_SET_FILE_POINTER can also be the low half of a valid large position, so only a
    // nonzero last error marks a failure; zeroing the last error first makes that test hold.
    SetLastError(0);
    if (SetFilePointer(FFile, 0, &high, FILE_END) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR) {
        std::string text = DfxLastErrorText();
        ReleaseMutex(FLock);
        throw std::runtime_error(DfxFormat("LogDfx SetFilePointer, Error: %s", text));
    }
    DWORD written = 0;
    // The seek and the write both happen under the named mutex, so a line from another copy of the
    // program cannot land between them.
    if (!WriteFile(FFile, bytes, static_cast<DWORD>(length), &written, nullptr)) {
        std::string text = DfxLastErrorText();
        ReleaseMutex(FLock);
        throw std::runtime_error(DfxFormat("LogDfx WriteFile, Error: %s", text));
    }
    ReleaseLock();
    SetLastError(saved);
}

void TDfxLog::WriteString(const std::string& text) {
    WriteBuffer(text.data(), text.size());
}

void TDfxLog::WriteLine(const std::string& text) {
    WriteString(text + "\r\n");
}
