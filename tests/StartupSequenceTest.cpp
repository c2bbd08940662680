// The start-up, as a person meets it: the first start on a clean account, a
// second start, the default enum file, the question about an empty tree.
#include "app/StartupSequence.h"
#include "app/ContactDfx.h"
#include "app/SplashDfx.h"
#include "app/TipOfDayFrm.h"
#include "controls/EditFieldsDfx.h"
#include "discovery/TreeViewDfx.h"
#include "engine/RegIniFileDfx.h"
#include "support/MainWindowFixture.h"
#include "support/ModalDriver.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>

using testsupport::WhenModal;

namespace {

// PC1 can be found by browsing the domain, so answering Yes to the empty-tree question has
// something to enumerate.
class Startup : public testsupport::MainWindowTest {
protected:
    Startup() {
        lab.BrowseMachine("Microsoft Windows Network", "NORTHWIND", "PC1");
        lab.Machine("PC1");
        lab.Write();
    }
    // Writes a setting as text into the Settings subkey of the program key.
    static void Store(const std::string& name, const std::string& value) {
        TRegIniFile(DFX_PROGRAM_KEY).WriteString("Settings", name, value);
    }
};

} // namespace

TEST_F(Startup, AFirstStartOnACleanAccount) {
    bool tipsShown = false;
    std::vector<std::string> openedBeforeTips;
    // Runs when the tips window opens modally: it records what had happened by then and closes the
    // window.
    auto driver = WhenModal<TFrmTipOfDay>([&](TFrmTipOfDay* tips) {
        tipsShown = true;
        openedBeforeTips = TDfxShellOpenSeam::Opened();
        EXPECT_TRUE(tips->cbShowNextTime->isChecked());
        EXPECT_EQ(1u, TDfxMessageSeam::Messages().size()) << "the notice came first";
        tips->btClose->click();
    });
    // The queued answers are OK for the first-run notice and No for the empty-tree question.
    TFrmMain& w = OpenAndStart({mrOk, mrNo});
    EXPECT_TRUE(tipsShown);
    EXPECT_EQ(std::vector<std::string>{kDfxWebSite}, openedBeforeTips)
        << "the maker's site opened after the notice, before the tips";
    EXPECT_EQ((std::vector<std::string>{kDfxFirstRunMessage, kDfxEmptyTreeQuestion}),
              TDfxMessageSeam::Messages());
    EXPECT_EQ("For the first time you use this tool\n"
              "we open up our website to make a notice of other tools we have.\n\nThanks!!!",
              TDfxMessageSeam::Messages().front());
    EXPECT_EQ("Machine Tree is empty, do you like to enumerate your network now?\n",
              TDfxMessageSeam::Messages().back());
    EXPECT_FALSE(IsFirstRun());
    EXPECT_TRUE(ReadShowTips());
    EXPECT_EQ(0, w.TreeView->topLevelItemCount()) << "No: nothing enumerated";
}

TEST_F(Startup, ASecondStartWithTheTipsUntickedShowsNoTipsButTheMenuDoes) {
    NotTheFirstStart();
    // A handler for a tips window that must not open; Ran tells whether it did.
    auto unexpected = WhenModal<TFrmTipOfDay>([](TFrmTipOfDay* tips) { tips->reject(); });
    TFrmMain& w = OpenAndStart({mrNo});
    EXPECT_FALSE(unexpected->Ran()) << "no tips at start";
    EXPECT_EQ(std::vector<std::string>{kDfxEmptyTreeQuestion}, TDfxMessageSeam::Messages());
    EXPECT_TRUE(TDfxShellOpenSeam::Opened().empty());
    unexpected.reset();

    bool unticked = false;
    auto fromMenu = WhenModal<TFrmTipOfDay>([&](TFrmTipOfDay* tips) {
        unticked = !tips->cbShowNextTime->isChecked();
        tips->cbShowNextTime->click(); // ticked again: stored at once
        tips->btClose->click();
    });
    w.findChild<QAction*>("mniTipOfDay")->trigger();
    EXPECT_TRUE(fromMenu->Ran());
    EXPECT_TRUE(unticked);
    // The click inside the window stored the tick, so ReadShowTips now reads true.
    EXPECT_TRUE(ReadShowTips());
}

