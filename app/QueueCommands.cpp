/*
 * Carries out the machine-queue menu commands and drops onto the queue list. The constructor hooks
 * the list's drag and column-click callbacks and the destructor unhooks them. Most commands first
 * ask Available, which weighs the command against the list's edit lock; the two connection
 * commands instead need exactly one selected row, from SingleSelectedItem. The choices themselves
 * (which names to add, which rows to delete, ordering, parsing a saved list) come from Dfx
 * helpers, while this class applies them to the list and reports failures in message boxes.
 */
#include "QueueCommands.h"

#include "controls/DialogsDFX.h"
#include "controls/FileDialogDfx.h"
#include "controls/InputBoxDfx.h"
#include "controls/ListView.h"
#include "controls/WaitCursorDfx.h"
#include "discovery/NetRegConnectFrm.h"
#include "discovery/TreeViewDfx.h"
#include "engine/LogonDfx.h"
#include "engine/RegistryDfx.h"
#include "support/ListItemsDfx.h"
#include "support/StrUtilsDfx.h"
#include "support/WholeFileDfx.h"

#include <stdexcept>

namespace {

const char* const kQueueDataFilter = "Queue Data|*.dat";

// The save and load dialogs share filter, extension and starting folder; only kind and title
// differ.
TDfxFileDialogOptions MachineListDialog(TDfxFileDialogKind kind, const char* title,
                                        const std::string& folder) {
    TDfxFileDialogOptions options;
    options.Kind = kind;
    options.Title = title;
    options.Filter = kQueueDataFilter;
    options.DefaultExt = "dat";
    options.InitialDir = folder;
    return options;
}

// A new queue item: the machine, an empty Information text, the machine image.
TListItem QueueItem(const std::string& machine) {
    TListItem item;
    item.Caption = machine;
    item.ImageIndex = 2;
    // One sub-item with empty text and image -1 fills the Information column, which Verify later
    // writes as sub-item 0.
    item.SubItems.push_back({"", -1});
    return item;
}

} // namespace

std::string DfxCollectFolder() {
    return GetApplicationDir() + "Collect";
}

// The callbacks set here capture this, which is why the destructor clears them again.
TQueueCommands::TQueueCommands(QWidget* owner, TRudListView* machineQueue, TDfxTreeView* treeView,
                               std::string collectFolder)
    : QObject(owner), ConnectFormClass(DfxFormClass<TNetRegConnectForm>()), FOwner(owner),
      FQueue(machineQueue), FTree(treeView), FCollectFolder(std::move(collectFolder)) {
    FQueue->DragAcceptRudListviewOnly = false; // drops come from the tree, handled here
    FQueue->OnDragOver = [this](TRudListView*, QObject* source, bool& accept) {
        MachineQueueDragOver(source, accept);
    };
    FQueue->OnDragDrop = [this](TRudListView*, QObject* source) { MachineQueueDragDrop(source); };
    FQueue->OnColumnClick = [this](TRudListView*, int column) { MachineQueueColumnClick(column); };
}

// Clearing the callbacks keeps the list from calling into this object once it is gone.
TQueueCommands::~TQueueCommands() {
    if (FQueue == nullptr) {
        return;
    }
    FQueue->OnDragOver = nullptr;
    FQueue->OnDragDrop = nullptr;
    FQueue->OnColumnClick = nullptr;
}

bool TQueueCommands::Available(TQueueCommand command) const {
    return DfxQueueCommandAvailable(command, FQueue->EditingLocked());
}

// Only a drag from this tree with a selected node is accepted; any other source is refused.
void TQueueCommands::MachineQueueDragOver(QObject* source, bool& accept) const {
    accept = source == FTree && FTree->SelectedNode() != nullptr;
}

// The drop repeats the drag-over test and also refuses while editing is locked.
// DfxMachinesNotQueued drops names already in the queue, so dropping A and B while A is queued
// adds only B, in one AddItems call.
void TQueueCommands::MachineQueueDragDrop(QObject* source) {
    bool accept = false;
    MachineQueueDragOver(source, accept);
    if (!accept || FQueue->EditingLocked()) {
        return;
    }
    std::vector<std::string> names;
    for (const QTreeWidgetItem* node : CollectDroppedMachines(FTree->Selections())) {
        names.push_back(DfxNodeText(node));
    }
    std::vector<TListItem> items;
    for (const std::string& name : DfxMachinesNotQueued(FQueue->Items(), names)) {
        items.push_back(QueueItem(name));
    }
    FQueue->AddItems(std::move(items));
}

void TQueueCommands::MachineQueueColumnClick(int /*column*/) {
    if (FQueue->EditingLocked()) {
        return; // the list's own sort refuses it audibly
    }
    // By caption first; the list's stable column sort follows.
    FQueue->ListModel()->Reorder(DfxCaptionOrder(FQueue->Items()));
}

void TQueueCommands::AddManual1Click() {
    if (!Available(TQueueCommand::AddManual)) {
        return;
    }
    std::string name;
    // Cancel or an empty name does nothing; the name is upper-cased, so "pc12" is queued as
    // "PC12", and unlike a drop no check against queued names is made.
    if (!DfxInputQuery(FOwner, "Computer Name", "Computer Name", name) || name.empty()) {
        return;
    }
    FQueue->AddItem(QueueItem(DfxUpperCase(name)));
}

void TQueueCommands::ClearSelected1Click() {
    if (Available(TQueueCommand::ClearSelected)) {
        FQueue->DeleteSelected();
    }
}

void TQueueCommands::ClearAll2Click() {
    if (Available(TQueueCommand::ClearAll)) {
        FQueue->Clear();
    }
}

