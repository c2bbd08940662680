// The main window: what it shows, the action chooser, the command states during
// a run, hints, keyword help, always on top, and closing.
#include "app/HelpDfx.h"
#include "app/HelpViewerFrm.h"
#include "app/MachineSettings.h"
#include "app/QueueCommands.h"
#include "controls/CustomStatusPanelDfx.h"
#include "controls/EditFieldsDfx.h"
#include "controls/ListView.h"
#include "discovery/MachineAddMachinesFrm.h"
#include "discovery/MachineAddMachinesViaIPRangeFrm.h"
#include "discovery/TreeViewDfx.h"
#include "engine/RegIniFileDfx.h"
#include "support/MainWindowFixture.h"
#include "support/ModalDriver.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

using testsupport::WaitFor;

namespace {

// The account SID that SlowMachine gives the logged-on user on a machine.
const std::string kJoe = "S-1-5-21-1844237615-1256008271-3217446829-1107";
// The favorites folder that SlowMachine fills with files.
const std::string kFavorites = "C:\\Documents and Settings\\joe\\Favorites";

// Adds lookup of actions by object name, and a slow lab machine, to the main-window fixture.
class MainWindow : public testsupport::MainWindowTest {
protected:
    // A missing action is recorded as a test failure and then returned as null, so callers that go
    // on must check the result themselves, as the caption loop in ShowsItsPartsWithTheirTexts
    // does.
    QAction* Action(const char* name) const {
        auto* action = window->findChild<QAction*>(name);
        EXPECT_NE(nullptr, action) << name;
        return action;
    }
    // A Backup run of three slow machines, at work on the first.
    TFrmMain& StartASlowRun() {
        SlowMachine("SLOW");
        lab.Write();
        NotTheFirstStart();
        // The start-up question is answered No.
        TFrmMain& w = OpenAndStart({mrNo});
        // Backups go under the lab's scratch folder, so a run writes nowhere else.
        w.findChild<TFrmSettings*>()->DefaultDirectoryEdit->SetText(lab.Scratch() + "/Backups");
        for (int i = 0; i < 3; ++i) {
            // The same machine is queued three times, so the run lasts long enough for the tests
            // to act while it is still going.
            w.MachineQueue()->AddItem(TListItem{"SLOW", false, 2, 0, -1, -1, {{"", -1}}, 0});
        }
        w.tbStartChange->click();
        // Returns only once the first row reports "Processing...", which means the worker has
        // really begun.
        EXPECT_TRUE(WaitFor(
            [&] { return w.MachineQueue()->Item(0).SubItems.at(0).Text == "Processing..."; }));
        return w;
    }
    // A machine slow enough that a run is still going while the test looks.
    void SlowMachine(const std::string& name) {
        // The delay on each file access, together with the twenty favorites below, is what keeps a
        // run going while the test looks.
        lab.Machine(name).User("NORTHWIND\\joe", kJoe).LoggedOn("NORTHWIND\\joe").FileDelay(40);
        // Twenty favorites, named Site0.url to Site19.url.
        for (int i = 0; i < 20; ++i) {
            lab.Machine(name).File(kFavorites + "\\Site" + std::to_string(i) + ".url", "x");
        }
    }
};

} // namespace

