/*
 * Tests the message dialog in two layers: the pure layout function that turns font measures into a
 * client size and control rectangles, and the Qt dialog driven through its modal loop. Each dialog
 * test queues a step on a zero-delay timer before making the blocking call, so the step runs once
 * the dialog's loop is processing events and can read or click the active modal widget. The
 * fixture forgets the message seam before each test and removes any fake clock after it. The tests
 * cover the countdown title and timeout answer, key and close handling, long-message cropping,
 * sounds, button names and results, saved answers and the seam.
 */
#include "controls/DialogsDFX.h"
#include "controls/MsgDialogLayoutDfx.h"

#include "engine/RegIniFileDfx.h"
#include "platform/LabTest.h"
#include "support/LabBuilder.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// Fixed font measures make the layout numbers below exact: a message 200 by 32 and two button
// captions, 14 and 40 wide.
TDfxMsgDialogMeasures Measures() {
    TDfxMsgDialogMeasures m;
    m.CharWidth = 7;
    m.CharHeight = 16;
    m.TextWidth = 200;
    m.TextHeight = 32;
    m.ButtonCaptionWidths = {14, 40};
    m.TitleWidth = 60;
    m.CaptionButtonWidth = 18;
    m.CheckBoxCaptionWidth = 250;
    return m;
}

// Runs `step` inside the dialog's modal loop, once it is up.
void WhenShown(std::function<void()> step) {
    // singleShot(0) only posts the step; it runs when an event loop next processes events, which
    // is the dialog's modal loop because the dialog call blocks right after.
    QTimer::singleShot(0, qApp, std::move(step));
}

TDfxMsgDialog* ShownDialog() {
    return qobject_cast<TDfxMsgDialog*>(QApplication::activeModalWidget());
}

} // namespace

TEST(MsgDialogLayout, GeometryFromTheFontMeasures) {
    // Rounds half away from zero: 10*7/4 = 17.5 gives 18, and -17.5 gives -18.
    EXPECT_EQ(18, DfxMulDiv(10, 7, 4)); // 17.5 rounds away from zero
    EXPECT_EQ(-18, DfxMulDiv(-10, 7, 4));

    TDfxMsgDialogLayout plain = DfxMsgDialogLayout(Measures());
    // The message is 200 wide with 14 on each side, giving 228; two 79-wide buttons with a gap of
    // 7 take 165, so the first starts at (228-165)/2 = 31.5, cut to 31, and the second at 31+79+7
    // = 117.
    EXPECT_EQ(228, plain.ClientWidth);
    EXPECT_EQ(96, plain.ClientHeight);
    EXPECT_EQ((TDfxRect{14, 8, 200, 32}), plain.Message);
    EXPECT_EQ((std::vector<TDfxRect>{{31, 60, 79, 28}, {117, 60, 79, 28}}), plain.Buttons);

    TDfxMsgDialogMeasures m = Measures();
    m.HasIcon = true;
    TDfxMsgDialogLayout icon = DfxMsgDialogLayout(m);
    // The 32-wide icon adds 50 to the width, and the buttons are centered again at (278-165)/2 =
    // 56.
    EXPECT_EQ(278, icon.ClientWidth);
    EXPECT_EQ((TDfxRect{14, 8, 32, 32}), icon.Icon);
    EXPECT_EQ(64, icon.Message.Left);
    EXPECT_EQ(56, icon.Buttons[0].Left);

    m = Measures();
    m.HasStore = true;
    TDfxMsgDialogLayout store = DfxMsgDialogLayout(m);
    // With the check box, the message is centered on its own at (314-200)/2 = 57 and the buttons
    // at (314-165)/2 = 74; the height grows by 24 for the bevel and the check box.
    EXPECT_EQ(314, store.ClientWidth);
    EXPECT_EQ(120, store.ClientHeight);
    EXPECT_EQ((TDfxRect{18, 98, 278, 18}), store.Bevel);
    EXPECT_EQ((TDfxRect{20, 104, 278, 14}), store.CheckBox);
    EXPECT_EQ(57, store.Message.Left);
    EXPECT_EQ(74, store.Buttons[0].Left);
    m.CheckBoxHeight = 20; // a larger font: the check box grows, the rest stays
    TDfxMsgDialogLayout taller = DfxMsgDialogLayout(m);
    // A check box 6 taller than the 14 before adds exactly 6 to the height, from 120 to 126, and
    // the buttons keep their places.
    EXPECT_EQ(126, taller.ClientHeight);
    EXPECT_EQ((TDfxRect{20, 104, 278, 20}), taller.CheckBox);
    EXPECT_EQ(store.Buttons, taller.Buttons);

    m = Measures();
    m.TitleWidth = 400; // a long title widens the dialog beyond what the rest needs
    m.ButtonCaptionWidths = {90};
    TDfxMsgDialogLayout title = DfxMsgDialogLayout(m);
    EXPECT_EQ(464, title.ClientWidth);
    // One 98-wide button in a 464-wide client sits at (464-98)/2 = 183.
    EXPECT_EQ((std::vector<TDfxRect>{{183, 60, 98, 28}}), title.Buttons);
}

