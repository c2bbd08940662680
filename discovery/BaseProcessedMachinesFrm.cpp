/*
 * Provides a dialog that shows a grid of processed machines while a background QThread worker
 * fills it. The worker posts TProcessMessage events through a shared TProcessWindowLink, which the
 * window clears on destruction so that later posts are dropped. event() dispatches those messages:
 * progress and status update the status bar, done releases the worker, and the terminated message
 * resets the busy state. Showing the window posts it a message that runs AfterShown once pending
 * events are handled. Closing asks before stopping a running worker. The File menu exports, prints
 * or previews the grid.
 */
#include "BaseProcessedMachinesFrm.h"

#include "controls/CustomStatusPanelDfx.h"
#include "controls/DBGridDfx.h"
#include "controls/DialogsDFX.h"
#include "controls/FileDialogDfx.h"
#include "controls/GridPrintDfx.h"
#include "controls/QtTextDfx.h"
#include "controls/WaitCursorDfx.h"
#include "support/ExceptionDfx.h"
#include "support/GridExportDfx.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <atomic>

namespace {

// Raised in each worker's constructor and lowered only after its destructor has waited for it to
// end; read through Alive().
std::atomic<int> gAliveWorkers{0};

// The save dialog's file types, and what each of them writes.
const char* const kSaveFilter = "Text Document|*.txt|HTML Document|*.html|XML "
                                "Document|*.xml|Microsoft Excel Worksheet|*.xls";
// The same order as the types in kSaveFilter. The dialog's filter index is 1-based, so index 2
// (HTML) picks kSaveFormats[1].
constexpr TExportFormat kSaveFormats[] = {TExportFormat::Text, TExportFormat::Html,
                                          TExportFormat::Xml, TExportFormat::Excel};

} // namespace

// An event type Qt reserves at run time, kept apart from the QEvent::User-plus-message types.
const QEvent::Type TProcessMessage::ThreadTerminatedType =
    static_cast<QEvent::Type>(QEvent::registerEventType());

// ---- the link ----------------------------------------------------------------------

void TProcessWindowLink::Post(std::unique_ptr<QEvent> event) {
    // Post and Forget share the mutex, so once Forget returns no event can reach the window. When
    // the window is gone, the unique_ptr frees the event.
    std::lock_guard lock(FMutex);
    if (FWindow != nullptr) {
        QCoreApplication::postEvent(FWindow, event.release());
    }
}

void TProcessWindowLink::Forget() {
    std::lock_guard lock(FMutex);
    FWindow = nullptr;
}

// ---- the worker --------------------------------------------------------------------

TBaseProcessThread::TBaseProcessThread(TProcessWindowHandle notifyWindow)
    : NotifyWindow(std::move(notifyWindow)) {
    ++gAliveWorkers;
}

TBaseProcessThread::~TBaseProcessThread() {
    // Destroying a worker stops it and blocks until run() has returned.
    RequestStop();
    wait();
    --gAliveWorkers;
}

int TBaseProcessThread::Alive() {
    return gAliveWorkers.load();
}

void TBaseProcessThread::PostProgress(int percent) {
    NotifyWindow->Post(std::make_unique<TProcessMessage>(WM_PROCESS_PROGRESS, this, percent));
}

void TBaseProcessThread::PostStatus(const std::string& text) {
    NotifyWindow->Post(std::make_unique<TProcessMessage>(WM_PROCESS_STATUS, this, 0, text));
}

void TBaseProcessThread::ProcessDone() {
    // WM_PROCESS_DONE is posted at most once, even when Execute has already called ProcessDone
    // before run() calls it again.
    if (FDoneSent) {
        return;
    }
    FDoneSent = true;
    // (The platform's threads are told here not to free themselves; a QThread never does.)
    msleep(200);
    NotifyWindow->Post(std::make_unique<TProcessMessage>(WM_PROCESS_DONE, this));
}

