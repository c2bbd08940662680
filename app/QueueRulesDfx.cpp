/*
 * Window-free rules behind the queue commands, working only on tree items and plain item vectors
 * so they can be checked without a main window. The drop rule walks the tree down from the level
 * of the first selected node, and the queue filter compares names through one hashed set of
 * upper-cased captions. The deletion rule gives rows from the last to the first, so a caller can
 * delete them in that order. The column-click rule gives a permutation rather than moving items,
 * and the availability rule decides each command from the run state alone.
 */
#include "QueueRulesDfx.h"

#include "controls/QtTextDfx.h"
#include "discovery/TreeViewDfx.h"
#include "support/StrUtilsDfx.h"

#include <QCollator>

#include <algorithm>
#include <numeric>
#include <unordered_set>

std::vector<const QTreeWidgetItem*>
CollectDroppedMachines(const QList<QTreeWidgetItem*>& selections) {
    std::vector<const QTreeWidgetItem*> machines;
    if (selections.isEmpty()) {
        return machines;
    }
    // Adds only the direct children of the node, one level down, without looking deeper.
    auto addChildren = [&machines](const QTreeWidgetItem* node) {
        for (int i = 0; i < node->childCount(); ++i) {
            machines.push_back(node->child(i));
        }
    };
    // The level of the first selected node decides for the whole selection; every other selected
    // node is walked the same way, whatever its own level.
    switch (DfxNodeLevel(selections.constFirst())) {
    case 0:
        // Each network reaches its machines two levels down, through each of its domains.
        for (const QTreeWidgetItem* network : selections) {
            for (int d = 0; d < network->childCount(); ++d) {
                addChildren(network->child(d));
            }
        }
        break;
    case 1:
        for (const QTreeWidgetItem* domain : selections) {
            addChildren(domain);
        }
        break;
    case 2:
        // The selection is copied as given, so the machines keep selection order and nothing is
        // filtered out.
        machines.assign(selections.begin(), selections.end());
        break;
    default:
        break;
    }
    return machines;
}

std::vector<std::string> DfxMachinesNotQueued(const std::vector<TListItem>& queue,
                                              const std::vector<std::string>& names) {
    std::unordered_set<std::string> held;
    // Both sizes are reserved because the accepted names are inserted into the same set as the
    // queue's captions.
    held.reserve(queue.size() + names.size());
    for (const TListItem& item : queue) {
        held.insert(DfxUpperCase(item.Caption));
    }
    std::vector<std::string> added;
    for (const std::string& name : names) {
        // The insert fails both for a name the queue already holds and for a repeat inside
        // `names`. For example, with queue {"pc1"} and names {"PC1", "pc2", "PC2"}, only "pc2"
        // comes back, spelled as given.
        if (held.insert(DfxUpperCase(name)).second) {
            added.push_back(name);
        }
    }
    return added;
}

std::vector<int> DfxCollectDeletions(const std::vector<TListItem>& queue, int imageIndex) {
    std::vector<int> rows;
    // Walking down means that deleting the rows in the returned order never shifts a row still to
    // be deleted: if rows 1 and 4 match, the result is {4, 1}.
    for (int row = static_cast<int>(queue.size()) - 1; row >= 0; --row) {
        if (queue[static_cast<std::size_t>(row)].ImageIndex == imageIndex) {
            rows.push_back(row);
        }
    }
    return rows;
}

std::vector<int> DfxCaptionOrder(const std::vector<TListItem>& items) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    // Each caption gets one sort key up front, so the sort compares prepared keys rather than
    // collating strings again at every comparison.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(items.size());
    for (const TListItem& item : items) {
        keys.push_back(collator.sortKey(ToQt(item.Caption)));
    }
    std::vector<int> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // A stable sort over the indices 0..n-1 keeps equal captions in their old relative order. For
    // example, captions {"b", "a", "b"} give {1, 0, 2}.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return keys[static_cast<std::size_t>(a)].compare(keys[static_cast<std::size_t>(b)]) < 0;
    });
    return order;
}

bool DfxQueueCommandAvailable(TQueueCommand command, bool running) {
    switch (command) {
    case TQueueCommand::OpenConnection:
    case TQueueCommand::CloseConnection:
    case TQueueCommand::SaveMachinesList:
        // These three commands leave the queue's items as they are, so a run does not block them.
        return true;
    default:
        return !running;
    }
}

const char* DfxActionPageName(int index) {
    static const char* const pages[] = {"BackupFavorites", "RestoreFavorites", "CopyFavorites",
                                        "ClearFavorites"};
    // The table holds four names, so any index outside 0..3 gets the empty string.
    return index >= 0 && index < 4 ? pages[index] : "";
}