TEST_F(MainWindow, ShowsItsPartsWithTheirTexts) {
    lab.Write();
    NotTheFirstStart();
    TFrmMain& w = Open();
    EXPECT_EQ("Tarvel Quillmark 1.0 (NT/W2K/XP)", w.windowTitle());
    // The minimum size equals the opening size, so the window opens at its smallest allowed size.
    EXPECT_EQ(QSize(820, 566), w.minimumSize());
    EXPECT_EQ(QSize(820, 566), w.size());
    struct Button {
        const char* name;
        const char* caption;
        const char* hint;
    };
    const Button buttons[] = {
        {"tbOpenEnum", "&Open Enum", "Open enum file"},
        {"tbSaveEnum", "Save Enum &As", "Save enum file"},
        {"tbEnumerate", "&Enumerate LAN", "Enumerate your LAN for computers"},
        {"tbAddMachines", "&Add Machine(s)", "Add machines manually or via IP-Range"},
        {"tbStartChange", "&Start Process", "Start execute selected machine(s)"},
        {"tbStopChange", "Sto&p Process", "Stop execute selected machine(s)"},
        {"tbSettings", "&Settings", "Settings"},
        {"tbHelp", "&Help", "Help"},
    };
    for (const Button& b : buttons) {
        // Labels any failure inside this pass with the button's object name.
        SCOPED_TRACE(b.name);
        auto* button = w.findChild<QToolButton*>(b.name);
        // Stops the test here rather than dereferencing a missing button.
        ASSERT_NE(nullptr, button);
        EXPECT_EQ(b.caption, button->defaultAction()->text());
        EXPECT_EQ(b.hint, button->defaultAction()->statusTip());
        EXPECT_EQ(QSize(32, 32), button->iconSize());
        EXPECT_FALSE(button->icon().isNull());
    }
    // Only these two toolbar buttons carry a drop-down menu; the entry at index 1 is the second
    // one in that menu.
    ASSERT_NE(nullptr, w.tbEnumerate->menu());
    ASSERT_NE(nullptr, w.tbAddMachines->menu());
    EXPECT_EQ("&Enumerate LAN via &Domain Name", w.tbEnumerate->menu()->actions().at(1)->text());
    EXPECT_EQ("Add Machine(s) via IP-Range", w.tbAddMachines->menu()->actions().at(1)->text());

    QStringList menus;
    for (QAction* menu : w.menuBar()->actions()) {
        menus << menu->text();
    }
    // The order of the top-level menus is checked as well as their captions.
    EXPECT_EQ((QStringList{"&File", "&Action", "&Options", "&Help"}), menus);
    const std::pair<const char*, const char*> items[] = {
        {"mniOpenEnum", "Open Enum"},
        {"mniSaveEnumAs", "Save Enum &As"},
        {"mniExit", "&Exit"},
        {"mniEnumerateLAN", "&Enumerate LAN"},
        {"mniEnumerateLANViaDomainName", "&Enumerate LAN via &Domain Name"},
        {"mniAddMachines", "Add Machine(s)"},
        {"mniAddMachinesViaIPRange", "Add Machine(s) via IP-Range"},
        {"mniSettings", "&Settings"},
        {"mniAlwaysOnTop", "Always on &top"},
        {"mniHelp", "&Quillmark Help"},
        {"mniTroubleshooting", "Troubleshooting"},
        {"mniTipOfDay", "&Tip of the Day"},
        {"mniWebSite", "Tarvel Web Site"},
        {"mniAbout", "&About"},
        {"pmiOpenEnum", "&Open Enum"},
        {"pmiClearSelected", "Clear Selected"},
        {"pmiClearAll", "Clear All"},
        {"OpenConnection1", "Open Connection (Get Privileges With User Account)"},
        {"CloseConnection1", "Close Connection (Disconnect)"},
        {"AddManual1", "&Add Manual"},
        {"Verifyactivelogontakeseveralminutes1", "Verify Active Logon On Selected Machines"},
        {"MachinesWithErrors1", "Machines With Errors"},
        {"MachinesWithNoErrors1", "Machines With No Errors"},
        {"SaveMachinesListForLaterUse1", "Save Machines List For Later Use"},
        {"LoadMachinesList1", "Load Machines List"},
        {"ClearSelected1", "&Clear Selected"},
        {"ClearAll2", "Clear &All"},
    };
    for (const auto& [name, caption] : items) {
        // Action already reports a missing name, so the check is skipped instead of dereferencing
        // null.
        if (QAction* action = Action(name)) {
            EXPECT_EQ(caption, action->text()) << name;
        }
    }

    QStringList combo;
    for (int i = 0; i < w.cbActions->count(); ++i) {
        combo << w.cbActions->itemText(i);
    }
    EXPECT_EQ((QStringList{"Backup Favorites From Remote Machine(s)",
                           "Restore Favorites To Remote Machine(s)",
                           "Copy Favorites To Remote Machine(s)",
                           "Delete All Files In Favorite Folder On Remote Machine(s)"}),
              combo);
    // The first action, Backup, is chosen at start, and the notebook page matches it.
    EXPECT_EQ(0, w.cbActions->currentIndex());
    EXPECT_EQ("BackupFavorites", w.Notebook1->currentWidget()->objectName());
    EXPECT_EQ("This action will clear all files/folders from currently logged on user\n"
              "favorites folder on all available machines in the Machnes Queue.",
              w.findChild<QLabel*>("ClearFavoritesText")->text());
    EXPECT_EQ("Machine", w.MachineQueue()->Column(0).Caption);
    EXPECT_EQ(1000, w.MachineQueue()->Column(1).Width);
    EXPECT_FALSE(w.StatusProgressBar->isTextVisible());
    // A header counts as shown if any label in the window carries exactly its text.
    for (const char* header :
         {"Available Machines", "Machines Queue", "Available Actions", "Choose the Action:"}) {
        bool found = false;
        for (QLabel* label : w.findChildren<QLabel*>()) {
            found = found || label->text() == header;
        }
        EXPECT_TRUE(found) << header;
    }
}

