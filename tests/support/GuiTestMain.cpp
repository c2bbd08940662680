// The widget tests' entry: a headless QApplication, then GoogleTest. No test
// ever starts a browser or a mail program: web and mail addresses are only kept.
#include "controls/ShellOpenDfx.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quillmark");
    TDfxShellOpenSeam::Intercept(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
