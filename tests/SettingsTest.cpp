/*
 * Tests how settings move between the lab's per-user registry file, the settings dialog and the
 * first-run flags, and also covers the browse buttons and window placement. Before each test the
 * fixture writes a clean lab and forgets any queued message or file-dialog answers. StoreText
 * writes a setting straight into the Settings key, so the next TFrmSettings reads it when it is
 * built. Assertions search the text of HKCU.reg to see exactly what was stored and in which
 * format. Message boxes and file dialogs go through seams whose next answer is set beforehand, so
 * no window waits for input.
 */
#include "app/MachineSettings.h"
#include "app/SettingsStore.h"

#include "controls/DialogsDFX.h"
#include "controls/EditFieldsDfx.h"
#include "controls/FileDialogDfx.h"
#include "controls/FormPlacementDfx.h"
#include "engine/RegIniFileDfx.h"
#include "engine/RegistryDfx.h"
#include "support/IniFileDfx.h"
#include "support/LabBuilder.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using testsupport::ReadFile;

namespace {

const std::string kSettings = "\\Software\\Tarvel Quillmark 1.0\\Settings";

// Writes through a fresh registry object, opened with the flag that lets it create the key. An
// ASSERT failure here ends only this helper, not the calling test.
void StoreText(const std::string& name, const std::string& value) {
    TDfxRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettings, true));
    reg.WriteString(name, value);
}

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        lab.Write();
        // Clears answers and messages left by an earlier test, so each test starts with empty
        // seams.
        TDfxMessageSeam::Forget();
        TDfxFileDialogSeam::Forget();
    }
    // Reads the file again on every call, so it reflects every write made so far.
    std::string CurrentUserFile() const {
        return ReadFile(lab.ConfigHome() + "/Quillmark/HKCU.reg");
    }
    testsupport::LabBuilder lab;
};

} // namespace

TEST_F(Settings, AFirstStartOnACleanAccount) {
    EXPECT_FALSE(IsFirstRun()) << "no key at all: a failure answers false";
    TRegIniFile ini(DFX_PROGRAM_KEY); // as the main window makes it at start
    // Building TRegIniFile on the program key is what makes IsFirstRun answer true.
    EXPECT_TRUE(IsFirstRun());
    EXPECT_FALSE(ReadShowTips());
    // FirstTimeRun is stored as the text "1" and ShowTipsNextTime as a DWORD, as the file check
    // below shows.
    MarkFirstRun();
    WriteShowTips(true);
    EXPECT_FALSE(IsFirstRun());
    EXPECT_TRUE(ReadShowTips());
    std::string file = CurrentUserFile();
    EXPECT_NE(std::string::npos,
              file.find("[HKEY_CURRENT_USER\\Software\\Tarvel Quillmark 1.0]\r\n"
                        "\"FirstTimeRun\"=\"1\"\r\n\"ShowTipsNextTime\"=dword:00000001\r\n"));
    EXPECT_EQ(std::string::npos, file.find("Settings]"))
        << "the Settings key comes with the first write";
    WriteShowTips(false);
    EXPECT_FALSE(ReadShowTips());
}

TEST_F(Settings, AbortOnFailureReadsAsAnInteger) {
    struct Case {
        const char* stored;
        bool checked;
    } cases[] = {{"1", true}, {"5", true}, {"0", false}, {"yes", false}, {"", false}};
    for (const Case& c : cases) {
        StoreText("AbortOnFailure", c.stored);
        TFrmSettings dialog;
        EXPECT_EQ(c.checked, dialog.cbAbortOnFailure->isChecked()) << c.stored;
    }
}

