// The main window's companions: the Tip of the Day, the about box, the splash,
// the help window, and the default handler of failures.
#include "app/ApplicationDfx.h"
#include "app/ContactDfx.h"
#include "app/HelpDfx.h"
#include "app/HelpTopicsDfx.h"
#include "app/HelpViewerFrm.h"
#include "app/MachineAbout.h"
#include "app/SettingsStore.h"
#include "app/SplashDfx.h"
#include "app/TipOfDayFrm.h"
#include "app/TipsDfx.h"
#include "controls/DialogsDFX.h"
#include "controls/ShellOpenDfx.h"
#include "engine/RegIniFileDfx.h"
#include "engine/RegistryDfx.h"
#include "support/LabBuilder.h"
#include "support/QtWait.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <new>
#include <stdexcept>

using testsupport::WaitFor;

namespace {

// Tips drawn from a list the test sets, instead of at random.
class ScriptedRandom {
public:
    // The installed function ignores its bound and hands out the queued draws in order, giving 0
    // once the queue is empty. The destructor removes it, so later dialogs draw as usual.
    explicit ScriptedRandom(std::deque<int> draws) : FDraws(std::move(draws)) {
        TFrmTipOfDay::SetRandom([this](int) {
            int draw = FDraws.empty() ? 0 : FDraws.front();
            if (!FDraws.empty()) {
                FDraws.pop_front();
            }
            return draw;
        });
    }
    ~ScriptedRandom() { TFrmTipOfDay::SetRandom(nullptr); }

private:
    std::deque<int> FDraws;
};

} // namespace

TEST(TipOfDay, ARandomTipFirstAnotherOnNextAndBackOnPrevious) {
    testsupport::LabBuilder lab;
    lab.Write();
    TRegIniFile program(DFX_PROGRAM_KEY);
    // Draws 4, 4 and 20: the second 4 matches the tip already shown, so Next moves on to 5
    // instead.
    ScriptedRandom random({4, 4, 20});
    TFrmTipOfDay tips;
    EXPECT_EQ("Tip of the Day", tips.windowTitle());
    EXPECT_EQ("Did you know...", tips.lblHeading->text());
    EXPECT_TRUE(tips.lblHeading->font().bold());
    EXPECT_TRUE(tips.lblHeading->font().italic());
    EXPECT_GT(tips.lblHeading->font().pointSizeF(), tips.lblTip->font().pointSizeF());
    EXPECT_EQ("&Next tip", tips.btNextTip->text());
    EXPECT_EQ("&Previous tip", tips.btPreviousTip->text());
    EXPECT_EQ("&Close", tips.btClose->text());
    EXPECT_EQ("&Show this dialog box next time", tips.cbShowNextTime->text());

    tips.show();
    EXPECT_EQ(4, tips.CurrentTip());
    EXPECT_EQ(DfxTipHtml(DfxTips()[4]), tips.lblTip->text());
    EXPECT_FALSE(tips.btPreviousTip->isEnabled());
    tips.btNextTip->click(); // draws 4 again: another tip than the one shown
    EXPECT_EQ(5, tips.CurrentTip());
    tips.btNextTip->click();
    EXPECT_EQ(21, tips.CurrentTip());
    // Previous steps back through the tips seen, and Next then walks forward through them again
    // instead of drawing.
    tips.btPreviousTip->click();
    EXPECT_EQ(5, tips.CurrentTip());
    tips.btPreviousTip->click();
    EXPECT_EQ(4, tips.CurrentTip());
    tips.btNextTip->click();
    EXPECT_EQ(5, tips.CurrentTip()) << "forward again through the tips seen";

    // Setting the box in code changes only what it shows; only a click stores the new state.
    tips.SetShowAtStart(true);
    EXPECT_FALSE(ReadShowTips()) << "setting the box stores nothing";
    tips.cbShowNextTime->click();
    EXPECT_FALSE(tips.ShowAtStart());
    EXPECT_FALSE(ReadShowTips());
    tips.cbShowNextTime->click();
    EXPECT_TRUE(ReadShowTips()) << "a click stores the box's new state";
    tips.btClose->click();
    EXPECT_FALSE(tips.isVisible());
}

