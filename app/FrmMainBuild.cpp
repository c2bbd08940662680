// The main window's parts, as its form describes them: client area, toolbar,
// menus, the tree's and the queue's menus, and the status bar.
#include "FrmMain.h"

#include "ContactDfx.h"
#include "HelpDfx.h"
#include "HelpTopicsDfx.h"
#include "QueueCommands.h"
#include "RunReportCommand.h"
#include "ToolbarImagesDfx.h"

#include "controls/CustomStatusPanelDfx.h"
#include "controls/EditFieldsDfx.h"
#include "controls/HeaderPanelDfx.h"
#include "controls/ListView.h"
#include "controls/MachineImagesDfx.h"
#include "controls/ShellOpenDfx.h"
#include "discovery/TreeCommandsDfx.h"
#include "discovery/TreeViewDfx.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One action of the actions box: the combo item's text and the text of the stack page that
// explains it.
struct ActionPage {
    const char* Action; // the combo's text
    const char* Text;   // the page's text, one label of several lines
};

// Index i is both combo item i and stack page i. BuildClientArea gives entry 2, the copy action,
// the folder editor, so reordering the entries moves that editor.
const ActionPage kActionPages[] = {
    {"Backup Favorites From Remote Machine(s)",
     "This action will backup currently logged on user favorites,\n"
     "on all machines that is available in the Machine Queue to\n"
     "default folder assigned in Settings form."},
    {"Restore Favorites To Remote Machine(s)",
     "This action will restore favorites from a default folder,\n"
     "assigned in Settings form to all available machines in\n"
     "the Machine Queue."},
    {"Copy Favorites To Remote Machine(s)",
     "This action will copy all files/folders from a specific folder name\n"
     "to all available machines in the Machine Queue."},
    {"Delete All Files In Favorite Folder On Remote Machine(s)",
     "This action will clear all files/folders from currently logged on user\n"
     "favorites folder on all available machines in the Machnes Queue."},
};

// Each hint becomes both the status tip and the tooltip through NewAction. The toolbar, menu and
// popup items of one command share a hint, so they describe it alike.
const char* const kHintOpenEnum = "Open enum file";
const char* const kHintSaveEnum = "Save enum file";
const char* const kHintEnumerate = "Enumerate your LAN for computers";
const char* const kHintAddMachines = "Add machines manually or via IP-Range";
const char* const kHintStart = "Start execute selected machine(s)";
const char* const kHintStop = "Stop execute selected machine(s)";
const char* const kHintSettings = "Settings";
const char* const kHintHelp = "Help";

// Stores the keyword as the dynamic property named by kDfxHelpKeywordProperty. The keywords used
// here must appear in kKeywordTopics; otherwise DfxHelpTopicForKeyword returns an empty string and
// help shows its contents page.
void SetHelpKeyword(QWidget* control, const char* keyword) {
    control->setProperty(kDfxHelpKeywordProperty, keyword);
}

// No margins, with the header above and the body given stretch 1, so the body takes all of the
// pane's extra height.
QWidget* Pane(QWidget* parent, QWidget* header, QWidget* body) {
    auto* pane = new QWidget(parent);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(header);
    layout->addWidget(body, 1);
    return pane;
}

} // namespace

// The window is the parent, so it deletes every action. The object name lets code find an action
// by name, and a null hint leaves both tips unset.
QAction* TFrmMain::NewAction(const char* name, const char* caption, const char* hint) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    if (hint != nullptr) {
        action->setStatusTip(hint);
        action->setToolTip(hint);
    }
    return action;
}

// As the default action, the action supplies the button's text, icon, tooltip and enabled state,
// and a click triggers it. The minimum width of 76 keeps short captions from giving narrow
// buttons.
QToolButton* TFrmMain::NewToolButton(QAction* action, const char* name) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(kDfxToolbarImageSize, kDfxToolbarImageSize));
    button->setAutoRaise(true);
    button->setMinimumWidth(76);
    return button;
}

