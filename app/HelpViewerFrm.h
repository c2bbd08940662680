// The help viewer: the pages of the help file with their contents, back and
// forward, and a search through every page. A window of the program's own, so
// that the help needs no viewer of the system.
#pragma once

#include "HelpTopicsDfx.h"

#include <QWidget>

#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QToolButton;
class QTreeWidget;
class QUrl;

class THelpViewerForm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(THelpViewerForm)

public:
    // `root` is where the pages are mounted among the resources ("/quillmark-help/").
    THelpViewerForm(QWidget* owner, const QString& root);
    ~THelpViewerForm() override;

    // Shows a page ("welcome.html", or with "#section"); false for one the help file lacks.
    bool ShowTopic(const std::string& topic);
    // The page shown, without the root ("welcome.html").
    std::string CurrentTopic() const;
    // Fills the search field, searches, and lists the pages found.
    void Search(const QString& query);

    QToolButton* tbBack;
    QToolButton* tbForward;
    QToolButton* tbContents;
    QLineEdit* edSearch;
    QToolButton* btSearch;
    QTabWidget* Tabs;
    QTreeWidget* tvContents;
    QListWidget* lbSearchResults;
    QTextBrowser* Browser;

private:
    struct Page {
        std::string Topic;
        TDfxHelpPage Content;
    };
    void LoadPages();
    void LinkClicked(const QUrl& url);
    void PageShown(const QUrl& url);
    std::string TopicOf(const QUrl& url) const;
    void ShowSearchResult(int row);
    QUrl TopicUrl(const std::string& topic) const;

    QString FRoot;
    std::vector<Page> FPages; // in the order of the contents
    std::vector<int> FFound;  // the pages listed in lbSearchResults
};