TEST_F(MainWindow, TheAddCommandsOpenTheirDialogsFromTheTreesSelectedNode) {
    lab.Write();
    NotTheFirstStart();
    TFrmMain& w = OpenAndStart({mrNo});
    // The tree is built from a saved enumeration in which each tab means one level deeper, giving
    // network, then domain, then machine.
    ASSERT_EQ("", DfxLoadEnumText(w.TreeView, testsupport::CrLfLines({"Microsoft Windows Network",
                                                                      "\tOFFICE", "\t\tPC1"})));
    QTreeWidgetItem* office = nullptr;
    // Finds the node "OFFICE" at level 1, the domain level.
    ASSERT_TRUE(DfxFindNodeByText(w.TreeView, "OFFICE", 1, office));
    office->setSelected(true);
    for (const char* name :
         {"mniAddMachinesViaIPRange", "pmiAddMachinesViaIPRange", "tbmAddMachinesViaIPRange"}) {
        SCOPED_TRACE(name);
        std::string domain;
        // The handler runs once the dialog is modal: it reads the domain and then cancels, so
        // trigger() returns.
        auto driver = testsupport::WhenModal<TMachineAddMachinesViaIPRangeForm>(
            [&](TMachineAddMachinesViaIPRangeForm* dialog) {
                domain = dialog->cbDomain->currentText().toStdString();
                dialog->btClose->click(); // "&Cancel"
            });
        Action(name)->trigger();
        // Ran shows that the dialog really appeared, rather than the domain check passing only
        // because the handler never ran.
        EXPECT_TRUE(driver->Ran());
        EXPECT_EQ("OFFICE", domain);
    }
    for (const char* name : {"mniAddMachines", "pmiAddMachines", "tbmAddMachines"}) {
        SCOPED_TRACE(name);
        std::string domain;
        auto driver =
            testsupport::WhenModal<TMachineAddMachinesForm>([&](TMachineAddMachinesForm* dialog) {
                domain = dialog->cbDomain->currentText().toStdString();
                dialog->reject();
            });
        Action(name)->trigger();
        EXPECT_TRUE(driver->Ran());
        EXPECT_EQ("OFFICE", domain);
    }
}

TEST_F(MainWindow, TheDeleteActionWarnsEachTimeItIsChosen) {
    lab.Write();
    NotTheFirstStart();
    TFrmMain& w = OpenAndStart({mrNo});
    // The splitter's first pane holds the tree.
    EXPECT_EQ(257, w.findChild<QSplitter*>("Splitter")->sizes().at(0)) << "the tree's width";
    w.cbActions->setFocus();
    // Counts the messages so far, so that only the ones this test causes are counted.
    const int asked = static_cast<int>(TDfxMessageSeam::Messages().size());
    // The warning shown on choosing Delete is answered OK.
    TDfxMessageSeam::SetNextAnswer(mrOk);
    // End jumps straight to the last of the four actions, index 3.
    QTest::keyClick(w.cbActions, Qt::Key_End); // to the last action, as a person chooses
    EXPECT_EQ(3, w.cbActions->currentIndex());
    EXPECT_EQ("ClearFavorites", w.Notebook1->currentWidget()->objectName());
    EXPECT_EQ("Note:\nThis action will delete all favorites files from a remote machine.",
              TDfxMessageSeam::LastMessage());
    // Moving to Copy brings no warning, so no answer is set before it.
    QTest::keyClick(w.cbActions, Qt::Key_Up);
    EXPECT_EQ("CopyFavorites", w.Notebook1->currentWidget()->objectName());
    TDfxMessageSeam::SetNextAnswer(mrOk);
    QTest::keyClick(w.cbActions, Qt::Key_Down);
    // Delete was chosen twice, End then Down, with Copy in between, so exactly two warnings are
    // expected.
    EXPECT_EQ(asked + 2, static_cast<int>(TDfxMessageSeam::Messages().size()))
        << "once for each time it was chosen, never for another action";
}