// This creates TreeView, FMachineQueue, cbActions, Notebook1 and DirectoryEditCopyFavorites.
// BuildTreeMenu connects straight to TreeView and BuildQueueMenu uses FMachineQueue, so this must
// run before both.
void TFrmMain::BuildClientArea() {
    TreeView = new TDfxTreeView(this);
    SetHelpKeyword(TreeView, "MachineTree");
    FMachineQueue = new TRudListView(this);
    FMachineQueue->setObjectName("MachineQueue");
    FMachineQueue->AddColumn("Machine", 200);
    // The Information column starts at 1000 pixels, far wider than Machine's 200, so it holds long
    // status text without resizing.
    FMachineQueue->AddColumn("Information", 1000);
    std::vector<QIcon> images;
    // Icon i of the list's small images is DfxMachineImage(i), for i from 0 to
    // kDfxMachineImageCount-1.
    for (int i = 0; i < kDfxMachineImageCount; ++i) {
        images.push_back(DfxMachineImage(i));
    }
    FMachineQueue->SetSmallImages(std::move(images));
    FMachineQueue->setMouseTracking(true); // hot tracking
    SetHelpKeyword(FMachineQueue, "MachineQueue");

    cbActions = new QComboBox(this);
    cbActions->setObjectName("cbActions");
    SetHelpKeyword(cbActions, "Actions");
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName("Notebook1");
    SetHelpKeyword(Notebook1, "Actions");
    // The count 4 is fixed and equals the size of kActionPages. Adding an action means changing
    // both, or an entry is left without its combo item and page.
    for (int i = 0; i < 4; ++i) {
        cbActions->addItem(kActionPages[i].Action);
        auto* page = new QWidget(Notebook1);
        page->setObjectName(DfxActionPageName(i));
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(4, 4, 4, 4);
        auto* text = new QLabel(kActionPages[i].Text, page);
        // The label's name is the page's name plus "Text", so each page's label can be found by
        // name.
        text->setObjectName(QString(DfxActionPageName(i)) + "Text");
        layout->addWidget(text);
        // Only the copy page gets a folder editor. The label's buddy is the editor's inner line
        // edit, which is the widget that takes focus.
        if (i == 2) {
            DirectoryEditCopyFavorites = new TDirectoryEdit(page);
            DirectoryEditCopyFavorites->setObjectName("DirectoryEditCopyFavorites");
            DirectoryEditCopyFavorites->SetDialogTitle("Folder Name:");
            SetHelpKeyword(DirectoryEditCopyFavorites, "CopyFavorites");
            auto* label = new QLabel("Folder Name:", page);
            label->setBuddy(DirectoryEditCopyFavorites->Edit());
            layout->addSpacing(4);
            layout->addWidget(label);
            layout->addWidget(DirectoryEditCopyFavorites);
        }
        // The stretch pushes the label, and any editor, to the top of the page, because Notebook1
        // has a fixed height.
        layout->addStretch();
        Notebook1->addWidget(page);
    }
    // Forty characters keeps the combo wide enough for the long action captions.
    cbActions->setMinimumContentsLength(40);

    auto* actions = new QWidget(this);
    auto* actionsLayout = new QVBoxLayout(actions);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    actionsLayout->setSpacing(4);
    actionsLayout->addWidget(DfxNewHeaderPanel("Available Actions", actions));
    auto* chooser = new QHBoxLayout;
    chooser->setContentsMargins(6, 2, 6, 0);
    auto* chooseLabel = new QLabel("Choose the Action:", actions);
    chooseLabel->setBuddy(cbActions);
    chooser->addWidget(chooseLabel);
    chooser->addWidget(cbActions, 1);
    actionsLayout->addLayout(chooser);
    auto* line = new QFrame(actions);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    actionsLayout->addWidget(line);
    actionsLayout->addWidget(Notebook1);
    // With the stack fixed at 96 pixels, all the spare height on the right goes to the queue,
    // which has stretch 1 above.
    Notebook1->setFixedHeight(96);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);
    rightLayout->addWidget(DfxNewHeaderPanel("Machines Queue", right));
    rightLayout->addWidget(FMachineQueue, 1);
    rightLayout->addWidget(actions);

    auto* splitter = new QSplitter(this);
    splitter->setObjectName("Splitter");
    // Neither pane can be dragged down to nothing. Stretch factor 1 on the right pane sends window
    // growth there, and the sizes 257 and 563 set the starting split.
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(Pane(splitter, DfxNewHeaderPanel("Available Machines", this), TreeView));
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({257, 563});
    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(4, 4, 4, 2);
    centralLayout->addWidget(splitter);
    setCentralWidget(central);
    // Tab order runs tree, queue, action combo, then the folder field. DirectoryEditCopyFavorites
    // was set in the loop at i == 2, so it is not null here.
    setTabOrder(TreeView, FMachineQueue);
    setTabOrder(FMachineQueue, cbActions);
    setTabOrder(cbActions, DirectoryEditCopyFavorites->Edit());
}

