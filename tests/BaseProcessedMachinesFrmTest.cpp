/*
 * Tests TBaseProcessedMachinesForm through TTestForm, which fills a one-column dataset with PC1
 * and PC2, and TBusyThread, a worker that posts a status every 5 until released or asked to stop.
 * Start marks the form busy and hands the worker the form's handle; the worker's end reaches
 * ThreadTerminated, which the tests count. The tests cover the opening layout, the busy state with
 * its disabled menus, wait cursor and cancel pane, the close prompt, a worker outliving its
 * window, progress messages, printing and Save As in each file type. TearDown requires every
 * process thread to have ended and the override cursor to be gone.
 */
#include "discovery/BaseProcessedMachinesFrm.h"

#include "controls/CustomStatusPanelDfx.h"
#include "controls/DBGridDfx.h"
#include "controls/DialogsDFX.h"
#include "controls/FileDialogDfx.h"
#include "support/DataSetDfx.h"
#include "support/ModalDriver.h"
#include "support/QtWait.h"
#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>

using testsupport::WaitFor;
using testsupport::WhenModal;

namespace {

// Reports a status every few milliseconds until released or asked to stop.
class TBusyThread final : public TBaseProcessThread {
public:
    // The thread starts inside its constructor, so it runs as soon as the form creates it.
    explicit TBusyThread(TProcessWindowHandle window) : TBaseProcessThread(std::move(window)) {
        start();
    }
    // Asks the loop to stop and waits, so the object never goes away under a running thread.
    ~TBusyThread() override {
        RequestStop();
        wait();
    }
    std::atomic<bool> Released{false};

protected:
    // Posts a status every 5 until stopped or released; ProcessDone runs either way, and the tests
    // expect it to reach the form's ThreadTerminated exactly once.
    void Execute() override {
        while (!StopRequested() && !Released) {
            PostStatus("Processing: <RED>\\\\PC1</RED>");
            msleep(5);
        }
        ProcessDone();
    }
};

class TTestForm final : public TBaseProcessedMachinesForm {
public:
    // Two rows are appended in order PC1, PC2; each Post commits a row before the next Append.
    TTestForm() : TBaseProcessedMachinesForm(nullptr) {
        table.AddField({"MachineName", "Machine", 20, TFieldKind::String, 60});
        table.Open();
        SetDataSource(&table);
        dxDBGrid1->AddColumn("MachineName", "Machine", 195);
        for (const char* name : {"PC1", "PC2"}) {
            table.Append();
            table.SetValue(0, std::string(name));
            table.Post();
        }
    }

    // The cancel button and busy state are set before the worker is created, since its constructor
    // already starts it posting.
    TBusyThread* Start() {
        StatusCancelPane->SetShowButton(true);
        SetBusy(true);
        ProcessThread = std::make_unique<TBusyThread>(Handle());
        return static_cast<TBusyThread*>(ProcessThread.get());
    }
    // A disabled Save As is what these tests take as busy.
    bool Busy() const { return !mniSaveAs->isEnabled(); }

    TDfxDataSet table;
    int Shown = 0;
    int Terminated = 0;

protected:
    void AfterShown() override { ++Shown; }
    // Counts the end, then calls the base so its own cleanup, releasing the worker and leaving the
    // busy state, still runs.
    void ThreadTerminated(const TBaseProcessThread* sender) override {
        ++Terminated;
        TBaseProcessedMachinesForm::ThreadTerminated(sender);
    }
};

class ProcessedMachines : public ::testing::Test {
protected:
    void SetUp() override {
        TDfxMessageSeam::Forget();
        TDfxFileDialogSeam::Forget();
    }
    // Runs after each test, including the one whose worker outlives its form; WaitFor gives such a
    // worker time to end on its own.
    void TearDown() override {
        EXPECT_TRUE(WaitFor([] { return TBaseProcessThread::Alive() == 0; }));
        EXPECT_EQ(nullptr, QApplication::overrideCursor()) << "the hourglass went";
    }
};

} // namespace

