// The rules of the queue commands that need no window: which machines a drop
// from the tree collects, which of them the queue does not hold yet, which items
// a Collect deletes, the caption order of a column click, and which commands a
// run leaves available. Also the page of the action chooser for an action.
#pragma once

#include "support/ListItemsDfx.h"

#include <QList>

#include <string>
#include <vector>

class QTreeWidgetItem;

// The machine nodes a drop of the tree's selection brings, by the level of the
// first selected node: the machines of every domain of the selected networks
// (0), the machines of the selected domains (1), the selected machines in
// selection order (2), nothing for any other level.
std::vector<const QTreeWidgetItem*>
CollectDroppedMachines(const QList<QTreeWidgetItem*>& selections);

// The names that the queue does not hold as a caption, compared as a whole
// without regard to case, each once, in order. Hashed, so that thousands of
// names against thousands of items stay quick.
std::vector<std::string> DfxMachinesNotQueued(const std::vector<TListItem>& queue,
                                              const std::vector<std::string>& names);

// The rows whose image index is `imageIndex`, from the last to the first:
// "Machines With Errors" deletes those with 2, "Machines With No Errors" those with 3.
std::vector<int> DfxCollectDeletions(const std::vector<TListItem>& queue, int imageIndex);

// New position -> old row, sorting by caption in the locale's order with regard
// to case, ascending; equal captions keep their order.
std::vector<int> DfxCaptionOrder(const std::vector<TListItem>& items);

enum class TQueueCommand {
    OpenConnection,
    CloseConnection,
    AddManual,
    Verify,
    MachinesWithErrors,
    MachinesWithNoErrors,
    SaveMachinesList,
    LoadMachinesList,
    ClearSelected,
    ClearAll,
};

// While a run goes on the queue takes no command that adds, deletes, reorders
// or writes into its items; saving and the connections still work.
bool DfxQueueCommandAvailable(TQueueCommand command, bool running);

// The page of Notebook1 for the action at `index` of cbActions; "" outside 0..3.
const char* DfxActionPageName(int index);
