// What the main window does once it is first shown: the Copy page's folder from
// the settings, the default enum file into the tree, the first-run notice, the
// Tip of the Day, and the offer to enumerate the network when the tree is empty.
#pragma once

#include <functional>

class TDirectoryEdit;
class TDfxTreeView;
class TFrmTipOfDay;
class TRegIniFile;

// Private messages of the main window, numbered from the first user message (1024).
constexpr int WM_STARTUP_SEQUENCE = 1024 + 103;

// The parts of the main window the sequence works on.
struct TStartupTargets {
    TRegIniFile* RegIni = nullptr;             // the program's settings
    TDirectoryEdit* CopyFolderField = nullptr; // DirectoryEditCopyFavorites
    TDfxTreeView* TreeView = nullptr;
    TFrmTipOfDay* TipDialog = nullptr;
    std::function<void()> EnumerateLan; // the "&Enumerate LAN" command
};

// Runs the steps in order. Only the first one raises (a "CopyFavoritesFolder" that
// is no text); the caller shows that failure and the sequence ends there.
void StartupSequence(const TStartupTargets& targets);

extern const char* const kDfxFirstRunMessage;
extern const char* const kDfxEmptyTreeQuestion;