TEST_F(ProcessedMachines, TheWindowAsItOpens) {
    TTestForm form;
    EXPECT_EQ("&Close", form.btClose->text());
    EXPECT_EQ("0 Records", form.StatusCancelPane->Caption());
    EXPECT_FALSE(form.StatusCancelPane->ShowButton());
    EXPECT_EQ(0, form.RzProgressBar->value());
    EXPECT_FALSE(form.RzProgressBar->isTextVisible());
    QStringList items;
    for (QAction* action : form.mnuFile->actions()) {
        items << (action->isSeparator() ? "-" : action->text());
    }
    EXPECT_EQ((QStringList{"Save &As...", "-", "&Print...", "P&rint Preview", "-", "&Close"}),
              items);
    EXPECT_EQ("&File", form.mnuFile->title());
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.Shown == 1; })) << "AfterShown once it is on screen";
}

// A click on the cancel pane must clear the status at once, stop the worker, keep the window open,
// restore the record caption and leave the busy state.
TEST_F(ProcessedMachines, WhileBusySaveAndPrintWaitAndTheCancelPaneStopsWithoutClosing) {
    TTestForm form;
    form.show();
    form.Start();
    EXPECT_TRUE(form.Busy());
    EXPECT_FALSE(form.mniPrint->isEnabled());
    EXPECT_FALSE(form.mniPrintPreview->isEnabled());
    ASSERT_NE(nullptr, QApplication::overrideCursor());
    EXPECT_EQ(Qt::WaitCursor, QApplication::overrideCursor()->shape());
    ASSERT_TRUE(WaitFor([&] { return !form.StatusPane->Caption().isEmpty(); }));
    EXPECT_EQ("Cancel", form.StatusCancelPane->Caption());

    QTest::mouseClick(form.StatusCancelPane, Qt::LeftButton);
    EXPECT_EQ("", form.StatusPane->Caption()) << "at once";
    EXPECT_TRUE(form.isVisible());
    ASSERT_TRUE(WaitFor([&] { return form.Terminated == 1; }));
    EXPECT_EQ("0 Records", form.StatusCancelPane->Caption());
    EXPECT_FALSE(form.Busy());
    // The worker kept posting until it saw the stop; none of those statuses may show after the
    // cancel.
    EXPECT_EQ("", form.StatusPane->Caption()) << "no late status fills it again";
    ASSERT_TRUE(WaitFor([&] { return form.Worker() == nullptr; }));
    EXPECT_TRUE(form.isVisible());
}

// No keeps both the window and the worker; Yes stops the worker, handles its end and only then
// lets the window close.
TEST_F(ProcessedMachines, ClosingWhileBusyAsksNoKeepsItRunningYesStopsWaitsAndCloses) {
    TTestForm form;
    form.show();
    TBusyThread* worker = form.Start();
    TDfxMessageSeam::SetNextAnswer(mrNo);
    EXPECT_FALSE(form.close());
    EXPECT_EQ("Stop process?", TDfxMessageSeam::LastMessage());
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(worker->isFinished());
    EXPECT_EQ(worker, form.Worker());

    TDfxMessageSeam::SetNextAnswer(mrNo);
    QTest::keyClick(&form, Qt::Key_Escape); // Escape asks as the close box does
    EXPECT_TRUE(form.isVisible());

    TDfxMessageSeam::SetNextAnswer(mrYes);
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(1, form.Terminated) << "its end handled before the window closed";
    EXPECT_EQ(nullptr, form.Worker());
    EXPECT_FALSE(form.Busy());

    // Idle: closing asks nothing.
    TDfxMessageSeam::Forget();
    form.show();
    EXPECT_TRUE(form.close());
    EXPECT_EQ("", TDfxMessageSeam::LastMessage());
}

// Destroying the form while the worker runs leaves one live thread that must end on its own once
// it finds no window to post to.
TEST_F(ProcessedMachines, AWorkerWhoseEndComesAfterTheWindowIsGoneIsReleasedAlone) {
    auto form = std::make_unique<TTestForm>();
    form->show();
    form->Start();
    ASSERT_TRUE(WaitFor([&] { return !form->StatusPane->Caption().isEmpty(); }));
    form.reset(); // the worker is still at its work, and will post to nobody
    EXPECT_EQ(1, TBaseProcessThread::Alive());
    // TearDown waits for it to free itself.
}