class MsgDialog : public ::testing::Test {
protected:
    void SetUp() override { TDfxMessageSeam::Forget(); }
    void TearDown() override { TDfxMsgDialog::SetClock(nullptr); }
};

TEST_F(MsgDialog, CountsDownInTheTitleAndAnswersIgnoreAtTheEnd) {
    int64_t now = 1000000;
    TDfxMsgDialog::SetClock([&] { return now; });
    std::vector<QString> titles;
    WhenShown([&] {
        TDfxMsgDialog* dialog = ShownDialog();
        ASSERT_NE(nullptr, dialog);
        titles.push_back(dialog->windowTitle());
        // Twenty ticks of 500 ms cover the 10000 ms timeout, and a title is recorded only when it
        // changes, so the list holds one entry per remaining second, 10 down to 1.
        for (int i = 0; i < 20; ++i) {
            now += 500;
            dialog->Tick();
            if (titles.back() != dialog->windowTitle()) {
                titles.push_back(dialog->windowTitle());
            }
        }
    });
    // When time runs out the dialog answers mrIgnore, even though neither of its buttons is
    // Ignore.
    EXPECT_EQ(mrIgnore,
              DfxMessageDlg("Stop process?", TMsgDlgType::mtConfirmation,
                            DfxButtons({mbOK, mbCancel}), 2, "Quillmark", 10000, nullptr, 0));
    ASSERT_EQ(10u, titles.size());
    for (int s = 10; s >= 1; --s) {
        EXPECT_EQ(QString("Quillmark, time remaining: %1").arg(s),
                  titles[static_cast<std::size_t>(10 - s)]);
    }
}

TEST_F(MsgDialog, EnterAndEscapeBothAnswerTheFocusedSecondButton) {
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        WhenShown([key] {
            TDfxMsgDialog* dialog = ShownDialog();
            ASSERT_NE(nullptr, dialog);
            // Default index 2 puts the focus on the second button, and an empty caption leaves the
            // application's display name as the title.
            EXPECT_EQ("Cancel", dialog->FocusButton()->objectName());
            EXPECT_EQ(dialog->windowTitle(), QApplication::applicationDisplayName());
            QTest::keyClick(dialog, static_cast<Qt::Key>(key));
        });
        EXPECT_EQ(mrCancel, DfxMessageDlg("OK to delete the selected Items?",
                                          TMsgDlgType::mtConfirmation, DfxButtons({mbOK, mbCancel}),
                                          2, "", uint32_t(-1), nullptr, DFX_DLG_FOREGROUND));
    }
    WhenShown([] { QTest::keyClick(ShownDialog(), Qt::Key_Escape); });
    EXPECT_FALSE(DfxConfirmYesNo("Stop process?", "", 0, nullptr, 0));
    WhenShown([] { ShownDialog()->findChild<QPushButton*>("Yes")->click(); });
    EXPECT_TRUE(DfxConfirmYesNo("Stop process?", "", 0, nullptr, 0));
}