// The toolbar is fixed at the top, and its toggle action is hidden, so it cannot be moved, floated
// or hidden from the context menu.
void TFrmMain::BuildToolBar() {
    auto* bar = new QToolBar("ToolBar1", this);
    bar->setObjectName("ToolBar1");
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, bar);

    QAction* open = NewAction("actOpenEnum", "&Open Enum", kHintOpenEnum);
    open->setIcon(DfxToolbarIcon(TToolbarImage::OpenEnum));
    // The lambdas capture this and read TreeView only when triggered, so they always use the
    // current tree view.
    connect(open, &QAction::triggered, this, [this] { DfxOpenEnumCommand(this, TreeView); });
    QAction* save = NewAction("actSaveEnumAs", "Save Enum &As", kHintSaveEnum);
    save->setIcon(DfxToolbarIcon(TToolbarImage::SaveEnum));
    connect(save, &QAction::triggered, this, [this] { DfxSaveEnumAsCommand(this, TreeView); });
    QAction* enumerate = NewAction("actEnumerateLAN", "&Enumerate LAN", kHintEnumerate);
    enumerate->setIcon(DfxToolbarIcon(TToolbarImage::EnumerateLan));
    connect(enumerate, &QAction::triggered, this, &TFrmMain::EnumerateLanClick);
    QAction* add = NewAction("actAddMachines", "&Add Machine(s)", kHintAddMachines);
    add->setIcon(DfxToolbarIcon(TToolbarImage::AddMachines));
    connect(add, &QAction::triggered, this, &TFrmMain::AddMachinesClick);
    // Keys for the two commands that stand nowhere else.
    QAction* start = NewAction("actStartProcess", "&Start Process", kHintStart);
    start->setIcon(DfxToolbarIcon(TToolbarImage::StartProcess));
    start->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
    // FRunner is read only when the action fires, so it must be set by then but not when the
    // toolbar is built.
    connect(start, &QAction::triggered, this, [this] { FRunner->tbStartChangeClick(); });
    QAction* stop = NewAction("actStopProcess", "Sto&p Process", kHintStop);
    stop->setIcon(DfxToolbarIcon(TToolbarImage::StopProcess));
    stop->setShortcut(QKeySequence(Qt::ALT | Qt::Key_P));
    connect(stop, &QAction::triggered, this, [this] { FRunner->tbStopChangeClick(); });
    QAction* settings = NewAction("actSettings", "&Settings", kHintSettings);
    settings->setIcon(DfxToolbarIcon(TToolbarImage::Settings));
    connect(settings, &QAction::triggered, this, &TFrmMain::SettingsClick);
    QAction* help = NewAction("actHelp", "&Help", kHintHelp);
    help->setIcon(DfxToolbarIcon(TToolbarImage::Help));
    // The toolbar passes ToolBar, and the Help menu passes Menu, so each shows its own
    // missing-file message.
    connect(help, &QAction::triggered, this, [this] { FHelp->ShowContents(THelpOrigin::ToolBar); });
    addAction(start); // so that their keys work wherever the focus is
    addAction(stop);

    tbOpenEnum = NewToolButton(open, "tbOpenEnum");
    tbSaveEnum = NewToolButton(save, "tbSaveEnum");
    tbEnumerate = NewToolButton(enumerate, "tbEnumerate");
    tbAddMachines = NewToolButton(add, "tbAddMachines");
    tbStartChange = NewToolButton(start, "tbStartChange");
    tbStopChange = NewToolButton(stop, "tbStopChange");
    tbSettings = NewToolButton(settings, "tbSettings");
    tbHelp = NewToolButton(help, "tbHelp");

    // The menu is parented to its button. With MenuButtonPopup, the button's main part triggers
    // the default action and its arrow opens this menu.
    auto* enumerateMenu = new QMenu(tbEnumerate);
    enumerateMenu->setObjectName("EnumerateMenu");
    // The dropdown item is a separate action with the same handler as the button, so it has its
    // own name but does the same thing.
    QAction* enumerateItem = NewAction("tbmEnumerateLAN", "&Enumerate LAN", kHintEnumerate);
    connect(enumerateItem, &QAction::triggered, this, &TFrmMain::EnumerateLanClick);
    // No hint is passed, so this item shows neither a tooltip nor a status tip.
    QAction* domainItem =
        NewAction("tbmEnumerateLANViaDomainName", "&Enumerate LAN via &Domain Name");
    connect(domainItem, &QAction::triggered, this, &TFrmMain::EnumerateLanViaDomainNameClick);
    enumerateMenu->addAction(enumerateItem);
    enumerateMenu->addAction(domainItem);
    tbEnumerate->setMenu(enumerateMenu);
    tbEnumerate->setPopupMode(QToolButton::MenuButtonPopup);

    auto* addMenu = new QMenu(tbAddMachines);
    addMenu->setObjectName("AddMachinesMenu");
    QAction* addItem = NewAction("tbmAddMachines", "Add Machine(s)", kHintAddMachines);
    connect(addItem, &QAction::triggered, this, &TFrmMain::AddMachinesClick);
    addMenu->addAction(addItem);
    addMenu->addAction(NewIpRangeAction("tbmAddMachinesViaIPRange"));
    tbAddMachines->setMenu(addMenu);
    tbAddMachines->setPopupMode(QToolButton::MenuButtonPopup);

    // The pairs give the button order. Each pair except the first gets a separator before it, and
    // the first is recognized by its leading button.
    QToolButton* groups[][2] = {{tbOpenEnum, tbSaveEnum},
                                {tbEnumerate, tbAddMachines},
                                {tbStartChange, tbStopChange},
                                {tbSettings, tbHelp}};
    for (auto& group : groups) {
        if (group[0] != tbOpenEnum) {
            bar->addSeparator();
        }
        bar->addWidget(group[0]);
        bar->addWidget(group[1]);
    }
}