TEST_F(Settings, RunsAtScaleAreStoredAsTextAndReadWithinTheirRange) {
    struct Case {
        const char* atOnce;
        const char* giveUp;
        int atOnceShown;
        int giveUpShown;
    } cases[] = {{"8", "30", 8, 30}, {"500", "-4", 64, 0}, {"abc", "", 1, 0}};
    for (const Case& c : cases) {
        StoreText("MachinesAtOnce", c.atOnce);
        StoreText("GiveUpAfterSeconds", c.giveUp);
        TFrmSettings dialog;
        EXPECT_EQ(c.atOnceShown, dialog.seMachinesAtOnce->value()) << c.atOnce;
        EXPECT_EQ(c.giveUpShown, dialog.seGiveUpAfter->value()) << c.giveUp;
    }
    TFrmSettings dialog;
    dialog.show();
    dialog.seMachinesAtOnce->setValue(16);
    dialog.seGiveUpAfter->setValue(120);
    // OK writes both numbers back as text, not as DWORDs.
    dialog.btnOk->click();
    EXPECT_NE(std::string::npos, CurrentUserFile().find("\"MachinesAtOnce\"=\"16\""));
    EXPECT_NE(std::string::npos, CurrentUserFile().find("\"GiveUpAfterSeconds\"=\"120\""));
}

TEST_F(Settings, AValueOfTheWrongTypeGivesTheReadError) {
    // Every setting is text, the flag included: a number stored by hand is a read failure.
    for (const char* name : {"DefaultFolder", "AbortOnFailure"}) {
        lab.Write(); // a clean account
        TDfxRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kSettings, true));
        // A DWORD where text is expected makes the dialog's read fail.
        reg.WriteInteger(name, 7);
        TDfxMessageSeam::Forget();
        // The read error shows a message box. Its answer is queued before the dialog is built
        // because the reading happens in the constructor.
        TDfxMessageSeam::SetNextAnswer(mrOk);
        TFrmSettings dialog;
        EXPECT_EQ("Unable to read settings from Registry\n"
                  "HKEY_CURRENT_USER\\Software\\Tarvel Quillmark 1.0\\Settings\\",
                  TDfxMessageSeam::LastMessage())
            << name;
        // After the failure both fields keep their empty defaults.
        EXPECT_EQ("", dialog.DefaultDirectoryEdit->Text());
        EXPECT_FALSE(dialog.cbAbortOnFailure->isChecked());
    }
}

TEST_F(Settings, OkStoresCancelRestoresTheCloseBoxDoesNeither) {
    StoreText("DefaultFolder", "C:\\Backups");
    TFrmSettings dialog;
    auto edit = [&](const std::string& folder, bool abort) {
        dialog.DefaultDirectoryEdit->SetText(folder);
        dialog.cbAbortOnFailure->setChecked(abort);
    };
    dialog.show();
    // Quotes and backslashes come out escaped in the .reg text, as the expected strings show.
    edit("\"C:\\Quoted\"", true);
    dialog.btnOk->click();
    EXPECT_NE(std::string::npos,
              CurrentUserFile().find("\"DefaultFolder\"=\"\\\"C:\\\\Quoted\\\"\""));
    EXPECT_NE(std::string::npos, CurrentUserFile().find("\"AbortOnFailure\"=\"1\""));

    dialog.show();
    edit("D:\\Elsewhere", false);
    // Cancel puts the last stored values back into the fields.
    dialog.btnCancel->click();
    EXPECT_EQ("\"C:\\Quoted\"", dialog.DefaultDirectoryEdit->Text());
    EXPECT_TRUE(dialog.cbAbortOnFailure->isChecked());

    dialog.show();
    edit("E:\\Unsaved", false);
    // Closing by the window's close box keeps the edited text in this dialog but stores nothing,
    // and a new dialog reads the value stored by OK.
    dialog.close();
    EXPECT_EQ("E:\\Unsaved", dialog.DefaultDirectoryEdit->Text()) << "kept for the action runner";
    EXPECT_NE(std::string::npos,
              CurrentUserFile().find("\"DefaultFolder\"=\"\\\"C:\\\\Quoted\\\"\""));
    TFrmSettings again;
    EXPECT_EQ("\"C:\\Quoted\"", again.DefaultDirectoryEdit->Text());
}