TEST_F(MsgDialog, EnterAnswersTheButtonThatHasTheFocusTheCloseBoxCancels) {
    WhenShown([] {
        auto* ok = ShownDialog()->findChild<QPushButton*>("OK");
        ok->setFocus(); // the user tabbed to OK
        QTest::keyClick(ok, Qt::Key_Return);
    });
    EXPECT_TRUE(DfxConfirmOkCancel("OK to delete the selected Items?", "", 0, nullptr, 0));
    WhenShown([] { ShownDialog()->close(); });
    EXPECT_EQ(mrCancel, DfxMessageDlg("Stop process?", TMsgDlgType::mtConfirmation,
                                      DfxButtons({mbYes, mbNo}), 2, "", 0, nullptr, 0));
}

TEST_F(MsgDialog, TheOwnerGoingAwayDuringTheQuestionLeavesTheDialogAnswering) {
    auto* owner = new QWidget;
    owner->show();
    owner->activateWindow();
    QApplication::setActiveWindow(owner);
    // The owner is deleted inside the modal loop, and the click is queued one turn later so it
    // reaches a dialog that has already lived through the deletion.
    WhenShown([owner] {
        delete owner;
        QTimer::singleShot(0, qApp, [] { ShownDialog()->findChild<QPushButton*>("OK")->click(); });
    });
    EXPECT_TRUE(DfxConfirmOkCancel("OK to delete the selected Items?", "", 0, nullptr, 0));
}

TEST_F(MsgDialog, AVeryLongMessageShowsItsStart) {
    const std::string item(1000000, 'x'); // a bad line of a file, quoted in the message
    auto dialog = CreateDfxMsgDialog(nullptr, "Invalid level (2) for item \"" + item + "\"",
                                     TMsgDlgType::mtError, DfxButtons({mbOK}), 1, "", 0, false, 0);
    const QString shown = dialog->findChild<QLabel*>("Message")->text();
    EXPECT_TRUE(shown.startsWith("Invalid level (2) for item \"xxx"));
    EXPECT_TRUE(shown.endsWith("xxx..."));
    // The million-character message is cropped to 2000 characters plus "...", giving 2003.
    EXPECT_EQ(2003, shown.size());
}

TEST_F(MsgDialog, EachTypeAsksForItsSystemSound) {
    const std::pair<TMsgDlgType, const char*> cases[] = {
        {TMsgDlgType::mtWarning, "SystemExclamation"},
        {TMsgDlgType::mtError, "SystemHand"},
        {TMsgDlgType::mtInformation, "SystemAsterisk"},
        {TMsgDlgType::mtConfirmation, "SystemQuestion"},
        {TMsgDlgType::mtCustom, ".Default"},
    };
    for (const auto& [type, alias] : cases) {
        WhenShown([] { ShownDialog()->findChild<QPushButton*>("OK")->click(); });
        DfxMessageDlg("Sound", type, DfxButtons({mbOK}), 1, "", 0, nullptr, 0);
        EXPECT_EQ(alias, lab::test::LastSoundAlias());
    }
}

TEST_F(MsgDialog, ButtonsCarryTheirNamesCaptionsAndResults) {
    // 0x7FF sets all eleven button bits, and default index 11 puts the focus on the last one,
    // Help, while OK stays the default button.
    auto dialog = CreateDfxMsgDialog(nullptr, "All of them", TMsgDlgType::mtCustom, 0x7FF, 11, "x",
                                     0, false, 0);
    const char* names[] = {"Yes",    "No",  "OK",      "Cancel",   "Abort", "Retry",
                           "Ignore", "All", "NoToAll", "YesToAll", "Help"};
    const char* captions[] = {"&Yes",    "&No",  "OK",         "Cancel",      "&Abort", "&Retry",
                              "&Ignore", "&All", "N&o to All", "Yes to &All", "&Help"};
    for (int i = 0; i < 11; ++i) {
        auto* b = dialog->findChild<QPushButton*>(names[i]);
        ASSERT_NE(nullptr, b) << names[i];
        EXPECT_EQ(captions[i], b->text().toStdString());
    }
    EXPECT_EQ("Help", dialog->FocusButton()->objectName());
    EXPECT_EQ(nullptr, dialog->findChild<QLabel*>("Image")) << "a custom message has no icon";
    EXPECT_TRUE(dialog->findChild<QPushButton*>("OK")->isDefault());
    std::vector<int> results;
    bool helped = false;
    QObject::connect(dialog.get(), &TDfxMsgDialog::helpRequested, [&] { helped = true; });
    for (int i = 0; i < 11; ++i) {
        WhenShown([&, i] {
            ShownDialog()->findChild<QPushButton*>(names[i])->click();
            if (i == 10) {
                ShownDialog()->findChild<QPushButton*>("No")->click(); // Help did not close it
            }
        });
        results.push_back(dialog->ShowTimedModal());
    }
    // Each click returns its button's modal result; Help only raises helpRequested and leaves the
    // dialog open, so the last run ends with No's 7.
    EXPECT_EQ((std::vector<int>{6, 7, 1, 2, 3, 4, 5, 8, 9, 10, 7}), results);
    EXPECT_TRUE(helped);
    dialog->show();
    // Calling ShowTimedModal on a dialog that is already visible throws instead of opening a
    // second loop.
    EXPECT_THROW(dialog->ShowTimedModal(), std::logic_error);
    dialog->hide();
}

