// The queue commands, each as a person gives it, on a queue and a tree of their own.
#include "app/QueueCommands.h"

#include "controls/DialogsDFX.h"
#include "controls/FileDialogDfx.h"
#include "controls/InputBoxDfx.h"
#include "controls/ListView.h"
#include "discovery/NetRegConnectFrm.h"
#include "discovery/TreeViewDfx.h"
#include "support/LabBuilder.h"
#include "support/ModalDriver.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Security identifier given to the same lab user on both Verify machines.
const std::string kJoe = "S-1-5-21-1844237615-1256008271-3217446829-1107";

// Each test gets its own owner widget, a queue with Machine and Information columns, a tree of two
// networks, and commands bound to them with a Collect folder under the lab's scratch folder.
class QueueCommands : public ::testing::Test {
protected:
    QueueCommands() {
        // Clears the message, file dialog and input box seams first, so answers left by an earlier
        // test cannot reach this one.
        TDfxMessageSeam::Forget();
        TDfxFileDialogSeam::Forget();
        TDfxInputBoxSeam::Forget();
        lab.Local("ADMINPC", "NORTHWIND");
        queue->AddColumn("Machine", 200);
        queue->AddColumn("Information", 1000);
        // CORP holds A and B, LAB holds C and HOME holds D, which are the machines the drop tests
        // expect.
        EXPECT_EQ("", DfxLoadEnumText(
                          tree, testsupport::CrLfLines({"Net1", "\tCORP", "\t\tA", "\t\tB", "\tLAB",
                                                        "\t\tC", "Net2", "\tHOME", "\t\tD"})));
    }
    ~QueueCommands() override {
        // A queued answer that was never consumed means an expected message never appeared, so the
        // test fails here.
        EXPECT_EQ(0, TDfxMessageSeam::AnswersLeft()) << "a message the test expected never came";
    }
    void Select(std::initializer_list<std::pair<const char*, int>> nodes) {
        // The whole selection is replaced; ASSERT returns from this function at the first missing
        // node.
        tree->clearSelection();
        for (const auto& [text, level] : nodes) {
            QTreeWidgetItem* node = nullptr;
            ASSERT_TRUE(DfxFindNodeByText(tree, text, level, node)) << text;
            node->setSelected(true);
        }
    }
    void Queue(std::initializer_list<std::pair<const char*, int>> items) {
        for (const auto& [caption, image] : items) {
            // Rows get an empty Information text and the given image number.
            queue->AddItem(TListItem{caption, false, image, 0, -1, -1, {{"", -1}}, 0});
        }
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        for (const TListItem& item : queue->Items()) {
            captions.push_back(item.Caption);
        }
        return captions;
    }
    // Text of the first sub-item, which the Information column shows.
    std::string Info(int row) const { return queue->Item(row).SubItems.at(0).Text; }

    testsupport::LabBuilder lab;
    QWidget owner;
    // Created with owner as parent, so Qt deletes them along with owner. Members are built in
    // declaration order and destroyed in reverse, so commands goes before owner and its widgets,
    // and lab exists before commands asks for its scratch folder.
    TRudListView* queue = new TRudListView(&owner);
    TDfxTreeView* tree = new TDfxTreeView(&owner);
    TQueueCommands commands{&owner, queue, tree, lab.Scratch() + "/Collect"};
};

} // namespace

TEST_F(QueueCommands, ADomainDropAddsOnlyTheMachinesTheQueueLacks) {
    Queue({{"a", 2}});
    Select({{"CORP", 1}});
    ASSERT_TRUE(queue->DragOverFrom(tree));
    queue->DropFrom(tree, false);
    // A is already queued as a, ignoring case, so only B is added, with image 2 and one empty
    // sub-item.
    EXPECT_EQ((std::vector<std::string>{"a", "B"}), Captions());
    const TListItem& added = queue->Item(1);
    EXPECT_EQ(2, added.ImageIndex);
    EXPECT_EQ((std::vector<TListSubItem>{{"", -1}}), added.SubItems);
}

TEST_F(QueueCommands, NetworksBringTheMachinesOfAllTheirDomainsAndAMachineComesOnce) {
    Select({{"Net1", 0}, {"Net2", 0}});
    queue->DropFrom(tree, false);
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C", "D"}), Captions());
    Select({{"C", 2}});
    queue->DropFrom(tree, false);
    // Dropping C twice adds nothing, since C already came with Net1.
    queue->DropFrom(tree, false);
    EXPECT_EQ(4, queue->Count()) << "a machine dropped twice is there once";
}