TEST_F(Settings, BrowseButtonsFillTheFields) {
    TFrmSettings dialog;
    // The next file dialog returns this name, and the enum-file browse adds the .dat extension it
    // lacks.
    TDfxFileDialogSeam::SetNextFileName("/data/Machines");
    dialog.edDefaultEnum->BrowseButton()->click();
    EXPECT_EQ("/data/Machines.dat", dialog.edDefaultEnum->Text());
    TDfxFileDialogSeam::SetNextFileName("C:\\Backups\\Favorites");
    dialog.DefaultDirectoryEdit->BrowseButton()->click();
    EXPECT_EQ("C:\\Backups\\Favorites", dialog.DefaultDirectoryEdit->Text());
    TDfxFileDialogSeam::SetNextFileName(""); // cancelled
    dialog.DefaultDirectoryEdit->BrowseButton()->click();
    EXPECT_EQ("C:\\Backups\\Favorites", dialog.DefaultDirectoryEdit->Text())
        << "cancelled: unchanged";
    // The folder browse asked for a folder dialog.
    EXPECT_EQ(TDfxFileDialogKind::Folder, TDfxFileDialogSeam::LastOptions().Kind);
    // Each Name|pattern pair becomes one Qt filter: the semicolon-separated patterns are joined by
    // spaces and placed in brackets after the name.
    EXPECT_EQ(QStringList({"Enumerate Data (*.dat)", "All Files (*.* *)"}),
              DfxQtNameFilters("Enumerate Data|*.dat|All Files|*.*;*"));
}

TEST_F(Settings, WindowPlacementPerScreenResolution) {
    std::string file = lab.Scratch() + "/Settings.ini";
    // An existing section that writing the placement must leave untouched.
    testsupport::WriteFile(file, "[Other]\r\nKeep=me\r\n");
    {
        TIniFile ini(file);
        // Each resolution gets its own five keys, named after the form and the width x height, all
        // in one section.
        DfxWritePlacement(ini, "MainForm", 1024, 768, {10, 20, 820, 566, 0});
        DfxWritePlacement(ini, "MainForm", 1920, 1080, {100, 50, 1000, 700, 2});
        ASSERT_TRUE(ini.UpdateFile());
    }
    std::string text = ReadFile(file);
    EXPECT_NE(std::string::npos, text.find("[Other]\r\nKeep=me\r\n"));
    EXPECT_NE(std::string::npos,
              text.find("[MainForm_Positions]\r\nMainForm_1024x768_Left=10\r\n"
                        "MainForm_1024x768_Top=20\r\nMainForm_1024x768_Width=820\r\n"
                        "MainForm_1024x768_Height=566\r\nMainForm_1024x768_State=0\r\n"));
    TIniFile ini(file);
    TWindowPlacement p;
    ASSERT_TRUE(DfxReadPlacement(ini, "MainForm", 1920, 1080, p));
    EXPECT_EQ((TWindowPlacement{100, 50, 1000, 700, 2}), p);
    // Nothing is stored for 800x600, so the read fails.
    EXPECT_FALSE(DfxReadPlacement(ini, "MainForm", 800, 600, p));

    struct Case {
        TWindowPlacement stored;
        TWindowPlacement fitted;
    } cases[] = {
        {{10, 20, 820, 566, 0}, {10, 20, 820, 566, 0}},
        {{-500, 5000, 820, 566, 1}, {0, 202, 820, 566, 0}}, // off the screen, minimized
        {{0, 0, 3000, 100, 2}, {0, 0, 1024, 566, 2}},       // too large, too small
    };
    // In the second case the window off the screen is brought back inside it: left becomes 0 and
    // top becomes 768 - 566 = 202, and the minimized state comes back as 0. In the third case the
    // width of 3000 is cut to the screen's 1024 and the height of 100 is raised to the minimum of
    // 566.
    for (const Case& c : cases) {
        EXPECT_EQ(c.fitted, DfxFitPlacement(c.stored, {0, 0, 1024, 768}, 820, 566));
    }

    QWidget window;
    window.setMinimumSize(300, 200);
    window.setGeometry(40, 60, 500, 400);
    TFormPlacement placement(lab.Scratch() + "/Placement.ini", "MainForm");
    EXPECT_FALSE(placement.Restore(&window)) << "nothing stored yet";
    // Save stores the window's geometry, and Restore onto a fresh widget gives back its 500x400
    // size.
    ASSERT_TRUE(placement.Save(&window));
    QWidget restored;
    restored.setMinimumSize(300, 200);
    ASSERT_TRUE(placement.Restore(&restored));
    EXPECT_EQ(QSize(500, 400), restored.size());
}