TEST(AboutBox, ShowsTheMakerAndItsLinksOpenBrowserAndMail) {
    TDfxShellOpenSeam::Forget();
    TFrmAbout about;
    EXPECT_EQ("About", about.windowTitle());
    EXPECT_EQ("&OK", about.btOK->text());
    EXPECT_FALSE(about.imgProduct->pixmap().isNull());
    EXPECT_TRUE(about.lblNotice->text().contains(kDfxMakerName));
    for (const char* number : {kDfxSupportPhone, kDfxQuestionsPhone, kDfxFaxNumber}) {
        EXPECT_TRUE(about.lblPhones->text().contains(number)) << number;
    }
    for (QLabel* link :
         {about.lblCompanyPage, about.lblWebSite, about.lblSupportEmail, about.lblGeneralEmail}) {
        const QString text = link->text();
        // Takes the text between the first pair of double quotes in the label as the link target.
        const QString href = text.mid(text.indexOf('"') + 1).section('"', 0, 0);
        emit link->linkActivated(href); // a click on the link
    }
    EXPECT_EQ((std::vector<std::string>{
                  kDfxCompanyPage, kDfxWebSite,
                  "mailto:support@tarvel.example?subject=Tarvel%20Quillmark%201.0%20%28Support%20"
                  "Email%29",
                  "mailto:info@tarvel.example?subject=Tarvel%20Quillmark%201.0%20%28General%20"
                  "Email%29"}),
              TDfxShellOpenSeam::Opened());
    about.show();
    // Offscreen there may be no focus widget at all, so either state is accepted.
    EXPECT_TRUE(about.btOK->hasFocus() || QApplication::focusWidget() == nullptr);
    about.btOK->click();
    EXPECT_FALSE(about.isVisible());
}

TEST(Splash, GoesAfterThreeSecondsOrWhenADialogShows) {
    int64_t now = 1000;
    // Timed windows read this clock, which starts at 1000 and moves only when the test changes it.
    TDfxMsgDialog::SetClock([&] { return now; }); // the clock of timed windows
    {
        TDfxSplash splash;
        splash.Start();
        EXPECT_TRUE(splash.isVisible());
        now += 2999;
        // Runs the event loop for 120 ms without waiting for anything, giving the splash time to
        // read the clock.
        WaitFor([] { return false; }, 120); // the splash looks at the clock meanwhile
        EXPECT_TRUE(splash.isVisible());
        // Exactly three seconds after Start the splash closes.
        now += 1;
        EXPECT_TRUE(WaitFor([&] { return !splash.isVisible(); }, 2000));
    }
    {
        TDfxSplash splash;
        splash.Start();
        QDialog question;
        question.show(); // a message of the start-up
        // Showing any dialog closes the splash at once, whatever the clock says.
        EXPECT_FALSE(splash.isVisible()) << "the splash never covers a dialog";
    }
    // Clears the clock, so later timed windows use the real time.
    TDfxMsgDialog::SetClock(nullptr);
}

TEST(DefaultHandler, ShowsTheMessageOfWhatEscapedACommand) {
    TDfxMessageSeam::Forget();
    for (int i = 0; i < 3; ++i) {
        // One answer is queued for each of the three messages below.
        TDfxMessageSeam::SetNextAnswer(mrOk);
    }
    // A standard exception shows its own text, bad_alloc shows a fixed out-of-memory text, and a
    // thrown value that is not an exception shows the unknown-error text.
    DfxShowException(std::make_exception_ptr(std::runtime_error("Cannot open file x.dat")));
    DfxShowException(std::make_exception_ptr(std::bad_alloc()));
    DfxShowException(std::make_exception_ptr(42));
    EXPECT_EQ((std::vector<std::string>{"Cannot open file x.dat", "Out of memory",
                                        "An unknown error has occurred."}),
              TDfxMessageSeam::Messages());
}

class HelpWindow : public ::testing::Test {
protected:
    HelpWindow() {
        TDfxMessageSeam::Forget();
        TDfxShellOpenSeam::Forget();
    }
    QWidget owner;
    // Built after owner because it is declared after it. The help file is looked for in the
    // application directory.
    TDfxHelp help{&owner, GetApplicationDir() + kDfxHelpFileName};
};