TEST_F(MsgDialog, SavedResponsesAnswerWithoutAsking) {
    testsupport::LabBuilder lab;
    lab.Write();
    TRegIniFile store("\\Software\\Tarvel Quillmark 1.0\\");
    bool asked = false;
    WhenShown([&] {
        asked = true;
        TDfxMsgDialog* dialog = ShownDialog();
        dialog->findChild<QCheckBox*>("CheckBox")->setChecked(true);
        dialog->findChild<QPushButton*>("Yes")->click();
    });
    // Checking the box and answering Yes stores mrYes, 6, in the section Saved Dialog Responses
    // under the caption "Replace files"; the next call with that caption returns it without
    // showing the dialog.
    EXPECT_EQ(mrYes, DfxMessageDlg("Replace?", TMsgDlgType::mtWarning, DfxButtons({mbYes, mbNo}), 1,
                                   "Replace files", 0, &store, 0));
    EXPECT_TRUE(asked);
    EXPECT_EQ("6", store.ReadString("Saved Dialog Responses", "Replace files", ""));
    asked = false;
    EXPECT_EQ(mrYes, DfxMessageDlg("Replace?", TMsgDlgType::mtWarning, DfxButtons({mbYes, mbNo}), 1,
                                   "Replace files", 0, &store, 0));
    EXPECT_FALSE(asked) << "the saved answer was given";

    // A saved value that is not a usable result, negative or non-numeric, is ignored: the dialog
    // is shown, and because the box stays unchecked the stored text is left as it was.
    for (const char* saved : {"-1", "not a number"}) {
        store.WriteString("Saved Dialog Responses", "Other", saved);
        WhenShown([&] { ShownDialog()->findChild<QPushButton*>("No")->click(); });
        EXPECT_EQ(mrNo, DfxMessageDlg("Other?", TMsgDlgType::mtWarning, DfxButtons({mbYes, mbNo}),
                                      1, "Other", 0, &store, 0));
        EXPECT_EQ(saved, store.ReadString("Saved Dialog Responses", "Other", ""))
            << "unchecked: nothing stored";
    }
}

TEST_F(MsgDialog, TheProgramEndingGivesCancel) {
    // Ending the event loop while the dialog waits is answered as mrCancel.
    WhenShown([] { QCoreApplication::exit(0); });
    EXPECT_EQ(mrCancel, DfxMessageDlg("Still there?", TMsgDlgType::mtInformation,
                                      DfxButtons({mbOK}), 1, "", 0, nullptr, 0));
}

TEST_F(MsgDialog, TheSeamAnswersForTests) {
    // The seeded mrOk is returned and the message is kept for LastMessage, with no step queued to
    // click anything.
    TDfxMessageSeam::SetNextAnswer(mrOk);
    EXPECT_TRUE(
        DfxConfirmOkCancel("OK to delete the selected Items?", "", uint32_t(-1), nullptr, 1));
    EXPECT_EQ("OK to delete the selected Items?", TDfxMessageSeam::LastMessage());
}
