// A main window on a lab of its own, for the program's tests: the window's files
// (placement, machine lists) in the test's scratch folder, the help file the
// build put beside the test program, every seam emptied.
#pragma once

#include "LabBuilder.h"
#include "QtWait.h"

#include "app/FrmMain.h"
#include "app/HelpTopicsDfx.h"
#include "app/SettingsStore.h"
#include "controls/DialogsDFX.h"
#include "controls/FileDialogDfx.h"
#include "controls/InputBoxDfx.h"
#include "controls/ShellOpenDfx.h"
#include "engine/RegistryDfx.h"

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() {
        TDfxMessageSeam::Forget();
        TDfxFileDialogSeam::Forget();
        TDfxInputBoxSeam::Forget();
        TDfxShellOpenSeam::Forget();
        lab.Local("ADMINPC", "NORTHWIND");
    }
    ~MainWindowTest() override {
        window.reset();
        EXPECT_EQ(0, TDfxMessageSeam::AnswersLeft()) << "a message the test expected never came";
    }

    TMainWindowPlaces Places() const {
        return {lab.Scratch() + "/Settings.ini", GetApplicationDir() + kDfxHelpFileName,
                lab.Scratch() + "/Collect"};
    }
    // An account that has started the program before and switched the tips off.
    static void NotTheFirstStart() {
        MarkFirstRun();
        WriteShowTips(false);
    }
    // Makes the program's windows as the program does.
    TFrmMain& Open() {
        window = DfxCreateProgramForms(Places());
        return *window;
    }
    // Shows the window and lets its start-up run to the end; `answers` are the
    // messages the start-up asks, in order.
    TFrmMain& OpenAndStart(std::initializer_list<int> answers) {
        for (int answer : answers) {
            TDfxMessageSeam::SetNextAnswer(answer);
        }
        Open();
        window->show();
        EXPECT_TRUE(WaitFor([this] { return window->StartupSequenceRan(); }));
        window->activateWindow(); // its keys (F1, Alt+S, Alt+P) work in the active window
        EXPECT_TRUE(WaitFor([this] { return window->isActiveWindow(); }));
        return *window;
    }

    LabBuilder lab;
    std::unique_ptr<TFrmMain> window;
};

} // namespace testsupport
