// The program's private window messages, numbered from the first user message
// (1024) as on Windows. Between threads they travel as posted Qt events whose
// type is the message's number above QEvent::User.
#pragma once

#include <QEvent>

// The processed-machines window, from its worker: progress, status text, the
// worker's end, and the window's own note that it is on screen.
constexpr int WM_PROCESS_PROGRESS = 1024 + 2;
constexpr int WM_PROCESS_STATUS = 1024 + 4;
// Also the main window's: the action runner's Stop.
constexpr int WM_PROCESS_DONE = 1024 + 5;
constexpr int WM_PROCESS_SHOWN = 1024 + 6;

constexpr QEvent::Type DfxMessageEventType(int message) {
    return static_cast<QEvent::Type>(QEvent::User + message);
}