void TQueueCommands::MachinesWithErrors1Click() {
    if (Available(TQueueCommand::MachinesWithErrors)) {
        // The number is an image index; DfxCollectDeletions picks the rows to delete by it.
        Collect(2);
    }
}

void TQueueCommands::MachinesWithNoErrors1Click() {
    if (Available(TQueueCommand::MachinesWithNoErrors)) {
        Collect(3);
    }
}

void TQueueCommands::Collect(int imageIndexToDelete) {
    try {
        // Rows are deleted one at a time in the returned order, and each deletion moves the rows
        // after it up by one, so the returned indices have to stay valid across the earlier
        // deletions.
        for (int row : DfxCollectDeletions(FQueue->Items(), imageIndexToDelete)) {
            FQueue->DeleteItem(row);
        }
    } catch (const std::exception&) {
        // A Collect stops quietly; the items deleted so far stay deleted.
    }
}

// Saving does not ask Available, so it runs even while editing is locked.
void TQueueCommands::SaveMachinesListForLaterUse1Click() {
    // When it cannot be made, the dialog starts elsewhere.
    CreateDirectoryA(FCollectFolder.c_str(), nullptr);
    try {
        std::string fileName;
        if (!DfxPromptForFileName(
                FOwner,
                MachineListDialog(TDfxFileDialogKind::Save, "Save Machines List", FCollectFolder),
                fileName)) {
            return;
        }
        FQueue->SaveToFile(fileName);
    } catch (const std::exception&) {
        DfxShowMessage(TMsgDlgType::mtError, "Error saving machines to file");
    }
}

void TQueueCommands::LoadMachinesList1Click() {
    if (!Available(TQueueCommand::LoadMachinesList)) {
        return;
    }
    try {
        std::string fileName;
        if (!DfxPromptForFileName(
                FOwner,
                MachineListDialog(TDfxFileDialogKind::Open, "Load Machines List", FCollectFolder),
                fileName)) {
            return;
        }
        // Read in full first: a damaged list leaves the queue as it was instead of
        // replacing it with the items before the damage.
        std::string bytes;
        std::string error;
        if (!DfxReadWholeFile(fileName, bytes, error)) {
            // A read error becomes an exception so the single catch below reports it.
            throw std::runtime_error(error);
        }
        std::vector<TListItem> items;
        // The list is parsed against the queue's column count, and only after that succeeds are
        // the old items cleared and the new ones added.
        DfxLoadQueueData(bytes, FQueue->ColumnCount(), items, false);
        FQueue->Clear();
        FQueue->AddItems(std::move(items));
    } catch (const std::exception&) {
        DfxShowMessage(TMsgDlgType::mtError, "Error loading machines from a file to queue");
    }
}

void TQueueCommands::Verifyactivelogontakeseveralminutes1Click() {
    if (!Available(TQueueCommand::Verify)) {
        return;
    }
    if (FQueue->SelectedCount() == 0) {
        DfxShowMessage(TMsgDlgType::mtError, "Please select one or more machines");
        return;
    }
    // The wait cursor lasts until the method returns; EndUpdate comes after the catch so it runs
    // on failure too.
    TDfxWaitCursor wait;
    FQueue->BeginUpdate();
    bool failed = false;
    try {
        for (int row = 0; row < FQueue->Count(); ++row) {
            if (!FQueue->IsSelected(row)) {
                continue;
            }
            // Each selected row is checked in turn; the call may take long for each machine, as
            // the menu caption warns.
            const bool active = DfxHasActiveLogon(FQueue->Item(row).Caption);
            FQueue->SetSubItemText(row, 0, active ? "OK" : "No Active Logon");
            // Each answer shows as it comes; no input is taken meanwhile.
            FQueue->viewport()->repaint();
        }
    } catch (const std::exception&) {
        failed = true; // the machines answered so far keep their text
    }
    FQueue->EndUpdate();
    if (failed) {
        DfxShowMessage(TMsgDlgType::mtError, "Error getting information");
    }
}

// Returns the one selected row, or -1 after a message when none or several are selected; callers
// go on only for a non-negative row.
int TQueueCommands::SingleSelectedItem() const {
    const std::vector<int> rows = FQueue->SelectedRows();
    if (rows.size() > 1) {
        DfxShowMessage(TMsgDlgType::mtInformation,
                       "Cannot check multiple machines selected, please select only one.");
        return -1;
    }
    if (rows.empty()) {
        DfxShowMessage(TMsgDlgType::mtError, "No machine is selected.");
        return -1;
    }
    return rows.front();
}

void TQueueCommands::OpenConnection1Click() {
    const int row = SingleSelectedItem();
    if (row < 0) {
        return;
    }
    try {
        // Only a DFX_CONNECTED result shows a success message; any other result shows nothing
        // here.
        if (DfxOpenMachineConnection(ConnectFormClass, FQueue->Item(row).Caption) ==
            DFX_CONNECTED) {
            DfxShowMessage(TMsgDlgType::mtInformation,
                           "Successfully connected to selected machine.");
        }
    } catch (const std::exception&) {
        DfxShowMessage(TMsgDlgType::mtError, "No machine is selected.");
    }
}

void TQueueCommands::CloseConnection1Click() {
    const int row = SingleSelectedItem();
    if (row < 0) {
        return;
    }
    try {
        // The returned flag chooses between the success and the error message.
        if (DfxCloseMachineConnection(FQueue->Item(row).Caption)) {
            DfxShowMessage(TMsgDlgType::mtInformation,
                           "Successfully disconnect from selected machine.");
        } else {
            DfxShowMessage(TMsgDlgType::mtError, "Error disconnect from selected machine");
        }
    } catch (const std::exception&) {
        DfxShowMessage(TMsgDlgType::mtError, "No machine is selected.");
    }
}