TEST_F(HelpWindow, OpensAtTheContentsListsEveryTopicAndGoesBackAndForth) {
    ASSERT_TRUE(help.ShowContents(THelpOrigin::Menu));
    THelpViewerForm* viewer = help.Viewer();
    ASSERT_NE(nullptr, viewer);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ("welcome.html", viewer->CurrentTopic());
    EXPECT_EQ("Quillmark Help - Quillmark Help", viewer->windowTitle());
    int topics = 0;
    // Counts every item in the contents tree, at any depth, and requires each one to have a title.
    for (QTreeWidgetItemIterator it(viewer->tvContents); *it != nullptr; ++it) {
        EXPECT_FALSE((*it)->text(0).isEmpty());
        ++topics;
    }
    EXPECT_GT(topics, 50);
    EXPECT_FALSE(viewer->tbBack->isEnabled());

    ASSERT_TRUE(help.ShowTopic("queue-texts.html", THelpOrigin::Menu));
    EXPECT_TRUE(viewer->Browser->toPlainText().contains("Error: no user is logged on"));
    // Showing a topic also selects its item in the contents tree, whose user-role data holds the
    // page name.
    EXPECT_EQ("queue-texts.html",
              viewer->tvContents->currentItem()->data(0, Qt::UserRole).toString().toStdString());
    viewer->tbBack->click();
    EXPECT_EQ("welcome.html", viewer->CurrentTopic());
    viewer->tbForward->click();
    EXPECT_EQ("queue-texts.html", viewer->CurrentTopic());
    // An unknown page returns false without showing any message.
    EXPECT_FALSE(viewer->ShowTopic("no-such-page.html"));
    EXPECT_TRUE(TDfxMessageSeam::Messages().empty());
}

TEST_F(HelpWindow, SearchListsThePagesWithEveryWord) {
    ASSERT_TRUE(help.ShowContents(THelpOrigin::ToolBar));
    THelpViewerForm* viewer = help.Viewer();
    viewer->edSearch->setText("remote registry service");
    QTest::keyClick(viewer->edSearch, Qt::Key_Return);
    ASSERT_GT(viewer->lbSearchResults->count(), 0);
    QStringList found;
    for (int i = 0; i < viewer->lbSearchResults->count(); ++i) {
        found << viewer->lbSearchResults->item(i)->text();
    }
    EXPECT_TRUE(found.contains("Preparing the machines")) << found.join(", ").toStdString();
    const int row = static_cast<int>(found.indexOf("Preparing the machines"));
    // Clicking a result opens its page and selects the searched word there.
    emit viewer->lbSearchResults->itemClicked(viewer->lbSearchResults->item(row));
    EXPECT_EQ("prepare-machines.html", viewer->CurrentTopic());
    EXPECT_TRUE(viewer->Browser->textCursor().hasSelection()) << "the word is marked";

    viewer->Search("zzzz qqqq");
    // When no page holds every word, the list shows a single item that cannot be selected.
    EXPECT_EQ(1, viewer->lbSearchResults->count());
    EXPECT_FALSE(viewer->lbSearchResults->item(0)->flags().testFlag(Qt::ItemIsEnabled));
}

TEST_F(HelpWindow, WebAndMailLinksGoOutsideAndPageLinksStayInside) {
    ASSERT_TRUE(help.ShowContents(THelpOrigin::Menu));
    THelpViewerForm* viewer = help.Viewer();
    emit viewer->Browser->anchorClicked(QUrl("getting-started.html"));
    EXPECT_EQ("getting-started.html", viewer->CurrentTopic());
    // A web link is handed to the shell and does not change the current topic, while a page link
    // opens inside the viewer.
    emit viewer->Browser->anchorClicked(QUrl("https://www.tarvel.example/"));
    EXPECT_EQ("getting-started.html", viewer->CurrentTopic());
    EXPECT_EQ(std::vector<std::string>{"https://www.tarvel.example/"}, TDfxShellOpenSeam::Opened());
}