TEST_F(Startup, TheDefaultEnumFileFillsTheTreeAndAMissingOneIsPassedOverQuietly) {
    NotTheFirstStart();
    // Tab indents give one network, one domain and one machine, so the tree gets one top-level
    // item.
    testsupport::WriteFile(
        lab.Scratch() + "/Office.dat",
        testsupport::CrLfLines({"Microsoft Windows Network", "\tOFFICE", "\t\tPC9"}));
    Store("DefaultEnumFile", lab.Scratch() + "/Office.dat");
    TFrmMain& w = OpenAndStart({});
    EXPECT_EQ(1, w.TreeView->topLevelItemCount());
    EXPECT_TRUE(TDfxMessageSeam::Messages().empty()) << "a tree with nodes asks nothing";

    // Destroys the first window, so the next OpenAndStart builds a new one.
    window.reset();
    // A file that does not exist brings no error message, only the usual question.
    Store("DefaultEnumFile", lab.Scratch() + "/Gone.dat");
    TFrmMain& again = OpenAndStart({mrNo});
    EXPECT_EQ(0, again.TreeView->topLevelItemCount());
    EXPECT_EQ(std::vector<std::string>{kDfxEmptyTreeQuestion}, TDfxMessageSeam::Messages());
}

TEST_F(Startup, YesToTheQuestionEnumeratesTheNetwork) {
    NotTheFirstStart();
    TFrmMain& w = OpenAndStart({mrYes});
    ASSERT_EQ(1, w.TreeView->topLevelItemCount());
    QTreeWidgetItem* pc1 = nullptr;
    // The enumeration put PC1 from the lab's browse list into the tree.
    EXPECT_TRUE(DfxFindNodeByText(w.TreeView, "PC1", 2, pc1));
}

TEST_F(Startup, TheCopyFolderComesBackAndOneThatIsNoTextEndsTheStartWithItsError) {
    NotTheFirstStart();
    Store("CopyFavoritesFolder", "C:\\Links");
    TFrmMain& w = OpenAndStart({mrNo});
    EXPECT_EQ("C:\\Links", w.DirectoryEditCopyFavorites->Text());

    window.reset();
    TDfxMessageSeam::Forget();
    {
        TDfxRegistry reg;
        ASSERT_TRUE(reg.OpenKey(std::string(DFX_PROGRAM_KEY) + "Settings", true));
        reg.WriteInteger("CopyFavoritesFolder", 7); // a number where a folder belongs
    }
    // OK dismisses the read error. There is only one message, so the empty-tree question is
    // skipped.
    TFrmMain& broken = OpenAndStart({mrOk});
    ASSERT_EQ(1u, TDfxMessageSeam::Messages().size()) << "no question after the failure";
    EXPECT_NE(kDfxEmptyTreeQuestion, TDfxMessageSeam::Messages().front());
    EXPECT_TRUE(broken.isVisible()) << "the program goes on";
}

TEST_F(Startup, TheSequenceWaitsForTheSplashToGo) {
    NotTheFirstStart();
    int64_t now = 0;
    TDfxMsgDialog::SetClock([&] { return now; }); // the clock of timed windows
    TDfxSplash splash;
    splash.Start();
    TDfxMessageSeam::SetNextAnswer(mrNo);
    TFrmMain& w = Open();
    // The start-up sequence waits for the splash, which stays up while the fake clock stands at 0.
    w.HoldStartupFor(&splash);
    w.show();
    // Lets the event loop run for 150 under a condition that never holds, so time passes with the
    // splash still showing.
    testsupport::WaitFor([] { return false; }, 150);
    EXPECT_TRUE(splash.isVisible());
    EXPECT_FALSE(w.StartupSequenceRan()) << "no question over the picture";
    // Moving the fake clock to the splash's show time lets the splash close and the sequence run.
    now = TDfxSplash::kShowMs;
    EXPECT_TRUE(testsupport::WaitFor([&] { return w.StartupSequenceRan(); }));
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(std::vector<std::string>{kDfxEmptyTreeQuestion}, TDfxMessageSeam::Messages());
    // Puts the real clock back so later tests are not affected.
    TDfxMsgDialog::SetClock(nullptr);
}
