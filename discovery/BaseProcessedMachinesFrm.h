// The base of windows that run a worker thread over machines and show its
// result rows in a grid while it works: a status bar whose record count turns
// into a Cancel button, a progress bar and a progress text, a File menu that
// saves the rows in four formats, prints them or previews the print, and the
// rules for closing the window while the worker runs. TBaseProcessThread is the
// base of those workers; they reach their window only by posted messages.
#pragma once

#include "controls/WindowMessagesDfx.h"
#include "engine/StopRequestDfx.h"

#include <QDialog>
#include <QThread>

#include <memory>
#include <mutex>
#include <string>

class QAction;
class QBoxLayout;
class QHBoxLayout;
class QMenu;
class QMenuBar;
class QPrinter;
class QProgressBar;
class QPushButton;
class QStatusBar;
class TCustomDrawStatusPane;
class TDfxDataSet;
class TDfxDBGrid;
class TThreadCancelStatusPane;
class TBaseProcessThread;

// Where a worker's messages go: its window while the window lives, nowhere once
// it has gone. Shared by the window and its workers.
class TProcessWindowLink final {
public:
    explicit TProcessWindowLink(QObject* window) : FWindow(window) {}
    // Posts the event to the window; dropped once the window has gone.
    void Post(std::unique_ptr<QEvent> event);
    // The window is going.
    void Forget();

private:
    std::mutex FMutex;
    QObject* FWindow;
};
using TProcessWindowHandle = std::shared_ptr<TProcessWindowLink>;

// A message from a worker to its window. The sender only tells workers apart;
// it may be gone by the time the message is read.
class TProcessMessage final : public QEvent {
public:
    TProcessMessage(int message, const TBaseProcessThread* sender, int param = 0,
                    std::string text = {})
        : TProcessMessage(DfxMessageEventType(message), sender, param, std::move(text)) {}
    TProcessMessage(QEvent::Type type, const TBaseProcessThread* sender, int param = 0,
                    std::string text = {})
        : QEvent(type), Sender(sender), Param(param), Text(std::move(text)) {}
    // The worker has ended: its window's ThreadTerminated runs.
    static const QEvent::Type ThreadTerminatedType;
    const TBaseProcessThread* const Sender;
    const int Param;        // WM_PROCESS_PROGRESS: the percent in its low 16 bits
    const std::string Text; // WM_PROCESS_STATUS: the text, owned by the message
};

class TBaseProcessThread : public QThread {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TBaseProcessThread)

public:
    explicit TBaseProcessThread(TProcessWindowHandle notifyWindow);
    // Waits for the thread to end.
    ~TBaseProcessThread() override;

    // A request the work sees between machines; the thread is never ended from outside.
    void RequestStop() { FStop.Request(); }
    bool StopRequested() const { return FStop.Requested(); }
    const TDfxStopRequest& StopRequest() const { return FStop; }

    // Worker objects not yet freed, of every window.
    static int Alive();

protected:
    // The work, on the thread. It must end with ProcessDone, also when it failed.
    virtual void Execute() = 0;
    void PostProgress(int percent);
    void PostStatus(const std::string& text);
    // The last step of every worker: WM_PROCESS_DONE to the window, 200 ms on.
    void ProcessDone();

    const TProcessWindowHandle NotifyWindow;

private:
    // Execute (and its last step, should it have failed before), then the
    // window's ThreadTerminated runs on the window's thread.
    void run() final;

    TDfxStopRequest FStop;
    bool FDoneSent = false;
};

class TBaseProcessedMachinesForm : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TBaseProcessedMachinesForm)

public:
    explicit TBaseProcessedMachinesForm(QWidget* owner);
    // A worker still running is asked to stop and left to free itself when it
    // ends; it reaches nothing of the window any more.
    ~TBaseProcessedMachinesForm() override;

    // The window's handle for its workers.
    const TProcessWindowHandle& Handle() const { return FHandle; }
    TBaseProcessThread* Worker() const { return ProcessThread.get(); }

    TDfxDBGrid* dxDBGrid1;
    QStatusBar* StatusBar1;
    TThreadCancelStatusPane* StatusCancelPane;
    QProgressBar* RzProgressBar;
    TCustomDrawStatusPane* StatusPane;
    QPushButton* btClose;
    QMenuBar* MainMenu;
    QMenu* mnuFile;
    QAction* mniSaveAs;
    QAction* mniPrint;
    QAction* mniPrintPreview;
    QAction* mniClose;

protected:
    // The worker's termination handler, on the window's thread.
    virtual void ThreadTerminated(const TBaseProcessThread* sender);
    // Runs once the window is on screen; each descendant supplies it.
    virtual void AfterShown() = 0;
    // True keeps the window open.
    virtual bool QueryStopProcess();
    virtual void SetBusy(bool busy);
    virtual void StopProcess();

    // The table the grid shows (the data link), supplied by the descendant. A
    // descendant whose table is its own member sets none in its destructor,
    // before the table goes.
    void SetDataSource(TDfxDataSet* table);
    // Above the grid: where a descendant puts its own controls.
    QBoxLayout* ClientArea() const { return FClientArea; }
    // The row of buttons at the bottom right, btClose last.
    QHBoxLayout* ButtonRow() const { return FButtonRow; }

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape and Cancel close as the close box does, asking first while busy.
    void reject() override;

    // The running worker, or none; freed when its WM_PROCESS_DONE arrives.
    std::unique_ptr<TBaseProcessThread> ProcessThread;

private:
    void mniSaveAsClick();
    void mniPrintClick();
    void mniPrintPreviewClick();
    void StatusCancelPaneButtonClick();
    void PostToSelf(int message, int param = 0);

    TProcessWindowHandle FHandle;
    QBoxLayout* FClientArea;
    QHBoxLayout* FButtonRow;
    std::unique_ptr<QPrinter> FPrinter; // landscape pages, kept between prints
    // The save dialog keeps its last file type and extension.
    int FSaveFilterIndex = 1;
    bool FBusyCursor = false;
};