// A nonzero percent sets the bar and shows its text; zero hides the text.
TEST_F(ProcessedMachines, ProgressShowsItsPercentOnlyWhenNotZero) {
    TTestForm form;
    TProcessMessage forty(WM_PROCESS_PROGRESS, nullptr, 0x10000 | 40); // the high bits are not read
    QApplication::sendEvent(&form, &forty);
    EXPECT_EQ(40, form.RzProgressBar->value());
    EXPECT_TRUE(form.RzProgressBar->isTextVisible());
    TProcessMessage zero(WM_PROCESS_PROGRESS, nullptr, 0);
    QApplication::sendEvent(&form, &zero);
    EXPECT_FALSE(form.RzProgressBar->isTextVisible());
}

// The print dialog is rejected unanswered; the preview lays the two rows on one landscape page.
TEST_F(ProcessedMachines, PrintAsksThePrintDialogAndThePreviewShowsThePages) {
    TTestForm form;
    form.show();
    auto print = WhenModal<QPrintDialog>([](QPrintDialog* d) { d->reject(); });
    form.mniPrint->trigger();
    EXPECT_TRUE(print->Ran());
    int pages = 0;
    auto preview = WhenModal<QPrintPreviewDialog>([&pages](QPrintPreviewDialog* d) {
        pages = d->findChild<QPrintPreviewWidget*>()->pageCount();
        EXPECT_EQ(QPageLayout::Landscape, d->printer()->pageLayout().orientation());
        d->reject();
    });
    form.mniPrintPreview->trigger();
    EXPECT_TRUE(preview->Ran());
    EXPECT_EQ(1, pages);
}

TEST_F(ProcessedMachines, SaveAsWritesTheChosenTypeWithItsExtensionInTheGridsOrder) {
    testsupport::TempDir dir;
    TTestForm form;
    form.show();
    // SortBy(0, true) puts PC2 before PC1, and the text case checks that the file follows the
    // grid's order, not the table's.
    form.dxDBGrid1->SortBy(0, true);
    struct Case {
        const char* typed;
        int type;
        const char* written;
        const char* begins;
    };
    // Type 1 writes .txt, 2 .html, 3 .xml, 4 .xls, and 0 repeats the type of the previous save;
    // the chosen type sets the extension whatever name was typed.
    const Case cases[] = {
        {"rows.txt", 2, "rows.html", "<!DOCTYPE html>"}, // the type decides, not the name
        {"rows", 0, "rows.html", "<!DOCTYPE html>"},     // the type of the last save
        {"rows.html", 3, "rows.xml", "<?xml"},
        {"rows.data", 4, "rows.xls", "\xD0\xCF\x11\xE0"}, // a compound file
        {"rows", 1, "rows.txt", "\xEF\xBB\xBF\"Machine\"\r\n\"PC2\"\r\n\"PC1\"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        // Removing the target first means Exists proves this very save wrote it.
        std::filesystem::remove(dir / c.written);
        TDfxFileDialogSeam::SetNextFileName(dir / c.typed, c.type);
        form.mniSaveAs->trigger();
        EXPECT_EQ("Text Document|*.txt|HTML Document|*.html|XML Document|*.xml|Microsoft Excel "
                  "Worksheet|*.xls",
                  TDfxFileDialogSeam::LastOptions().Filter);
        EXPECT_TRUE(TDfxFileDialogSeam::LastOptions().OverwritePrompt);
        EXPECT_EQ("", TDfxMessageSeam::LastMessage());
        ASSERT_TRUE(testsupport::Exists(dir / c.written));
        EXPECT_TRUE(testsupport::ReadFile(dir / c.written).starts_with(c.begins));
    }
    EXPECT_FALSE(testsupport::Exists(dir / "rows.data"));

    // A folder that is not there: its message, and no file.
    TDfxFileDialogSeam::SetNextFileName(dir / "missing/rows.txt", 1);
    TDfxMessageSeam::SetNextAnswer(mrOk);
    form.mniSaveAs->trigger();
    EXPECT_NE(std::string::npos, TDfxMessageSeam::LastMessage().find("rows.txt"));
    EXPECT_FALSE(testsupport::Exists(dir / "missing"));
    // Cancelled: nothing said. The dialog offered the type and extension of the last save.
    TDfxMessageSeam::Forget();
    TDfxFileDialogSeam::SetNextFileName("");
    form.mniSaveAs->trigger();
    EXPECT_EQ("", TDfxMessageSeam::LastMessage());
    EXPECT_EQ(1, TDfxFileDialogSeam::LastOptions().FilterIndex);
    EXPECT_EQ("txt", TDfxFileDialogSeam::LastOptions().DefaultExt);
}