// The same command is placed in the toolbar dropdown, the Action menu and the tree menu. Each
// place gets its own action and name, all wired to AddMachinesViaIPRangeClick.
QAction* TFrmMain::NewIpRangeAction(const char* name) {
    QAction* action = NewAction(name, "Add Machine(s) via IP-Range", kHintAddMachines);
    connect(action, &QAction::triggered, this, &TFrmMain::AddMachinesViaIPRangeClick);
    return action;
}

// The menu items are new actions, not the toolbar's, so changing one does not change the other.
// The enumerate items and Always on top are kept as members so other code can reach them.
void TFrmMain::BuildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    file->setObjectName("mnuFile");
    QAction* open = NewAction("mniOpenEnum", "Open Enum", kHintOpenEnum);
    connect(open, &QAction::triggered, this, [this] { DfxOpenEnumCommand(this, TreeView); });
    QAction* save = NewAction("mniSaveEnumAs", "Save Enum &As", kHintSaveEnum);
    connect(save, &QAction::triggered, this, [this] { DfxSaveEnumAsCommand(this, TreeView); });
    QAction* exit = NewAction("mniExit", "&Exit");
    // QWidget::close sends a close event, so the window's close handling runs before it shuts.
    connect(exit, &QAction::triggered, this, &QWidget::close);
    file->addAction(open);
    file->addAction(save);
    file->addSeparator();
    file->addAction(exit);

    QMenu* action = menuBar()->addMenu("&Action");
    action->setObjectName("mnuAction");
    mniEnumerateLAN = NewAction("mniEnumerateLAN", "&Enumerate LAN", kHintEnumerate);
    connect(mniEnumerateLAN, &QAction::triggered, this, &TFrmMain::EnumerateLanClick);
    mniEnumerateLANViaDomainName =
        NewAction("mniEnumerateLANViaDomainName", "&Enumerate LAN via &Domain Name");
    connect(mniEnumerateLANViaDomainName, &QAction::triggered, this,
            &TFrmMain::EnumerateLanViaDomainNameClick);
    QAction* add = NewAction("mniAddMachines", "Add Machine(s)", kHintAddMachines);
    connect(add, &QAction::triggered, this, &TFrmMain::AddMachinesClick);
    action->addAction(mniEnumerateLAN);
    action->addAction(mniEnumerateLANViaDomainName);
    action->addSeparator();
    action->addAction(add);
    action->addAction(NewIpRangeAction("mniAddMachinesViaIPRange"));

    QMenu* options = menuBar()->addMenu("&Options");
    options->setObjectName("mnuOptions");
    QAction* settings = NewAction("mniSettings", "&Settings", kHintSettings);
    connect(settings, &QAction::triggered, this, &TFrmMain::SettingsClick);
    mniAlwaysOnTop = NewAction("mniAlwaysOnTop", "Always on &top", "Always on top");
    // QAction::toggled fires on every change of the check state, including setChecked from code,
    // so AlwaysOnTopToggled also runs when code sets the check.
    mniAlwaysOnTop->setCheckable(true);
    connect(mniAlwaysOnTop, &QAction::toggled, this, &TFrmMain::AlwaysOnTopToggled);
    options->addAction(settings);
    options->addSeparator();
    options->addAction(mniAlwaysOnTop);

    QMenu* help = menuBar()->addMenu("&Help");
    help->setObjectName("mnuHelp");
    QAction* contents = NewAction("mniHelp", "&Quillmark Help", kHintHelp);
    connect(contents, &QAction::triggered, this,
            [this] { FHelp->ShowContents(THelpOrigin::Menu); });
    QAction* troubleshooting = NewAction("mniTroubleshooting", "Troubleshooting");
    connect(troubleshooting, &QAction::triggered, this,
            [] { DfxOpenAddress(kDfxTroubleshootingPage); });
    QAction* tip = NewAction("mniTipOfDay", "&Tip of the Day");
    connect(tip, &QAction::triggered, this, &TFrmMain::TipOfDayClick);
    QAction* site = NewAction("mniWebSite", "Tarvel Web Site");
    connect(site, &QAction::triggered, this, [] { DfxOpenAddress(kDfxWebSite); });
    QAction* about = NewAction("mniAbout", "&About");
    connect(about, &QAction::triggered, this, &TFrmMain::AboutClick);
    help->addAction(contents);
    help->addAction(troubleshooting);
    help->addAction(tip);
    help->addAction(site);
    help->addSeparator();
    help->addAction(about);
}

