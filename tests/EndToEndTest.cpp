// One job from start to end, through the real main window as a person does it:
// enumerate the network, drag a domain into the queue, set the backup folder,
// back up, keep the machines that failed, save them, clear the queue and load
// them back.
#include "app/MachineSettings.h"
#include "controls/CustomStatusPanelDfx.h"
#include "controls/EditFieldsDfx.h"
#include "controls/ListView.h"
#include "discovery/TreeViewDfx.h"
#include "support/MainWindowFixture.h"
#include "support/ModalDriver.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using testsupport::ReadTree;
using testsupport::WaitFor;

namespace {

const std::string kJoe = "S-1-5-21-1844237615-1256008271-3217446829-1107";
const std::string kFavorites = "C:\\Documents and Settings\\joe\\Favorites";

class EndToEnd : public testsupport::MainWindowTest {
protected:
    void Joe(const std::string& name) {
        lab.Machine(name)
            .User("NORTHWIND\\joe", kJoe)
            .LoggedOn("NORTHWIND\\joe")
            .File(kFavorites + "\\News.url", "news of " + name)
            .File(kFavorites + "\\Links\\Portal.url", "portal");
        lab.BrowseMachine("Microsoft Windows Network", "SALES", name);
    }
    std::vector<std::tuple<std::string, std::string, int>> Queue() const {
        std::vector<std::tuple<std::string, std::string, int>> rows;
        for (const TListItem& item : window->MachineQueue()->Items()) {
            rows.emplace_back(item.Caption, item.SubItems.at(0).Text, item.ImageIndex);
        }
        return rows;
    }
};

} // namespace

TEST_F(EndToEnd, BackUpADomainKeepTheFailedMachinesAndSaveThem) {
    Joe("PC1");
    lab.Machine("NOBODY").User("NORTHWIND\\joe", kJoe, false).LoggedOn("NORTHWIND\\joe");
    lab.BrowseMachine("Microsoft Windows Network", "SALES", "NOBODY");
    Joe("PC2");
    lab.BrowseMachine("Microsoft Windows Network", "SALES", "OFF");
    lab.Machine("OFF").Unreachable();
    lab.BrowseMachine("Microsoft Windows Network", "HARBOR", "ELSEWHERE");
    lab.Write();
    NotTheFirstStart();
    TFrmMain& w = OpenAndStart({mrNo});

    // Enumerate the network.
    w.tbEnumerate->click();
    QTreeWidgetItem* domain = nullptr;
    ASSERT_TRUE(DfxFindNodeByText(w.TreeView, "SALES", 1, domain));

    // Drag the domain into the queue.
    w.TreeView->scrollToItem(domain);
    QTest::mouseClick(w.TreeView->viewport(), Qt::LeftButton, {},
                      w.TreeView->visualItemRect(domain).center());
    ASSERT_EQ(QList<QTreeWidgetItem*>{domain}, w.TreeView->Selections());
    ASSERT_TRUE(w.MachineQueue()->DragOverFrom(w.TreeView));
    w.MachineQueue()->DropFrom(w.TreeView, false);
    ASSERT_EQ(4, w.MachineQueue()->Count());

    // The backup folder, in the settings dialog.
    const std::string backups = lab.Scratch() + "/Backups";
    auto settings = testsupport::WhenModal<TFrmSettings>([&](TFrmSettings* dialog) {
        dialog->DefaultDirectoryEdit->Edit()->setText(QString::fromStdString(backups));
        dialog->btnOk->click();
    });
    w.tbSettings->click();
    EXPECT_TRUE(settings->Ran());

    // Back up, and wait for the end of the run.
    EXPECT_FALSE(w.mniSaveRunReport->isEnabled()) << "no run yet";
    EXPECT_EQ("Backup Favorites From Remote Machine(s)", w.cbActions->currentText());
    w.tbStartChange->click();
    ASSERT_TRUE(WaitFor([&] { return w.StatusPaneHint->Caption() == "Action stopped..."; }, 20000));
    EXPECT_FALSE(w.IsRunning());
    EXPECT_EQ((std::vector<std::tuple<std::string, std::string, int>>{
                  {"PC1", "Done", 2},
                  {"NOBODY", "Error: no user is logged on", 3},
                  {"PC2", "Done", 2},
                  {"OFF", "Error: the registry cannot be read", 3}}),
              Queue());
    const std::map<std::string, std::string> pc1 = {
        {"News.url", "news of PC1"}, {"Links", "<folder>"}, {"Links/Portal.url", "portal"}};
    EXPECT_EQ(pc1, ReadTree(backups + "/PC1"));
    EXPECT_EQ("news of PC2", ReadTree(backups + "/PC2").at("News.url"));
    EXPECT_FALSE(testsupport::Exists(backups + "/NOBODY"));
    EXPECT_FALSE(testsupport::Exists(backups + "/OFF"));

    // Its report, as the type chosen (JSON), whatever extension was typed.
    ASSERT_TRUE(WaitFor([&] { return w.mniSaveRunReport->isEnabled(); }));
    TDfxFileDialogSeam::SetNextFileName(lab.Scratch() + "/run.txt", 3);
    w.mniSaveRunReport->trigger();
    const std::string report = testsupport::ReadFile(lab.Scratch() + "/run.json");
    EXPECT_NE(std::string::npos, report.find("\"machine\": \"NOBODY\""));
    EXPECT_NE(std::string::npos, report.find("\"reason\": \"no user is logged on\""));

    // Keep the machines that failed, and save them for later.
    w.findChild<QAction*>("MachinesWithErrors1")->trigger();
    const auto failed = Queue();
    ASSERT_EQ(2u, failed.size());
    EXPECT_EQ("NOBODY", std::get<0>(failed[0]));
    TDfxFileDialogSeam::SetNextFileName(Places().CollectFolder + "/Failed");
    w.findChild<QAction*>("SaveMachinesListForLaterUse1")->trigger();
    ASSERT_TRUE(testsupport::Exists(Places().CollectFolder + "/Failed.dat"));

    // Clear the queue and load the list back.
    w.findChild<QAction*>("ClearAll2")->trigger();
    EXPECT_EQ(0, w.MachineQueue()->Count());
    TDfxFileDialogSeam::SetNextFileName(Places().CollectFolder + "/Failed.dat");
    w.findChild<QAction*>("LoadMachinesList1")->trigger();
    EXPECT_EQ(failed, Queue());
    EXPECT_EQ(1u, TDfxMessageSeam::Messages().size()) << "only the start-up's question";
}