void TBaseProcessThread::run() {
    // Exceptions are caught here so that none leaves run(), and the done and terminated messages
    // are posted even after a failure.
    try {
        Execute();
    } catch (const EErrorMessageException&) {
        // Written to the log when it was raised.
    } catch (const std::exception& e) {
        DfxLogError(e.what());
    }
    ProcessDone();
    // Posted after the done message, so the window may already have destroyed the worker when this
    // arrives; the pointer is only passed on, never read.
    NotifyWindow->Post(
        std::make_unique<TProcessMessage>(TProcessMessage::ThreadTerminatedType, this));
}

// ---- the window --------------------------------------------------------------------

TBaseProcessedMachinesForm::TBaseProcessedMachinesForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      FHandle(std::make_shared<TProcessWindowLink>(this)),
      FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName("BaseProcessedMachinesForm");
    setSizeGripEnabled(false); // the status bar has its own
    // Landscape is the default for printing the grid; the printer object keeps the user's print
    // settings between prints.
    FPrinter->setPageOrientation(QPageLayout::Landscape);

    MainMenu = new QMenuBar(this);
    mnuFile = MainMenu->addMenu("&File");
    mniSaveAs = mnuFile->addAction("Save &As...");
    mnuFile->addSeparator();
    mniPrint = mnuFile->addAction("&Print...");
    mniPrintPreview = mnuFile->addAction("P&rint Preview");
    mnuFile->addSeparator();
    mniClose = mnuFile->addAction("&Close");
    mniSaveAs->setObjectName("mniSaveAs");
    mniPrint->setObjectName("mniPrint");
    mniPrintPreview->setObjectName("mniPrintPreview");
    mniClose->setObjectName("mniClose");

    dxDBGrid1 = new TDfxDBGrid(this);
    dxDBGrid1->setObjectName("dxDBGrid1");
    btClose = new QPushButton("&Close", this);
    btClose->setObjectName("btClose");
    btClose->setAutoDefault(false);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusCancelPane = new TThreadCancelStatusPane(StatusBar1);
    StatusCancelPane->setObjectName("StatusCancelPane");
    // "0 Records" is the pane's starting caption, and red is the colour it blinks in.
    StatusCancelPane->SetCaption("0 Records");
    StatusCancelPane->SetBlinkColor(Qt::red);
    StatusCancelPane->setMinimumWidth(100);
    RzProgressBar = new QProgressBar(StatusBar1);
    RzProgressBar->setObjectName("RzProgressBar");
    RzProgressBar->setRange(0, 100);
    RzProgressBar->setValue(0);
    RzProgressBar->setTextVisible(false);
    RzProgressBar->setFixedWidth(120);
    StatusPane = new TCustomDrawStatusPane(StatusBar1);
    StatusPane->setObjectName("StatusPane");
    StatusBar1->addWidget(StatusCancelPane);
    StatusBar1->addWidget(RzProgressBar);
    StatusBar1->addWidget(StatusPane, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu);
    auto* body = new QVBoxLayout();
    body->setContentsMargins(8, 8, 8, 8);
    body->setSpacing(8);
    // Left empty here, with the grid placed below whatever is added to it. The button row's
    // stretch keeps Close and any added buttons at the right.
    FClientArea = new QVBoxLayout();
    FClientArea->setContentsMargins(0, 0, 0, 0);
    body->addLayout(FClientArea);
    body->addWidget(dxDBGrid1, 1);
    FButtonRow = new QHBoxLayout();
    FButtonRow->addStretch(1);
    FButtonRow->addWidget(btClose);
    body->addLayout(FButtonRow);
    layout->addLayout(body, 1);
    layout->addWidget(StatusBar1);

    connect(mniSaveAs, &QAction::triggered, this, &TBaseProcessedMachinesForm::mniSaveAsClick);
    connect(mniPrint, &QAction::triggered, this, &TBaseProcessedMachinesForm::mniPrintClick);
    connect(mniPrintPreview, &QAction::triggered, this,
            &TBaseProcessedMachinesForm::mniPrintPreviewClick);
    // The menu entry and the button both go through close(), so closeEvent's stop question
    // applies.
    connect(mniClose, &QAction::triggered, this, &QWidget::close);
    connect(btClose, &QPushButton::clicked, this, &QWidget::close);
    StatusCancelPane->OnButtonClick = [this](TThreadCancelStatusPane*) {
        StatusCancelPaneButtonClick();
    };
}