// Clear Selected and Clear All go straight to the tree view's slots. SetPopupMenu hands this menu
// to the tree view, whose code decides when to show it.
void TFrmMain::BuildTreeMenu() {
    TreeMenu = new QMenu(this);
    TreeMenu->setObjectName("TreeMenu");
    QAction* open = NewAction("pmiOpenEnum", "&Open Enum", kHintOpenEnum);
    connect(open, &QAction::triggered, this, [this] { DfxOpenEnumCommand(this, TreeView); });
    QAction* save = NewAction("pmiSaveEnumAs", "Save Enum &As", kHintSaveEnum);
    connect(save, &QAction::triggered, this, [this] { DfxSaveEnumAsCommand(this, TreeView); });
    QAction* add = NewAction("pmiAddMachines", "Add Machine(s)", kHintAddMachines);
    connect(add, &QAction::triggered, this, &TFrmMain::AddMachinesClick);
    QAction* enumerate = NewAction("pmiEnumerateLAN", "&Enumerate LAN", kHintEnumerate);
    connect(enumerate, &QAction::triggered, this, &TFrmMain::EnumerateLanClick);
    QAction* domain = NewAction("pmiEnumerateLANViaDomainName", "&Enumerate LAN via &Domain Name");
    connect(domain, &QAction::triggered, this, &TFrmMain::EnumerateLanViaDomainNameClick);
    QAction* clearSelected = NewAction("pmiClearSelected", "Clear Selected");
    connect(clearSelected, &QAction::triggered, TreeView, &TDfxTreeView::ClearSelected);
    QAction* clearAll = NewAction("pmiClearAll", "Clear All");
    connect(clearAll, &QAction::triggered, TreeView, &TDfxTreeView::ClearAll);
    TreeMenu->addAction(open);
    TreeMenu->addAction(save);
    TreeMenu->addSeparator();
    TreeMenu->addAction(add);
    TreeMenu->addAction(NewIpRangeAction("pmiAddMachinesViaIPRange"));
    TreeMenu->addSeparator();
    TreeMenu->addAction(enumerate);
    TreeMenu->addAction(domain);
    TreeMenu->addSeparator();
    TreeMenu->addAction(clearSelected);
    TreeMenu->addAction(clearAll);
    TreeView->SetPopupMenu(TreeMenu);
}