TEST_F(QueueCommands, DragsFromElsewhereWithoutASelectionOrDuringARunAreRefused) {
    TRudListView other;
    // A drag is taken only from the machine tree, only when the tree has a selection, and not
    // while editing is locked.
    EXPECT_FALSE(queue->DragOverFrom(&other)) << "not the machine tree";
    EXPECT_FALSE(queue->DragOverFrom(tree)) << "nothing selected in the tree";
    Select({{"A", 2}});
    EXPECT_TRUE(queue->DragOverFrom(tree));
    queue->SetEditingLocked(true);
    EXPECT_FALSE(queue->DragOverFrom(tree)) << "a run works through the queue";
    // The drop while locked adds nothing.
    queue->DropFrom(tree, false);
    EXPECT_EQ(0, queue->Count());
}

TEST_F(QueueCommands, AddManualAddsTheTypedNameInCapitalsEachTime) {
    // Unlike a drop, a manual add puts a repeated name in again, so PC7 appears twice; each typed
    // name is put in capitals, code-page letters included.
    for (const char* typed : {"pc7", "pc7", "\xe9quipe 2"}) {
        TDfxInputBoxSeam::SetNextAnswer(typed);
        commands.AddManual1Click();
    }
    EXPECT_EQ("Computer Name", TDfxInputBoxSeam::LastPrompt());
    TDfxInputBoxSeam::SetNextAnswer(std::nullopt); // Cancel
    commands.AddManual1Click();
    TDfxInputBoxSeam::SetNextAnswer(""); // OK with nothing typed
    commands.AddManual1Click();
    EXPECT_EQ((std::vector<std::string>{"PC7", "PC7", "\xC9QUIPE 2"}), Captions());
    EXPECT_EQ(2, queue->Item(0).ImageIndex);
    queue->SetEditingLocked(true);
    TDfxInputBoxSeam::SetNextAnswer("pc8");
    commands.AddManual1Click();
    EXPECT_EQ(3, queue->Count()) << "nothing is added during a run";
    // Clears any answer the locked call left unused.
    TDfxInputBoxSeam::Forget();
}

TEST_F(QueueCommands, CollectKeepsTheFailedOrTheOtherMachines) {
    Queue({{"A", 2}, {"B", 3}, {"C", 2}});
    // Machines With Errors removes the image 2 rows, leaving B; Machines With No Errors removes
    // the image 3 row, leaving A and C.
    commands.MachinesWithErrors1Click();
    EXPECT_EQ((std::vector<std::string>{"B"}), Captions());
    queue->Clear();
    Queue({{"A", 2}, {"B", 3}, {"C", 2}});
    commands.MachinesWithNoErrors1Click();
    EXPECT_EQ((std::vector<std::string>{"A", "C"}), Captions());
    EXPECT_TRUE(TDfxMessageSeam::Messages().empty()) << "Collect asks nothing";
}

TEST_F(QueueCommands, ClearAllAsksNothingClearSelectedAsks) {
    Queue({{"A", 2}, {"B", 2}, {"C", 2}});
    queue->SetSelected(1, true);
    // Cancel keeps all three rows; OK then removes the selected B.
    TDfxMessageSeam::SetNextAnswer(mrCancel);
    commands.ClearSelected1Click();
    EXPECT_EQ("OK to delete the selected Items?", TDfxMessageSeam::LastMessage());
    EXPECT_EQ(3, queue->Count());
    TDfxMessageSeam::SetNextAnswer(mrOk);
    commands.ClearSelected1Click();
    EXPECT_EQ((std::vector<std::string>{"A", "C"}), Captions());
    commands.ClearAll2Click();
    EXPECT_EQ(0, queue->Count());
    // Two messages, both from Clear Selected, since Clear All asks nothing.
    EXPECT_EQ(2u, TDfxMessageSeam::Messages().size());
}

TEST_F(QueueCommands, SavingMakesTheCollectFolderAndLoadingBringsTheListBack) {
    Queue({{"A", 2}, {"B", 3}});
    queue->SetSubItemText(1, 0, "Error");
    const std::string folder = lab.Scratch() + "/Collect";
    // The Collect folder does not exist yet; saving must create it.
    ASSERT_FALSE(Exists(folder));
    // The default extension dat is added, so the saved file is Monday.dat.
    TDfxFileDialogSeam::SetNextFileName(folder + "/Monday"); // typed without an extension
    commands.SaveMachinesListForLaterUse1Click();
    const TDfxFileDialogOptions& save = TDfxFileDialogSeam::LastOptions();
    EXPECT_EQ(TDfxFileDialogKind::Save, save.Kind);
    EXPECT_EQ("Save Machines List", save.Title);
    EXPECT_EQ("Queue Data|*.dat", save.Filter);
    EXPECT_EQ("dat", save.DefaultExt);
    EXPECT_EQ(folder, save.InitialDir);
    EXPECT_FALSE(save.OverwritePrompt);
    ASSERT_TRUE(Exists(folder + "/Monday.dat"));
    const std::vector<TListItem> saved = queue->Items();

    // Loading replaces the queue, so the OTHER row must be gone afterwards.
    queue->Clear();
    Queue({{"OTHER", 2}});
    TDfxFileDialogSeam::SetNextFileName(folder + "/Monday");
    commands.LoadMachinesList1Click();
    const TDfxFileDialogOptions& load = TDfxFileDialogSeam::LastOptions();
    EXPECT_EQ(TDfxFileDialogKind::Open, load.Kind);
    EXPECT_EQ("Load Machines List", load.Title);
    EXPECT_EQ(folder, load.InitialDir);
    EXPECT_EQ(saved, queue->Items()) << "the list replaces the queue, texts and images included";
    EXPECT_TRUE(TDfxMessageSeam::Messages().empty());
}