TBaseProcessedMachinesForm::~TBaseProcessedMachinesForm() {
    // Done first, so that anything the worker posts from now on is dropped instead of reaching a
    // destroyed window.
    FHandle->Forget();
    if (ProcessThread != nullptr && !ProcessThread->isFinished()) {
        // It frees itself once it ends, on this thread, touching nothing of the window.
        TBaseProcessThread* worker = ProcessThread.release();
        worker->RequestStop();
        // Detached from the window, so that destroying the window's children does not delete a
        // thread that is still running.
        worker->setParent(nullptr);
        connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        // Catches a worker that ended between the first check and the connect, whose finished
        // signal has already been sent.
        if (worker->isFinished()) {
            worker->deleteLater(); // ended meanwhile; a second request is harmless
        }
    }
    // Override cursors stack, so the one SetBusy set is restored if the window dies while busy.
    if (FBusyCursor) {
        QApplication::restoreOverrideCursor();
    }
}

void TBaseProcessedMachinesForm::SetDataSource(TDfxDataSet* table) {
    dxDBGrid1->SetDataSet(table);
}

void TBaseProcessedMachinesForm::PostToSelf(int message, int param) {
    // No sender is given, so a self-posted message never matches ProcessThread in the done
    // handler.
    QCoreApplication::postEvent(this, new TProcessMessage(message, nullptr, param));
}

bool TBaseProcessedMachinesForm::event(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == DfxMessageEventType(WM_PROCESS_PROGRESS)) {
        // Only the low 16 bits count, capped at 100: a Param of 0x10032 shows 50. The bar's text
        // is hidden at 0.
        const int percent = static_cast<TProcessMessage*>(event)->Param & 0xFFFF;
        RzProgressBar->setValue(std::min(percent, 100));
        RzProgressBar->setTextVisible(percent != 0);
        return true;
    }
    if (type == DfxMessageEventType(WM_PROCESS_STATUS)) {
        // A stopped worker's last texts would refill the pane the Cancel emptied.
        if (ProcessThread == nullptr || !ProcessThread->StopRequested()) {
            StatusPane->SetCaption(ToQt(static_cast<TProcessMessage*>(event)->Text));
        }
        return true;
    }
    if (type == DfxMessageEventType(WM_PROCESS_DONE)) {
        // Only the current worker's done message releases it, so a message from an earlier worker
        // never destroys a newer one.
        if (ProcessThread != nullptr &&
            ProcessThread.get() == static_cast<TProcessMessage*>(event)->Sender) {
            ProcessThread.reset(); // waits for it to end
        }
        return true;
    }
    if (type == DfxMessageEventType(WM_PROCESS_SHOWN)) {
        AfterShown();
        return true;
    }
    if (type == TProcessMessage::ThreadTerminatedType) {
        ThreadTerminated(static_cast<TProcessMessage*>(event)->Sender);
        return true;
    }
    return QDialog::event(event);
}

void TBaseProcessedMachinesForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Handled after what is pending, once the window is on screen.
    PostToSelf(WM_PROCESS_SHOWN);
}

void TBaseProcessedMachinesForm::SetBusy(bool busy) {
    // The cursor changes only when the busy state flips, keeping one restore for each set. The
    // menu entries are updated on every call.
    if (busy != FBusyCursor) {
        if (busy) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
        FBusyCursor = busy;
    }
    mniSaveAs->setEnabled(!busy);
    mniPrint->setEnabled(!busy);
    mniPrintPreview->setEnabled(!busy);
}

