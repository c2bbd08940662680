/*
 * A separate help window that browses pages inside the mounted help resource. It has a contents
 * tree built from the contents file, back and forward buttons, and a word search. The constructor
 * loads every listed page once into FPages; that order is the tree's order and the index space for
 * the search results in FFound. Browser navigation drives PageShown, which keeps the tree
 * selection and window title in step. Links inside the resource stay in the browser, and any other
 * link goes to DfxOpenAddress.
 */
#include "HelpViewerFrm.h"

#include "controls/QtTextDfx.h"
#include "controls/ShellOpenDfx.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// A missing or unreadable resource gives an empty string. A missing contents file then yields no
// pages, and a missing page gets an empty title and text.
QString ReadResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// The icon comes from the parent's style, so the parent must not be null.
QToolButton* NewButton(QWidget* parent, const char* name, const QString& text,
                       QStyle::StandardPixmap icon) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

} // namespace

THelpViewerForm::THelpViewerForm(QWidget* owner, const QString& root)
    : QWidget(owner, Qt::Window), FRoot(root) {
    setObjectName("HelpViewerForm");
    setWindowTitle("Quillmark Help");
    tbBack = NewButton(this, "tbBack", "&Back", QStyle::SP_ArrowBack);
    tbForward = NewButton(this, "tbForward", "&Forward", QStyle::SP_ArrowForward);
    tbContents = NewButton(this, "tbContents", "&Contents", QStyle::SP_DirHomeIcon);
    edSearch = new QLineEdit(this);
    edSearch->setObjectName("edSearch");
    edSearch->setPlaceholderText("Search the help");
    edSearch->setClearButtonEnabled(true);
    btSearch = NewButton(this, "btSearch", "&Search", QStyle::SP_FileDialogContentsView);
    tvContents = new QTreeWidget(this);
    tvContents->setObjectName("tvContents");
    tvContents->setHeaderHidden(true);
    lbSearchResults = new QListWidget(this);
    lbSearchResults->setObjectName("lbSearchResults");
    Tabs = new QTabWidget(this);
    Tabs->setObjectName("Tabs");
    Tabs->addTab(tvContents, "Contents");
    Tabs->addTab(lbSearchResults, "Search");
    Browser = new QTextBrowser(this);
    Browser->setObjectName("Browser");
    // With link following off, every click goes through LinkClicked, which decides between the
    // browser and an outside opener.
    Browser->setOpenLinks(false); // our own pages here, web and mail addresses outside

    auto* bar = new QHBoxLayout;
    bar->addWidget(tbBack);
    bar->addWidget(tbForward);
    bar->addWidget(tbContents);
    bar->addStretch();
    bar->addWidget(edSearch, 1);
    bar->addWidget(btSearch);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(Tabs);
    splitter->addWidget(Browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 640});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);
    resize(960, 640);

    connect(tbBack, &QToolButton::clicked, Browser, &QTextBrowser::backward);
    connect(tbForward, &QToolButton::clicked, Browser, &QTextBrowser::forward);
    connect(tbContents, &QToolButton::clicked, this, [this] { ShowTopic(kDfxHelpWelcomeTopic); });
    // Back and forward follow the browser's history signals. They start disabled because nothing
    // has been shown yet.
    connect(Browser, &QTextBrowser::backwardAvailable, tbBack, &QToolButton::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, tbForward, &QToolButton::setEnabled);
    connect(Browser, &QTextBrowser::anchorClicked, this, &THelpViewerForm::LinkClicked);
    connect(Browser, &QTextBrowser::sourceChanged, this, &THelpViewerForm::PageShown);
    // Both activation and a single click open the item's topic, which is stored in UserRole.
    connect(tvContents, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        ShowTopic(item->data(0, Qt::UserRole).toString().toStdString());
    });
    connect(tvContents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        ShowTopic(item->data(0, Qt::UserRole).toString().toStdString());
    });
    connect(edSearch, &QLineEdit::returnPressed, this, [this] { Search(edSearch->text()); });
    connect(btSearch, &QToolButton::clicked, this, [this] { Search(edSearch->text()); });
    connect(lbSearchResults, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { ShowSearchResult(lbSearchResults->row(item)); });
    connect(lbSearchResults, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ShowSearchResult(lbSearchResults->row(item)); });
    tbBack->setEnabled(false);
    tbForward->setEnabled(false);
    // This must come after tvContents exists, because LoadPages fills it.
    LoadPages();
}

THelpViewerForm::~THelpViewerForm() = default;