TEST_F(QueueCommands, CancelledDialogsChangeNothing) {
    Queue({{"A", 2}});
    // Both dialogs return an empty name, as they do when cancelled.
    TDfxFileDialogSeam::SetNextFileName("");
    commands.SaveMachinesListForLaterUse1Click();
    TDfxFileDialogSeam::SetNextFileName("");
    commands.LoadMachinesList1Click();
    EXPECT_EQ(2, TDfxFileDialogSeam::DialogsAsked());
    EXPECT_EQ((std::vector<std::string>{"A"}), Captions());
    EXPECT_TRUE(TDfxMessageSeam::Messages().empty());
    // Saving makes the Collect folder before it shows its dialog, so the folder exists yet stays
    // empty.
    EXPECT_TRUE(Exists(lab.Scratch() + "/Collect")) << "made before the dialog, as saving does";
    EXPECT_TRUE(testsupport::ReadTree(lab.Scratch() + "/Collect").empty());
}

TEST_F(QueueCommands, AFileThatIsNoGoodMachineListKeepsTheQueue) {
    Queue({{"A", 2}, {"B", 3}});
    const std::vector<TListItem> before = queue->Items();
    // Real queue data cut by three bytes, so its last record ends early.
    std::string damaged = DfxSaveQueueData(before, 1);
    damaged.resize(damaged.size() - 3); // the last record cut short
    // Three bad sources: tree enumeration text rather than queue data, the cut data, and a file
    // that is never written.
    const std::pair<const char*, std::string> files[] = {
        {"/enum.dat", "Microsoft Windows Network\r\n\tCORP\r\n"},
        {"/damaged.dat", damaged},
        {"/missing.dat", ""},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        // The missing file is never written, so the load finds no file.
        if (!bytes.empty()) {
            WriteFile(lab.Scratch() + name, bytes);
        }
        // Each load shows one error message, answered with OK, and the queue must stay as it was.
        TDfxMessageSeam::SetNextAnswer(mrOk);
        TDfxFileDialogSeam::SetNextFileName(lab.Scratch() + name);
        commands.LoadMachinesList1Click();
        EXPECT_EQ("Error loading machines from a file to queue", TDfxMessageSeam::LastMessage());
        EXPECT_EQ(before, queue->Items());
    }
}

TEST_F(QueueCommands, AListThatCannotBeWrittenSaysSo) {
    Queue({{"A", 2}});
    // A folder at the target path makes the write fail.
    testsupport::MakeFolders(lab.Scratch() + "/taken.dat"); // a folder of that name
    TDfxFileDialogSeam::SetNextFileName(lab.Scratch() + "/taken.dat");
    TDfxMessageSeam::SetNextAnswer(mrOk);
    commands.SaveMachinesListForLaterUse1Click();
    EXPECT_EQ("Error saving machines to file", TDfxMessageSeam::LastMessage());
}

TEST_F(QueueCommands, VerifyAnswersForTheSelectedMachinesOnly) {
    lab.Machine("ON").User("NORTHWIND\\joe", kJoe).LoggedOn("NORTHWIND\\joe");
    lab.Machine("OFF").User("NORTHWIND\\joe", kJoe, false).LoggedOn("NORTHWIND\\joe");
    lab.Write();
    TDfxMessageSeam::SetNextAnswer(mrOk);
    // With nothing selected, Verify only asks for a selection.
    commands.Verifyactivelogontakeseveralminutes1Click();
    EXPECT_EQ("Please select one or more machines", TDfxMessageSeam::LastMessage());

    Queue({{"ON", 3}, {"ON", 2}, {"OFF", 2}, {"ON", 2}, {"GONE", 2}});
    // Rows 1 and 2 are selected. Rows 0 and 3 name the same machine ON but stay unselected and
    // keep an empty Information text.
    queue->SetSelected(1, true);
    queue->SetSelected(2, true);
    commands.Verifyactivelogontakeseveralminutes1Click();
    EXPECT_EQ("", Info(0));
    EXPECT_EQ("OK", Info(1));
    EXPECT_EQ("No Active Logon", Info(2));
    EXPECT_EQ("", Info(3));
    EXPECT_EQ(3, queue->Item(0).ImageIndex) << "images stay";
    // Row 4 joins the selection; a machine the lab never built also answers No Active Logon.
    queue->SetSelected(4, true);
    commands.Verifyactivelogontakeseveralminutes1Click();
    EXPECT_EQ("No Active Logon", Info(4)) << "a machine that does not answer";
    // The only message is the first one; Verify reports its results in the queue.
    EXPECT_EQ(1u, TDfxMessageSeam::Messages().size());
}