TEST_F(MainWindow, DuringARunTheMenusEnumerateItemsAndTheQueuesEditsAreUnavailable) {
    SlowMachine("SLOW");
    // Makes the machine visible to enumeration, so that the enumerate click below has something to
    // add.
    lab.BrowseMachine("Microsoft Windows Network", "NORTHWIND", "SLOW");
    lab.Write();
    NotTheFirstStart();
    TFrmMain& w = OpenAndStart({mrNo});
    w.findChild<TFrmSettings*>()->DefaultDirectoryEdit->SetText(lab.Scratch() + "/Backups");
    w.MachineQueue()->AddItem(TListItem{"SLOW", false, 2, 0, -1, -1, {{"", -1}}, 0});
    // Before a run, enumeration from the menu is possible and Stop is not.
    EXPECT_TRUE(Action("mniEnumerateLAN")->isEnabled());
    EXPECT_FALSE(w.tbStopChange->isEnabled());

    w.tbStartChange->click();
    ASSERT_TRUE(w.IsRunning());
    // The menu states change after the run starts rather than within the click, so they are
    // polled.
    ASSERT_TRUE(WaitFor([&] { return !Action("mniEnumerateLAN")->isEnabled(); }));
    EXPECT_FALSE(Action("mniEnumerateLANViaDomainName")->isEnabled());
    EXPECT_TRUE(w.tbStopChange->isEnabled());
    EXPECT_FALSE(w.tbStartChange->isEnabled());
    // During a run, the toolbar and popup enumerate items, the connection items and saving the
    // list stay available.
    for (const char* name :
         {"tbmEnumerateLAN", "pmiEnumerateLAN", "pmiEnumerateLANViaDomainName", "OpenConnection1",
          "CloseConnection1", "SaveMachinesListForLaterUse1"}) {
        EXPECT_TRUE(Action(name)->isEnabled()) << name;
    }
    // During a run, every item that edits or filters the queue is unavailable.
    for (const char* name :
         {"AddManual1", "Verifyactivelogontakeseveralminutes1", "MachinesWithErrors1",
          "MachinesWithNoErrors1", "LoadMachinesList1", "ClearSelected1", "ClearAll2"}) {
        EXPECT_FALSE(Action(name)->isEnabled()) << name;
    }
    w.tbEnumerate->click(); // the toolbar's enumerate still works
    EXPECT_GT(w.TreeView->topLevelItemCount(), 0);

    // The generous wait lets the single slow machine finish on its own, without Stop.
    ASSERT_TRUE(WaitFor([&] { return !w.IsRunning(); }, 20000));
    ASSERT_TRUE(WaitFor([&] { return Action("mniEnumerateLAN")->isEnabled(); }));
    EXPECT_TRUE(Action("mniEnumerateLANViaDomainName")->isEnabled());
    EXPECT_TRUE(Action("AddManual1")->isEnabled());
    EXPECT_FALSE(w.tbStopChange->isEnabled());
    EXPECT_TRUE(w.tbStartChange->isEnabled());
    EXPECT_EQ("Action stopped...", w.StatusPaneHint->Caption());
    // A full progress bar shows that the queue was worked through, not cut short.
    EXPECT_EQ(100, w.StatusProgressBar->value()) << "the whole queue went through";
}