void THelpViewerForm::LoadPages() {
    const std::vector<TDfxHelpContentsEntry> contents =
        DfxParseHelpContents(ReadResource(":" + FRoot + kDfxHelpContentsFile).toStdString());
    // parents[k] is the latest item at level k. Resizing to the entry's level drops the deeper
    // ones, so back() is the parent. For example, levels 0, 1, 1, 0 put the two level-1 items
    // under the first item and the last item at the top level. The parser's cap on levels keeps
    // back() valid.
    std::vector<QTreeWidgetItem*> parents; // the last item of each level
    for (const TDfxHelpContentsEntry& entry : contents) {
        const QString html = ReadResource(":" + FRoot + QString::fromStdString(entry.Topic));
        QTextDocument document;
        document.setHtml(html);
        // Each page's title and plain text are taken once here by parsing its HTML, so the search
        // needs no further reads.
        Page page{entry.Topic,
                  {document.metaInformation(QTextDocument::DocumentTitle), document.toPlainText()}};
        auto* item = new QTreeWidgetItem(QStringList(page.Content.Title));
        item->setData(0, Qt::UserRole, QString::fromStdString(entry.Topic));
        parents.resize(static_cast<std::size_t>(entry.Level));
        if (parents.empty()) {
            tvContents->addTopLevelItem(item);
        } else {
            parents.back()->addChild(item);
        }
        parents.push_back(item);
        FPages.push_back(std::move(page));
    }
    tvContents->expandToDepth(0);
}

QUrl THelpViewerForm::TopicUrl(const std::string& topic) const {
    return QUrl("qrc:" + FRoot + QString::fromStdString(topic));
}

bool THelpViewerForm::ShowTopic(const std::string& topic) {
    // The #fragment is removed only for the existence check. The full topic, anchor included, goes
    // to the browser so that it scrolls to the anchor.
    const std::string page = topic.substr(0, topic.find('#'));
    if (!QFile::exists(":" + FRoot + QString::fromStdString(page))) {
        return false;
    }
    Browser->setSource(TopicUrl(topic));
    return true;
}

std::string THelpViewerForm::CurrentTopic() const {
    return TopicOf(Browser->source());
}

std::string THelpViewerForm::TopicOf(const QUrl& url) const {
    const QString path = url.path();
    // A path outside FRoot is returned whole, so it matches no contents item.
    return path.startsWith(FRoot) ? path.mid(FRoot.size()).toStdString() : path.toStdString();
}

void THelpViewerForm::LinkClicked(const QUrl& url) {
    // Relative links are resolved against the current page. Links that stay in qrc are shown in
    // the browser, and any other scheme leaves the program through DfxOpenAddress.
    const QUrl target = Browser->source().resolved(url);
    if (target.scheme() == "qrc") {
        Browser->setSource(target);
    } else {
        DfxOpenAddress(FromQt(url.toString()));
    }
}

void THelpViewerForm::PageShown(const QUrl& url) {
    // The page's own address: the signal may come before the browser's source changes.
    const QString topic = QString::fromStdString(TopicOf(url));
    // The URL path carries no fragment, so "page.html#part" selects the item of "page.html". A
    // topic not in the contents leaves the selection as it was.
    for (QTreeWidgetItemIterator it(tvContents); *it != nullptr; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == topic) {
            tvContents->setCurrentItem(*it);
            break;
        }
    }
    const QString title = Browser->documentTitle();
    setWindowTitle(title.isEmpty() ? "Quillmark Help" : "Quillmark Help - " + title);
}

void THelpViewerForm::Search(const QString& query) {
    // Writing the query back into the box means a search started from code shows its words, and
    // ShowSearchResult later reads them from there.
    edSearch->setText(query);
    std::vector<TDfxHelpPage> pages;
    pages.reserve(FPages.size());
    for (const Page& page : FPages) {
        pages.push_back(page.Content);
    }
    // FFound[row] is the FPages index for each result row, and it lines up with the rows added
    // just below.
    FFound = DfxSearchHelp(pages, query);
    lbSearchResults->clear();
    for (int index : FFound) {
        lbSearchResults->addItem(FPages[static_cast<std::size_t>(index)].Content.Title);
    }
    // The placeholder is only added when FFound is empty, and ShowSearchResult's bounds check
    // ignores its row. Its flags also make it unselectable.
    if (FFound.empty() && !query.trimmed().isEmpty()) {
        lbSearchResults->addItem("(no page holds every word)");
        lbSearchResults->item(0)->setFlags(Qt::NoItemFlags);
    }
    Tabs->setCurrentWidget(lbSearchResults);
}

void THelpViewerForm::ShowSearchResult(int row) {
    // Rows outside FFound, such as the placeholder row when nothing was found, are ignored.
    if (row < 0 || row >= static_cast<int>(FFound.size())) {
        return;
    }
    ShowTopic(FPages[static_cast<std::size_t>(FFound[static_cast<std::size_t>(row)])].Topic);
    // Marks the first word of the search on the page.
    const QStringList words = edSearch->text().split(' ', Qt::SkipEmptyParts);
    if (!words.isEmpty()) {
        Browser->find(words.constFirst());
    }
}