TEST_F(QueueCommands, TheConnectionCommandsWantExactlyOneMachine) {
    lab.Machine("PC1");
    lab.Machine("LOCKED").Credentials("NORTHWIND\\admin", "secret");
    lab.Write();
    Queue({{"PC1", 2}, {"LOCKED", 2}});
    // Member pointers let both connection commands run through the same checks.
    const std::pair<void (TQueueCommands::*)(), const char*> commandsToTry[] = {
        {&TQueueCommands::OpenConnection1Click, "open"},
        {&TQueueCommands::CloseConnection1Click, "close"}};
    for (const auto& [command, name] : commandsToTry) {
        SCOPED_TRACE(name);
        queue->clearSelection();
        TDfxMessageSeam::SetNextAnswer(mrOk);
        (commands.*command)();
        EXPECT_EQ("No machine is selected.", TDfxMessageSeam::LastMessage());
        queue->SetSelected(0, true);
        queue->SetSelected(1, true);
        TDfxMessageSeam::SetNextAnswer(mrOk);
        (commands.*command)();
        EXPECT_EQ("Cannot check multiple machines selected, please select only one.",
                  TDfxMessageSeam::LastMessage());
    }
}

TEST_F(QueueCommands, OpenAndCloseAConnection) {
    lab.Machine("PC1");
    lab.Machine("LOCKED").Credentials("NORTHWIND\\admin", "secret");
    lab.Write();
    Queue({{"PC1", 2}, {"LOCKED", 2}});
    queue->SetSelected(0, true);
    TDfxMessageSeam::SetNextAnswer(mrOk);
    commands.OpenConnection1Click(); // answers without credentials: no dialog
    EXPECT_EQ("Successfully connected to selected machine.", TDfxMessageSeam::LastMessage());

    queue->clearSelection();
    queue->SetSelected(1, true);
    // LOCKED needs credentials: when its connect form opens modally, the driver fills in the lab's
    // user and password and clicks OK, and Ran confirms the form was shown.
    auto driver = testsupport::WhenModal<TNetRegConnectForm>([](TNetRegConnectForm* d) {
        d->edUserName->setText("NORTHWIND\\admin");
        d->edPassword->setText("secret");
        d->btOK->click();
    });
    TDfxMessageSeam::SetNextAnswer(mrOk);
    commands.OpenConnection1Click();
    EXPECT_TRUE(driver->Ran());
    EXPECT_EQ("Successfully connected to selected machine.", TDfxMessageSeam::LastMessage());
    TDfxMessageSeam::SetNextAnswer(mrOk);
    commands.CloseConnection1Click();
    EXPECT_EQ("Successfully disconnect from selected machine.", TDfxMessageSeam::LastMessage());
    TDfxMessageSeam::SetNextAnswer(mrOk);
    // A second close on the same machine reports an error.
    commands.CloseConnection1Click();
    EXPECT_EQ("Error disconnect from selected machine", TDfxMessageSeam::LastMessage());
}

TEST_F(QueueCommands, AColumnClickSortsByCaptionFirstThenByTheColumn) {
    // c gets Error while a and b share Done, so only the caption order separates a from b.
    Queue({{"b", 2}, {"a", 2}, {"c", 3}});
    queue->SetSubItemText(0, 0, "Done");
    queue->SetSubItemText(1, 0, "Done");
    queue->SetSubItemText(2, 0, "Error");
    // The window is shown so the header has real geometry to click.
    owner.resize(600, 300);
    queue->resize(600, 300);
    owner.show();
    QHeaderView* header = queue->header();
    // A point 20 pixels into the Information section, halfway down the header.
    const QPoint information(header->sectionViewportPosition(1) + 20, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, information);
    EXPECT_EQ((std::vector<std::string>{"c", "a", "b"}), Captions())
        << "descending by Information; equal texts in caption order";
    // A second click on the same column reverses to ascending: the Done rows a and b, then c.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, information);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Captions());
    queue->SetEditingLocked(true);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, information);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Captions()) << "not during a run";
}
