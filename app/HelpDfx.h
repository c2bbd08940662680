// The program's help: the one help file beside the executable, shown in the
// program's own viewer, opened at its contents or at the topic of a control's
// help keyword.
#pragma once

#include "HelpViewerFrm.h"

#include <QObject>
#include <QPointer>

#include <string>

class QWidget;

// Where the help was asked for: the two commands name their own missing-file message.
enum class THelpOrigin { Menu, ToolBar };

extern const char* const kDfxHelpMissingFromMenu;
extern const char* const kDfxHelpMissingFromToolBar;

class TDfxHelp final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDfxHelp)

public:
    // The viewer opens as a window of `owner`.
    TDfxHelp(QWidget* owner, std::string helpFilePath);
    // Unmounts the help file.
    ~TDfxHelp() override;

    const std::string& HelpFilePath() const { return FHelpFilePath; }
    void SetHelpFilePath(const std::string& path);

    // Each shows the help file's error message when it is missing or unreadable
    // and then returns false.
    bool ShowContents(THelpOrigin origin);
    // The topic of the keyword, or the contents for a keyword without one.
    bool ShowKeyword(const std::string& keyword);
    bool ShowTopic(const std::string& topic, THelpOrigin origin);

    // The viewer, once the help has been opened.
    THelpViewerForm* Viewer() const { return FViewer; }

private:
    bool Open(THelpOrigin origin);
    void Unmount();

    QWidget* FOwner;
    std::string FHelpFilePath;
    std::string FMounted; // the help file mounted now, or ""
    QPointer<THelpViewerForm> FViewer;
};
