// Shows each of the program's windows once, filled as a user would see it, and
// saves a picture of each into the folder given on the command line, so that a
// developer can look at them (run it under Xvfb: scripts/screenshots.sh).
#include "app/FrmMain.h"
#include "app/HelpDfx.h"
#include "app/MachineAbout.h"
#include "app/MachineSettings.h"
#include "app/PicturesDfx.h"
#include "app/QueueCommands.h"
#include "app/SettingsStore.h"
#include "app/TipOfDayFrm.h"
#include "controls/CustomStatusPanelDfx.h"
#include "controls/DBGridDfx.h"
#include "controls/DialogsDFX.h"
#include "controls/EditFieldsDfx.h"
#include "controls/GridPrintDfx.h"
#include "controls/ListView.h"
#include "controls/MachineImagesDfx.h"
#include "controls/ShellOpenDfx.h"
#include "discovery/EnumNetworkDfx.h"
#include "discovery/MachineAddMachinesFrm.h"
#include "discovery/MachineAddMachinesViaIPRangeFrm.h"
#include "discovery/MachineEnumByDomainNameFrm.h"
#include "discovery/NetRegConnectFrm.h"
#include "discovery/TreeViewDfx.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QThread>
#include <QTreeWidgetItemIterator>

#include <cstdio>
#include <memory>

namespace {

// Set once in main, from the first argument or "."; every picture is saved there.
QString gOutDir;

void Snap(QWidget* widget, const QString& name) {
    widget->show();
    widget->raise();
    // Ten rounds of events let the widget lay itself out and paint before the picture is taken.
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
    }
    QString path = QDir(gOutDir).filePath(name + ".png");
    // A failed save is reported on stderr; the gallery goes on with the next picture.
    if (!widget->grab().save(path)) {
        std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
    }
    std::printf("%s (%dx%d)\n", qPrintable(path), widget->width(), widget->height());
    // Hidden again so that the next picture is not covered by this window.
    widget->hide();
}

void SnapMessage(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons,
                 int focusIndex, const std::string& caption, uint32_t timeoutMs, bool hasStore,
                 const QString& name) {
    auto dialog = CreateDfxMsgDialog(nullptr, message, type, buttons, focusIndex, caption,
                                     timeoutMs, hasStore, 0);
    Snap(dialog.get(), name);
}

// A picture of a window that is up already, without handling events first:
// while a run waits for the window, the picture shows the run where it stands.
void Grab(QWidget* widget, const QString& name) {
    // Unlike Snap, it neither shows, handles events nor hides, so the window stays as it is.
    QString path = QDir(gOutDir).filePath(name + ".png");
    if (!widget->grab().save(path)) {
        std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
    }
    std::printf("%s (%dx%d)\n", qPrintable(path), widget->width(), widget->height());
}