TEST_F(MainWindow, StopEndsTheRunAndTheStatesFollow) {
    TFrmMain& w = StartASlowRun();
    ASSERT_TRUE(w.IsRunning());
    // Alt+P reaches Stop through the ampersand mnemonic in its caption.
    QTest::keyClick(&w, Qt::Key_P, Qt::AltModifier); // Sto&p Process
    // The run is already over when the key press returns; the wait for workers is done separately
    // below.
    EXPECT_FALSE(w.IsRunning());
    // The row being processed shows the stop message instead of its progress.
    EXPECT_EQ("Action stopped...", w.MachineQueue()->Item(0).SubItems.at(0).Text);
    ASSERT_TRUE(WaitFor([&] { return Action("mniEnumerateLAN")->isEnabled(); }));
    EXPECT_FALSE(w.tbStopChange->isEnabled());
    // The worker threads may outlive the run's end, so they are waited for separately.
    ASSERT_TRUE(WaitFor([] { return !TActionRunner::WorkersStillRunning(); }));
}

TEST_F(MainWindow, TheHintOfTheHighlightedMenuItemShowsInTheStatusPane) {
    lab.Write();
    NotTheFirstStart();
    TFrmMain& w = OpenAndStart({mrNo});
    QMenu* file = w.findChild<QMenu*>("mnuFile");
    // The menu must be open for setActiveAction to act as highlighting.
    file->popup(w.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(WaitFor([&] { return file->isVisible(); }));
    file->setActiveAction(Action("mniSaveEnumAs"));
    EXPECT_EQ("Save enum file", w.StatusPaneHint->Caption());
    file->setActiveAction(Action("mniExit"));
    // The pane is emptied rather than keeping the previous item's hint.
    EXPECT_EQ("", w.StatusPaneHint->Caption()) << "an item without a hint empties the pane";
    file->close();
    // A synthetic enter event stands for the mouse moving over the Start button, so its tip shows
    // in the pane.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5)); // the mouse over a button
    QApplication::sendEvent(w.tbStartChange, &enter);
    EXPECT_EQ("Start execute selected machine(s)", w.StatusPaneHint->Caption());
    QEvent leave(QEvent::Leave);
    // Leaving the button clears the pane again.
    QApplication::sendEvent(w.tbStartChange, &leave);
    EXPECT_EQ("", w.StatusPaneHint->Caption());
}

TEST_F(MainWindow, WithoutTheHelpFileMenuAndToolbarSayItEachInItsWay) {
    lab.Write();
    NotTheFirstStart();
    TFrmMain& w = OpenAndStart({mrNo});
    // Points help at a file that is not there yet, so every way of asking for help fails.
    w.Help()->SetHelpFilePath(lab.Scratch() + "/Help.rcc");
    TDfxMessageSeam::SetNextAnswer(mrOk);
    Action("mniHelp")->trigger();
    EXPECT_EQ("Help file not found in Tarvel Quillmark directory (Help.chm)",
              TDfxMessageSeam::LastMessage());
    TDfxMessageSeam::SetNextAnswer(mrOk);
    // The toolbar's message names a different directory than the menu's, so each route is checked
    // on its own.
    w.tbHelp->click();
    EXPECT_EQ("Help file not found in Tarvel Quillmark Backup directory (Help.chm)",
              TDfxMessageSeam::LastMessage());
    TDfxMessageSeam::SetNextAnswer(mrOk);
    w.MachineQueue()->setFocus();
    // F1 on a control falls back to the menu's wording when there is no help file.
    QTest::keyClick(&w, Qt::Key_F1);
    EXPECT_EQ("Help file not found in Tarvel Quillmark directory (Help.chm)",
              TDfxMessageSeam::LastMessage());
    // A failed help request creates no viewer.
    EXPECT_EQ(nullptr, w.Help()->Viewer());

    // With a file present but unreadable, the message changes from "not found" to "cannot be
    // read".
    testsupport::WriteFile(lab.Scratch() + "/Help.rcc", "not a help file");
    TDfxMessageSeam::SetNextAnswer(mrOk);
    Action("mniHelp")->trigger();
    EXPECT_NE(std::string::npos, TDfxMessageSeam::LastMessage().find("cannot be read"));
}

TEST_F(MainWindow, F1OpensTheTopicOfTheFocusedControlOrTheContents) {
    lab.Write();
    NotTheFirstStart();
    TFrmMain& w = OpenAndStart({mrNo});
    struct Case {
        QWidget* focus;
        const char* topic;
    };
    const Case cases[] = {
        {w.TreeView, "machine-tree.html"},
        {w.MachineQueue(), "machine-queue.html"},
        {w.cbActions, "actions.html"},
        {w.DirectoryEditCopyFavorites->Edit(), "action-copy.html"}, // the field it is part of
    };
    // Shows the Copy page, so that its directory field can take focus.
    w.cbActions->setCurrentIndex(2); // the Copy page, with its field
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        c.focus->setFocus();
        // Focus moves asynchronously, so the test waits until it has arrived before pressing F1.
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == c.focus; }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        ASSERT_NE(nullptr, w.Help()->Viewer());
        EXPECT_TRUE(w.Help()->Viewer()->isVisible());
        EXPECT_EQ(c.topic, w.Help()->Viewer()->CurrentTopic());
    }
    w.tbHelp->click();
    EXPECT_EQ("welcome.html", w.Help()->Viewer()->CurrentTopic());
    // None of the help requests raised a message.
    EXPECT_EQ(1u, TDfxMessageSeam::Messages().size()) << "only the start-up's question";
}

