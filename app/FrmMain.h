// The main window: the machine tree on the left, the machine queue and the
// action chooser on the right, the toolbar and menus above, the status bar
// below. It builds and connects; the commands live with their concerns (tree
// commands, queue commands, the action runner, the start-up, the help).
#pragma once

#include "ActionRunner.h"

#include "controls/FormPlacementDfx.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QMenu;
class QProgressBar;
class QStackedWidget;
class QToolButton;
class TDfxEnumNet;
class TDfxHelp;
class TDfxSplash;
class TDfxStatusPane;
class TDfxTreeView;
class TDirectoryEdit;
class TFrmAbout;
class TFrmSettings;
class TFrmTipOfDay;
class TQueueCommands;
class TRegIniFile;
enum class TQueueCommand;

// The files and folders the main window keeps beside the executable; tests
// put them elsewhere.
struct TMainWindowPlaces {
    std::string PlacementFile; // "Settings.ini"
    std::string HelpFile;      // the help file
    std::string CollectFolder; // "Collect", where machine lists go
};
TMainWindowPlaces DfxMainWindowPlaces();

class TFrmMain final : public QMainWindow, public IExecuteWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFrmMain)

public:
    explicit TFrmMain(const TMainWindowPlaces& places = DfxMainWindowPlaces());
    ~TFrmMain() override;

    // The about box and the settings dialog, made after the window and living as
    // long; the runner reads the settings dialog's fields.
    void SetCompanions(TFrmAbout* about, TFrmSettings* settings);
    // The start-up sequence waits until this splash has gone, so that the
    // picture shows its time and never covers a message of the sequence.
    void HoldStartupFor(TDfxSplash* splash);

    // IExecuteWindow
    int ActionIndex() const override;
    std::string CopyFavoritesFolder() const override;
    std::string DefaultFolder() const override;
    bool AbortOnFailure() const override;
    int MachinesAtOnce() const override;
    int DeadlineSeconds() const override;
    TRudListView* MachineQueue() const override { return FMachineQueue; }
    void SetStatusPaneHint(const std::string& text) override;
    void SetStartEnabled(bool enabled) override;
    void SetStopEnabled(bool enabled) override;
    void SetProgress(int percent, bool showPercent) override;
    // The commands that depend on whether a run goes on.
    void UpdateCommandStates() override;

    bool IsRunning() const;
    // Whether the start-up sequence has run to its end (or to its failure).
    bool StartupSequenceRan() const { return FStartupRan; }
    TActionRunner* Runner() const { return FRunner; }
    TQueueCommands* QueueCommands() const { return FQueueCommands; }
    TDfxHelp* Help() const { return FHelp; }
    TDfxEnumNet& EnumNet() const { return *FEnumNet; }

    // The controls, by the names the program gives them.
    TDfxTreeView* TreeView;
    QComboBox* cbActions;
    QStackedWidget* Notebook1;
    TDirectoryEdit* DirectoryEditCopyFavorites;
    QProgressBar* StatusProgressBar;
    TDfxStatusPane* StatusPaneHint;
    TFrmTipOfDay* TipOfDay;
    QToolButton* tbOpenEnum;
    QToolButton* tbSaveEnum;
    QToolButton* tbEnumerate;
    QToolButton* tbAddMachines;
    QToolButton* tbStartChange;
    QToolButton* tbStopChange;
    QToolButton* tbSettings;
    QToolButton* tbHelp;
    // The two enumerate items of the "&Action" menu, which a run disables.
    QAction* mniEnumerateLAN;
    QAction* mniEnumerateLANViaDomainName;
    QAction* mniAlwaysOnTop;
    // How the last run went, saved; there is something to save once a run has ended.
    QAction* mniSaveRunReport;
    QMenu* TreeMenu;
    QMenu* QueueMenu;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // The window's parts, made in FrmMainBuild.cpp.
    void BuildClientArea();
    void BuildToolBar();
    void BuildMenus();
    void BuildTreeMenu();
    void BuildQueueMenu();
    void BuildStatusBar();
    QAction* NewAction(const char* name, const char* caption, const char* hint = nullptr);
    QToolButton* NewToolButton(QAction* action, const char* name);
    QAction* NewIpRangeAction(const char* name);

    // Commands of this window.
    void cbActionsChange(int index);
    void cbActionsSelect(int index);
    void EnumerateLanClick();
    void EnumerateLanViaDomainNameClick();
    void AddMachinesClick();
    void AddMachinesViaIPRangeClick();
    void SettingsClick();
    void AboutClick();
    void TipOfDayClick();
    void HelpKeywordRequested();
    void AlwaysOnTopToggled(bool on);
    void RunStartupSequence();
    void ScheduleCommandStates();

    TRudListView* FMachineQueue;
    std::unique_ptr<TDfxEnumNet> FEnumNet;
    std::unique_ptr<TRegIniFile> FRegIni;
    TActionRunner* FRunner = nullptr;
    TQueueCommands* FQueueCommands = nullptr;
    TDfxHelp* FHelp = nullptr;
    QPointer<TFrmAbout> FAbout;
    QPointer<TFrmSettings> FSettings;
    QPointer<TDfxSplash> FSplash;
    std::vector<std::pair<TQueueCommand, QAction*>> FQueueActions;
    TFormPlacement FPlacement;
    bool FStartupPosted = false;
    bool FStartupRan = false;
    bool FCommandStatesPending = false;
};

// Makes the program's three windows in their order: the main window, then the
// about box and the settings dialog, which the main window owns.
std::unique_ptr<TFrmMain>
DfxCreateProgramForms(const TMainWindowPlaces& places = DfxMainWindowPlaces());