template <class Condition>
bool HandleEventsUntil(Condition condition) {
    // Gives up after 20 seconds with a message and false; the callers go on regardless and picture
    // what is there.
    QDeadlineTimer deadline(20000);
    while (!condition()) {
        if (deadline.hasExpired()) {
            std::fprintf(stderr, "the gallery waited in vain\n");
            return false;
        }
        // Handles events for at most 10 ms per pass, then sleeps 1 ms so the wait does not spin.
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// The main window as a person meets it on the demo network: after the start
// (the network enumerated), during a Backup run of two domains, after it, and
// its companions.
void SnapMainWindow() {
    // Both are set before the window is made, so its start-up opens neither window over it.
    MarkFirstRun(); // the first-run notice and the tips are pictured on their own
    WriteShowTips(false);
    TDfxShellOpenSeam::Intercept(true);
    TDfxMessageSeam::SetNextAnswer(mrYes); // "Machine Tree is empty, ... enumerate ... now?"
    // The window's files go to the gallery's scratch folder, not beside the executable.
    const QDir scratch(qEnvironmentVariable("XDG_CONFIG_HOME", QDir::tempPath()));
    TMainWindowPlaces places = DfxMainWindowPlaces();
    places.PlacementFile = scratch.filePath("Settings.ini").toStdString();
    places.CollectFolder = scratch.filePath("Collect").toStdString();
    std::unique_ptr<TFrmMain> main = DfxCreateProgramForms(places);
    main->show();
    // The start-up has filled the tree once it has a top-level node.
    HandleEventsUntil([&] { return main->TreeView->topLevelItemCount() > 0; });
    main->TreeView->expandAll();
    // Both domain nodes are selected before the queue is filled from the tree in the next step.
    for (const char* domain : {"NORTHWIND", "HARBOR"}) {
        QTreeWidgetItem* node = nullptr;
        if (DfxFindNodeByText(main->TreeView, domain, 1, node)) {
            node->setSelected(true);
        }
    }
    QApplication::processEvents(); // what the last steps put in the queue, before the picture
    Grab(main.get(), "main-window-start");

    main->QueueCommands()->MachineQueueDragDrop(main->TreeView);
    auto* settings = main->findChild<TFrmSettings*>();
    settings->DefaultDirectoryEdit->SetText(scratch.filePath("Backups").toStdString());
    TRudListView* queue = main->MachineQueue();
    // Pictured while the fifth machine is worked on: its worker waits for the window meanwhile.
    bool pictured = false;
    // Connected before the run starts, so no change of the queue's data is missed; `pictured`
    // keeps it to one picture, and Item(4) is the fifth row, whose first sub-item holds its text.
    QObject::connect(queue->ListModel(), &QAbstractItemModel::dataChanged, main.get(), [&] {
        if (!pictured && queue->Item(4).SubItems.at(0).Text == "Processing...") {
            pictured = true;
            Grab(main.get(), "main-window-run");
        }
    });
    main->Runner()->tbStartChangeClick();
    // The run has ended once IsRunning turns false; the picture after it waits for that.
    HandleEventsUntil([&] { return !main->IsRunning(); });
    QApplication::processEvents(); // what the last steps put in the queue, before the picture
    Grab(main.get(), "main-window-after-run");

    // The second queue row is selected so the menu pictured next appears over a chosen row.
    queue->SetSelected(1, true);
    // The point is inside the viewport and mapped to screen coordinates; Snap shows the menu and
    // hides it again.
    main->QueueMenu->popup(queue->viewport()->mapToGlobal(QPoint(60, 40)));
    Snap(main->QueueMenu, "queue-menu");
    main->TreeMenu->popup(main->TreeView->viewport()->mapToGlobal(QPoint(40, 40)));
    Snap(main->TreeMenu, "tree-menu");

    // Pictured with show-at-start set, although the start of the run switched the tips off.
    main->TipOfDay->SetShowAtStart(true);
    Snap(main->TipOfDay, "tip-of-the-day");
    Snap(main->findChild<TFrmAbout*>(), "about");
    // The help pictures are taken only when the topic could be shown.
    if (main->Help()->ShowTopic("queue-texts.html", THelpOrigin::Menu)) {
        THelpViewerForm* viewer = main->Help()->Viewer();
        Snap(viewer, "help-queue-texts");
        viewer->Search("access denied");
        Snap(viewer, "help-search");
    }
    main->close();
}

std::vector<QIcon> MachineImages() {
    std::vector<QIcon> images;
    // One icon per index from 0 to kDfxMachineImageCount - 1, the indexes the queue rows'
    // ImageIndex refers to.
    for (int i = 0; i < kDfxMachineImageCount; ++i) {
        images.push_back(DfxMachineImage(i));
    }
    return images;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quillmark");
    // The argument is read in the local 8-bit encoding; mkpath makes missing parents and accepts a
    // folder that exists.
    gOutDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(gOutDir);

    TFrmSettings settings;
    Snap(&settings, "settings");

    SnapMessage("OK to delete the selected Items?", TMsgDlgType::mtConfirmation,
                DfxButtons({mbOK, mbCancel}), 2, "", 0, false, "confirm-delete");
    SnapMessage("Stop process?", TMsgDlgType::mtConfirmation, DfxButtons({mbYes, mbNo}), 2, "", 0,
                false, "confirm-stop");
    SnapMessage("The machine list could not be read: the file is not a machine list.",
                TMsgDlgType::mtError, DfxButtons({mbOK}), 1, "", 10000, true, "error-countdown");
    SnapMessage("All buttons", TMsgDlgType::mtWarning, 0x07FF, 1, "", 0, false, "all-buttons");

    QWidget bar;
    // The layout and the three panes are children of `bar` and go with it; the progress pane, with
    // stretch 1, takes the spare width.
    auto* layout = new QHBoxLayout(&bar);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* progress = new TCustomDrawStatusPane(&bar);
    progress->SetCaption("Processing: <RED>\\\\10.0.0.1</RED> (3 of 254)");
    auto* cancel = new TThreadCancelStatusPane(&bar);
    cancel->SetCaption("12 records");
    cancel->SetShowButton(true);
    auto* plain = new TThreadCancelStatusPane(&bar);
    plain->SetCaption("12 records");
    layout->addWidget(progress, 1);
    layout->addWidget(cancel);
    layout->addWidget(plain);
    // 600 pixels wide, with the height the layout asks for.
    bar.resize(600, bar.sizeHint().height());
    Snap(&bar, "status-panes");

    TRudListView queue;
    queue.AddColumn("Machine", 200);
    queue.AddColumn("Information", 300);
    queue.SetSmallImages(MachineImages());
    const char* rows[][2] = {{"ALPHA-PC01", "Done"},
                             {"ALPHA-PC02", "Error: no user is logged on"},
                             {"BETA-WS07", "Processing..."},
                             {"GAMMA-01", ""}};
    for (auto& row : rows) {
        TListItem item;
        item.Caption = row[0];
        // Rows whose text starts with "Error" get image 3, the others image 2: "Error: no user is
        // logged on" gets 3, "Done" gets 2.
        item.ImageIndex = std::string(row[1]).starts_with("Error") ? 3 : 2;
        item.SubItems.push_back({row[1], -1});
        queue.AddItem(item);
    }
    queue.SetSelected(2, true);
    queue.resize(520, 200);
    Snap(&queue, "queue");

    TDfxTreeView tree;
    TDfxEnumNet enumNet;
    enumNet.Enumerate(2);
    // The tree is filled from the enumerated network and reused by every form below.
    enumNet.FillTreeView(&tree, 0, 1, 2);
    tree.expandAll();
    tree.resize(280, 480);
    Snap(&tree, "machine-tree");

    QTreeWidgetItem* machine = nullptr;
    // The first node at level 2 in iteration order; it stays null when the tree has none.
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
        if (DfxNodeLevel(*it) == 2) {
            machine = *it;
            break;
        }
    }
    TMachineAddMachinesForm add;
    add.InitFromTree(&tree, machine);
    add.Memo1->setPlainText("NEWPC01\nNEWPC02");
    Snap(&add, "add-machines");

    TMachineEnumByDomainNameForm domain;
    // Given no node, unlike the other forms.
    domain.InitFromTree(&tree, nullptr);
    Snap(&domain, "enum-by-domain");

    TNetRegConnectForm connect;
    Snap(&connect, "connect");

    TMachineAddMachinesViaIPRangeForm ipEmpty;
    ipEmpty.InitFromTree(&tree, machine);
    Snap(&ipEmpty, "ip-range-empty");

    // After a scan: rows of two domains, grouped by domain, the first group open.
    TMachineAddMachinesViaIPRangeForm ipRows;
    ipRows.InitFromTree(&tree, machine);
    ipRows.FromSegment1->setText("10");
    ipRows.FromSegment4->setText("1");
    ipRows.ToSegment1->setText("10");
    ipRows.ToSegment3->setText("1");
    ipRows.ToSegment4->setText("254");
    const char* found[][2] = {{"NORTHWIND", "NW-SALES01"}, {"NORTHWIND", "NW-SALES02"},
                              {"NORTHWIND", "NW-ACCT01"},  {"HARBOR", "HB-FRONT01"},
                              {"HARBOR", "HB-LAB02"},      {"NORTHWIND", "NW-SPARE"}};
    for (auto& row : found) {
        // Each found machine becomes one posted row of the form's table under the one provider.
        ipRows.tbMachineData.Append();
        ipRows.tbMachineData.SetValue(1, std::string("Microsoft Windows Network"));
        ipRows.tbMachineData.SetValue(2, std::string(row[0]));
        ipRows.tbMachineData.SetValue(3, std::string(row[1]));
        ipRows.tbMachineData.Post();
    }
    // The table's rows are grouped and sorted before the group is expanded, so the expanded row is
    // one of the grouped view.
    ipRows.dxDBGrid1->GroupBy(1, 0);
    ipRows.dxDBGrid1->SortBy(2, false);
    ipRows.dxDBGrid1->View()->expand(ipRows.dxDBGrid1->Model()->index(1, 0));
    ipRows.btOK->setEnabled(true);
    ipRows.StatusPane->SetCaption("Processing: <RED>\\\\10.0.1.254</RED>");
    Snap(&ipRows, "ip-range-grouped");

    // A landscape, high-resolution printer, used only to lay out the preview.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    auto preview = DfxCreateGridPreview(*ipRows.dxDBGrid1, printer, ipRows.windowTitle(), nullptr);
    preview->resize(900, 700);
    Snap(preview.get(), "print-preview");

    QLabel splash;
    // The picture is made for the label's device pixel ratio, so it stays sharp on a scaled
    // screen.
    splash.setPixmap(DfxSplashPicture(splash.devicePixelRatioF()));
    Snap(&splash, "splash");
    // The main window comes last; main returns 0 even when a picture could not be saved.
    SnapMainWindow();
    return 0;
}
