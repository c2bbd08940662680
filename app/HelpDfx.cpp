/*
 * Opens the help file as a Qt binary resource mounted under kDfxHelpRoot, and shows it in one
 * THelpViewerForm kept by each TDfxHelp. Every Show method goes through Open. Open checks that the
 * file exists, and it mounts the file again when the path differs from the one mounted now. It
 * then makes the viewer on first use and brings it to the front. FMounted records which file is
 * registered, so Unmount, and the destructor through it, unregister exactly that file.
 */
#include "HelpDfx.h"

#include "HelpTopicsDfx.h"
#include "HelpViewerFrm.h"

#include "controls/DialogsDFX.h"
#include "controls/QtTextDfx.h"

#include <QFileInfo>
#include <QResource>

// Open picks between these two by origin: Menu takes the first and ToolBar the second. ShowKeyword
// always passes Menu, so a keyword request that finds no file shows the first one.
const char* const kDfxHelpMissingFromMenu =
    "Help file not found in Tarvel Quillmark directory (Help.chm)";
const char* const kDfxHelpMissingFromToolBar =
    "Help file not found in Tarvel Quillmark Backup directory (Help.chm)";

namespace {

QString MountRoot() {
    QString root = kDfxHelpRoot;
    root.chop(1); // registerResource takes the root without its final "/"
    return root;
}

} // namespace

// Nothing is mounted and no viewer exists until the first Show call, so building a TDfxHelp for a
// missing file raises no error.
TDfxHelp::TDfxHelp(QWidget* owner, std::string helpFilePath)
    : QObject(owner), FOwner(owner), FHelpFilePath(std::move(helpFilePath)) {}

TDfxHelp::~TDfxHelp() {
    delete FViewer; // its pages come from the help file, which goes now
    Unmount();
}

// Only the path is stored. The next Open sees that it differs from FMounted, and it unmounts the
// old file and mounts this one.
void TDfxHelp::SetHelpFilePath(const std::string& path) {
    FHelpFilePath = path;
}

// With nothing mounted, FMounted is empty and this does nothing, so calling it twice is harmless.
// Clearing FMounted makes the next Open register again.
void TDfxHelp::Unmount() {
    if (!FMounted.empty()) {
        QResource::unregisterResource(ToQt(FMounted), MountRoot());
        FMounted.clear();
    }
}

bool TDfxHelp::Open(THelpOrigin origin) {
    // The missing-file check comes first, so a vanished file is reported even while an older copy
    // is still mounted.
    if (!QFileInfo(ToQt(FHelpFilePath)).isFile()) {
        DfxShowMessage(TMsgDlgType::mtError, origin == THelpOrigin::Menu
                                                 ? kDfxHelpMissingFromMenu
                                                 : kDfxHelpMissingFromToolBar);
        return false;
    }
    // The viewer is deleted before the unmount because it read its contents and page texts from
    // the mounted file in its constructor. FViewer is a QPointer, so after the delete it reads
    // null, and a fresh viewer is built below.
    if (FMounted != FHelpFilePath) {
        delete FViewer;
        Unmount();
        // When registration fails, FMounted stays empty because Unmount cleared it, so the next
        // call tries to register again.
        if (!QResource::registerResource(ToQt(FHelpFilePath), MountRoot())) {
            DfxShowMessage(TMsgDlgType::mtError,
                           "The help file " + FHelpFilePath +
                               " cannot be read. Install Quillmark again to repair it.");
            return false;
        }
        FMounted = FHelpFilePath;
    }
    // The viewer is parented to the owner. If the owner destroys it first, the QPointer turns
    // null, and a new viewer is made here.
    if (FViewer == nullptr) {
        FViewer = new THelpViewerForm(FOwner, kDfxHelpRoot); // owned by the owner window
    }
    FViewer->show();
    FViewer->raise();
    FViewer->activateWindow();
    return true;
}

bool TDfxHelp::ShowContents(THelpOrigin origin) {
    return ShowTopic(kDfxHelpWelcomeTopic, origin);
}

bool TDfxHelp::ShowKeyword(const std::string& keyword) {
    const std::string topic = DfxHelpTopicForKeyword(keyword);
    return ShowTopic(topic.empty() ? kDfxHelpWelcomeTopic : topic, THelpOrigin::Menu);
}

// The && keeps FViewer from being used when Open failed. Open returning true guarantees that
// FViewer is set. A topic missing from the file still leaves the viewer shown, but this returns
// false.
bool TDfxHelp::ShowTopic(const std::string& topic, THelpOrigin origin) {
    return Open(origin) && FViewer->ShowTopic(topic);
}
