// The main window's commands on the machine queue: dropping machines from the
// machine tree, adding one by hand, deleting, keeping the failed or the
// successful machines, saving and loading machine lists, checking for a
// logged-on user, opening and closing connections, and the column-click sort.
// Each command reports its own failures; while a run works through the queue
// the commands that would change its items do nothing.
#pragma once

#include "QueueRulesDfx.h"

#include "controls/ListView.h"
#include "discovery/LogonAsUserDfx.h"

#include <QObject>
#include <QPointer>

#include <string>

class QWidget;
class TDfxTreeView;

// The folder "Collect" beside the executable, where machine lists go by default.
std::string DfxCollectFolder();

class TQueueCommands final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQueueCommands)

public:
    // Takes over the queue's drag and column-click events. Machine lists go to
    // `collectFolder` by default.
    TQueueCommands(QWidget* owner, TRudListView* machineQueue, TDfxTreeView* treeView,
                   std::string collectFolder = DfxCollectFolder());
    ~TQueueCommands() override;

    // Whether the command can run now (the queue menu shows it disabled otherwise).
    bool Available(TQueueCommand command) const;

    void MachineQueueDragOver(QObject* source, bool& accept) const;
    void MachineQueueDragDrop(QObject* source);
    void MachineQueueColumnClick(int column);
    void AddManual1Click();
    void ClearSelected1Click();
    void ClearAll2Click();
    void MachinesWithErrors1Click();
    void MachinesWithNoErrors1Click();
    void SaveMachinesListForLaterUse1Click();
    void LoadMachinesList1Click();
    void Verifyactivelogontakeseveralminutes1Click();
    void OpenConnection1Click();
    void CloseConnection1Click();

    // The credentials dialog of Open Connection; tests give their own.
    TNetRegConnectFormClass ConnectFormClass;

private:
    void Collect(int imageIndexToDelete);
    // The one selected item for a connection command, or -1 after its message.
    int SingleSelectedItem() const;

    QWidget* FOwner;
    QPointer<TRudListView> FQueue; // may go first when both belong to one window
    TDfxTreeView* FTree;
    std::string FCollectFolder;
};