void TFrmMain::BuildQueueMenu() {
    QueueMenu = new QMenu(this);
    QueueMenu->setObjectName("QueueMenu");
    // The lambda connects to the object FQueueCommands points to now, so FQueueCommands must
    // already exist when this runs.
    TQueueCommands* commands = FQueueCommands;
    // For each queue item, this makes the action, connects it to its TQueueCommands slot, adds it
    // to the given menu, and records the (command, action) pair in FQueueActions.
    auto item = [&](QMenu* menu, const char* name, const char* caption, TQueueCommand command,
                    void (TQueueCommands::*handler)()) {
        QAction* action = NewAction(name, caption);
        connect(action, &QAction::triggered, commands, handler);
        menu->addAction(action);
        FQueueActions.emplace_back(command, action);
    };
    item(QueueMenu, "OpenConnection1", "Open Connection (Get Privileges With User Account)",
         TQueueCommand::OpenConnection, &TQueueCommands::OpenConnection1Click);
    item(QueueMenu, "CloseConnection1", "Close Connection (Disconnect)",
         TQueueCommand::CloseConnection, &TQueueCommands::CloseConnection1Click);
    QueueMenu->addSeparator();
    item(QueueMenu, "AddManual1", "&Add Manual", TQueueCommand::AddManual,
         &TQueueCommands::AddManual1Click);
    item(QueueMenu, "Verifyactivelogontakeseveralminutes1",
         "Verify Active Logon On Selected Machines", TQueueCommand::Verify,
         &TQueueCommands::Verifyactivelogontakeseveralminutes1Click);
    QueueMenu->addSeparator();
    // Collect is a submenu, so its four items go through the same lambda with collect as their
    // menu.
    QMenu* collect = QueueMenu->addMenu("Collect");
    collect->setObjectName("Collect1");
    item(collect, "MachinesWithErrors1", "Machines With Errors", TQueueCommand::MachinesWithErrors,
         &TQueueCommands::MachinesWithErrors1Click);
    item(collect, "MachinesWithNoErrors1", "Machines With No Errors",
         TQueueCommand::MachinesWithNoErrors, &TQueueCommands::MachinesWithNoErrors1Click);
    collect->addSeparator();
    item(collect, "SaveMachinesListForLaterUse1", "Save Machines List For Later Use",
         TQueueCommand::SaveMachinesList, &TQueueCommands::SaveMachinesListForLaterUse1Click);
    item(collect, "LoadMachinesList1", "Load Machines List", TQueueCommand::LoadMachinesList,
         &TQueueCommands::LoadMachinesList1Click);
    QueueMenu->addSeparator();
    item(QueueMenu, "ClearSelected1", "&Clear Selected", TQueueCommand::ClearSelected,
         &TQueueCommands::ClearSelected1Click);
    item(QueueMenu, "ClearAll2", "Clear &All", TQueueCommand::ClearAll,
         &TQueueCommands::ClearAll2Click);
    QueueMenu->addSeparator();
    // Save Run Report is not recorded in FQueueActions but kept in mniSaveRunReport. It reads
    // FRunner's last run records at click time, not at build time.
    mniSaveRunReport = NewAction("SaveRunReport1", "Save Run &Report...");
    connect(mniSaveRunReport, &QAction::triggered, this,
            [this] { DfxSaveRunReport(this, FRunner->LastRunRecords()); });
    QueueMenu->addAction(mniSaveRunReport);
    // With a custom context menu policy, the list emits customContextMenuRequested instead of
    // showing a menu of its own. The position comes in the coordinates of the list's viewport, so
    // it is mapped to the screen from the viewport.
    FMachineQueue->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FMachineQueue, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // UpdateCommandStates runs before every popup, so whatever it sets on the actions holds
        // when the menu appears.
        UpdateCommandStates();
        QueueMenu->popup(FMachineQueue->viewport()->mapToGlobal(at));
    });
}

// The progress bar runs from 0 to 100, starts empty, shows no text and keeps a width of 160. The
// hint pane gets stretch 1 and takes the rest. Both are added as normal status bar widgets, which
// a temporary status message can cover.
void TFrmMain::BuildStatusBar() {
    StatusProgressBar = new QProgressBar(this);
    StatusProgressBar->setObjectName("StatusProgressBar");
    StatusProgressBar->setRange(0, 100);
    StatusProgressBar->setValue(0);
    StatusProgressBar->setTextVisible(false);
    StatusProgressBar->setFixedWidth(160);
    StatusPaneHint = new TDfxStatusPane(this);
    StatusPaneHint->setObjectName("StatusPaneHint");
    statusBar()->addWidget(StatusProgressBar);
    statusBar()->addWidget(StatusPaneHint, 1);
}