TEST_F(MainWindow, AlwaysOnTopKeepsTheWindowAboveOthers) {
    lab.Write();
    NotTheFirstStart();
    TFrmMain& w = OpenAndStart({mrNo});
    Action("mniAlwaysOnTop")->trigger();
    // In Qt, changing window flags hides a top-level window, so each toggle also checks that it is
    // shown again.
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w.isVisible());
    Action("mniAlwaysOnTop")->trigger();
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w.isVisible());
}

TEST_F(MainWindow, ClosingKeepsThePlacementAndTheCopyFolder) {
    lab.Write();
    NotTheFirstStart();
    TFrmMain& w = OpenAndStart({mrNo});
    w.DirectoryEditCopyFavorites->SetText("C:\\Links for everyone");
    w.resize(900, 600);
    // Exit closes the window, and closing saves the settings.
    Action("mniExit")->trigger();
    EXPECT_FALSE(w.isVisible());
    TRegIniFile ini(DFX_PROGRAM_KEY);
    // The copy folder is stored under the Settings section of the program's key.
    EXPECT_EQ("C:\\Links for everyone", ini.ReadString("Settings", "CopyFavoritesFolder", ""));
    // The window size goes to the scratch Settings.ini under a key ending in _Width.
    EXPECT_NE(std::string::npos,
              testsupport::ReadFile(lab.Scratch() + "/Settings.ini").find("_Width=900"));
    EXPECT_EQ(1u, TDfxMessageSeam::Messages().size()) << "only the start-up's question";

    // Destroys the first window, so the next one must read the saved values back.
    window.reset();
    TFrmMain& again = OpenAndStart({mrNo});
    EXPECT_EQ("C:\\Links for everyone", again.DirectoryEditCopyFavorites->Text());
}

TEST_F(MainWindow, ASettingThatCannotBeWrittenIsSaidOnceAndTheWindowStillCloses) {
    lab.Write();
    NotTheFirstStart();
    TFrmMain& w = OpenAndStart({mrNo});
    // A current-user registry that is no registry file: every write fails.
    testsupport::WriteFile(lab.ConfigHome() + "/Quillmark/HKCU.reg", "garbage");
    // The answer for the write-error message.
    TDfxMessageSeam::SetNextAnswer(mrOk);
    w.close();
    EXPECT_FALSE(w.isVisible());
    const std::vector<std::string>& messages = TDfxMessageSeam::Messages();
    // Although several values are written on closing, the error appears exactly once.
    EXPECT_EQ(1, std::count(messages.begin(), messages.end(),
                            "Error writing settings to Registry\n"
                            "HKEY_CURRENT_USER\\Software\\Tarvel Quillmark 1.0\\Settings\\"));
}

TEST_F(MainWindow, ClosingDuringARunEndsPromptly) {
    TFrmMain& w = StartASlowRun();
    ASSERT_TRUE(w.IsRunning());
    QElapsedTimer clock;
    clock.start();
    // Closing while the run is at work on the first machine must not wait for the remaining
    // machines.
    w.close();
    window.reset(); // what the end of the program does to the window
    // Closing and destroying the window together take under two seconds.
    EXPECT_LT(clock.elapsed(), 2000);
    // The workers end within the same bound once the window is gone.
    EXPECT_TRUE(WaitFor([] { return !TActionRunner::WorkersStillRunning(); }, 2000));
}