void TBaseProcessedMachinesForm::StopProcess() {
    if (ProcessThread != nullptr) {
        ProcessThread->RequestStop();
    }
}

void TBaseProcessedMachinesForm::StatusCancelPaneButtonClick() {
    StopProcess();
    // event() then ignores the stopped worker's later status texts, so the pane stays empty.
    StatusPane->SetCaption(QString());
}

void TBaseProcessedMachinesForm::ThreadTerminated(const TBaseProcessThread*) {
    SetBusy(false);
    // Goes through the queue as a progress of 0, which empties the bar and hides its text.
    PostToSelf(WM_PROCESS_PROGRESS, 0);
    dxDBGrid1->ClearSelection();
    StatusCancelPane->SetShowButton(false);
    StatusPane->SetCaption(QString());
}

// Returns true only when the user declines to stop a running worker, which cancels the close. With
// no worker, or once the worker is stopped, it returns false.
bool TBaseProcessedMachinesForm::QueryStopProcess() {
    if (ProcessThread == nullptr) {
        return false;
    }
    if (!DfxConfirmYesNo("Stop process?", "", 0, nullptr, 0)) {
        return true;
    }
    // Checked again because the question's event loop can handle WM_PROCESS_DONE and release the
    // worker meanwhile.
    if (ProcessThread != nullptr) {
        TDfxWaitCursor wait;
        ProcessThread->RequestStop();
        ProcessThread->wait();
        // What the worker asked of this thread meanwhile (its last rows, its end
        // and ThreadTerminated) is carried out now.
        QCoreApplication::sendPostedEvents(this, 0);
    }
    return false;
}

void TBaseProcessedMachinesForm::closeEvent(QCloseEvent* event) {
    if (QueryStopProcess()) {
        event->ignore();
        return;
    }
    event->accept();
    // Ends the dialog's exec with the Rejected result.
    QDialog::done(QDialog::Rejected);
}

void TBaseProcessedMachinesForm::reject() {
    // Escape is routed through close(), so it asks before stopping a running worker.
    close();
}

void TBaseProcessedMachinesForm::mniSaveAsClick() {
    TDfxFileDialogOptions options;
    options.Kind = TDfxFileDialogKind::Save;
    options.Filter = kSaveFilter;
    // FSaveFilterIndex is written back by the dialog, so the next Save As starts at the type
    // chosen last.
    options.FilterIndex = FSaveFilterIndex;
    options.DefaultExt = DfxFilterTypeExtension(kSaveFilter, FSaveFilterIndex);
    options.OverwritePrompt = true;
    options.ExtensionFromType = true; // the type chosen decides, whatever the name typed
    std::string fileName;
    if (!DfxPromptForFileName(this, options, fileName, &FSaveFilterIndex)) {
        return;
    }
    std::string error;
    try {
        TDfxWaitCursor wait;
        const TExportTable table{dxDBGrid1->VisibleCaptions(), dxDBGrid1->RowTexts()};
        // The dialog's 1-based index picks the format. Success returns at once; a false result
        // leaves its reason in `error`.
        if (DfxExportTable(table, kSaveFormats[FSaveFilterIndex - 1], fileName, error)) {
            return;
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    // Reached both when the export reports failure and when it throws.
    DfxShowMessage(TMsgDlgType::mtError, error);
}

void TBaseProcessedMachinesForm::mniPrintClick() {
    QPrintDialog dialog(FPrinter.get(), this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    try {
        TDfxWaitCursor wait;
        DfxPrintGrid(*dxDBGrid1, *FPrinter, windowTitle());
    } catch (const std::exception& e) {
        DfxShowMessage(TMsgDlgType::mtError, e.what());
    }
}

void TBaseProcessedMachinesForm::mniPrintPreviewClick() {
    std::unique_ptr<QPrintPreviewDialog> preview =
        DfxCreateGridPreview(*dxDBGrid1, *FPrinter, windowTitle(), this);
    preview->exec();
}
