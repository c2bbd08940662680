// The program's rules that need no window: what a drop collects, which machines
// a queue lacks, what a Collect deletes, the caption order, which commands a run
// leaves, the action pages, the tips, the maker's addresses and the help file.
#include "app/ActionRunner.h"
#include "app/ContactDfx.h"
#include "app/HelpTopicsDfx.h"
#include "app/MachineAbout.h"
#include "app/QueueRulesDfx.h"
#include "app/TipsDfx.h"
#include "app/ToolbarImagesDfx.h"
#include "controls/ShellOpenDfx.h"
#include "discovery/TreeViewDfx.h"
#include "engine/FolderGuardDfx.h"
#include "engine/MachineActionDfx.h"
#include "engine/RunQueueDfx.h"
#include "engine/RegistryDfx.h"
#include "platform/WinApi.h"
#include "support/LabBuilder.h"

#include <QFile>
#include <QRegularExpression>
#include <QResource>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <set>

namespace {

// Turns each node into its text with DfxNodeText, keeping the input order, so collected machines
// compare against plain string lists; an empty list gives an empty result.
std::vector<std::string> Texts(const std::vector<const QTreeWidgetItem*>& nodes) {
    std::vector<std::string> texts;
    for (const QTreeWidgetItem* node : nodes) {
        texts.push_back(DfxNodeText(node));
    }
    return texts;
}

// Builds a queue row from a caption, an image index and one Information sub-item; the other fields
// stay fixed, so rows differ only in what a test sets. Image 2 is the default and is the image the
// Machines With Errors collect removes in these tests.
TListItem Item(const std::string& caption, int image = 2, const std::string& info = "") {
    return TListItem{caption, false, image, 0, -1, -1, {{info, -1}}, 0};
}

} // namespace

TEST(QueueRules, ADropCollectsTheMachinesByTheLevelOfTheFirstSelectedNode) {
    TDfxTreeView tree;
    // Each tab of indentation is one tree level: networks at level 0, domains at 1, machines at 2,
    // and DEEP sits at level 3 under C.
    ASSERT_EQ("", DfxLoadEnumText(&tree, testsupport::CrLfLines({"Net1", "\tD1", "\t\tA", "\t\tB",
                                                                 "\tD2", "\t\tC", "\t\t\tDEEP",
                                                                 "Net2", "\tD3", "\t\tE"})));
    // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a lambda that
    // returns a value; a missing node yields nullptr and the failure names its text.
    auto node = [&](const char* text, int level) {
        QTreeWidgetItem* found = nullptr;
        EXPECT_TRUE(DfxFindNodeByText(&tree, text, level, found)) << text;
        return found;
    };
    struct Case {
        QList<QTreeWidgetItem*> selection;
        std::vector<std::string> machines;
    };
    // The level of the first selected node picks the rule. For networks, every domain under Net1
    // and Net2 gives its machines: D1 gives A and B, D2 gives C but not DEEP, and D3 gives E.
    // Domains give their own machines in selection order, so D2 before D1 yields C, A, B.
    const Case cases[] = {
        {{node("Net1", 0), node("Net2", 0)}, {"A", "B", "C", "E"}}, // every domain of both
        {{node("D1", 1)}, {"A", "B"}},
        {{node("D2", 1), node("D1", 1)}, {"C", "A", "B"}}, // in selection order
        {{node("B", 2), node("A", 2)}, {"B", "A"}},
        {{node("DEEP", 3)}, {}}, // deeper levels bring nothing
        {{}, {}},
    };
    for (const Case& c : cases) {
        // The trace shows only the expected count, so the two empty cases share a label.
        SCOPED_TRACE(c.machines.size());
        EXPECT_EQ(c.machines, Texts(CollectDroppedMachines(c.selection)));
    }
}

TEST(QueueRules, OnlyMachinesTheQueueLacksAreAddedEachOnce) {
    const std::vector<TListItem> queue = {Item("a"), Item("PC1")};
    // Traced: A matches a in the queue regardless of case, B is new, b repeats B, pc1 matches PC1,
    // C is new, and the second B repeats. The first spelling of each new name is kept, giving B
    // and C.
    EXPECT_EQ((std::vector<std::string>{"B", "C"}),
              DfxMachinesNotQueued(queue, {"A", "B", "b", "pc1", "C", "B"}));
    // With an empty queue the candidate comes back unchanged, code-page letters included.
    EXPECT_EQ((std::vector<std::string>{"\xC9QUIPE"}), DfxMachinesNotQueued({}, {"\xC9QUIPE"}));
    EXPECT_TRUE(DfxMachinesNotQueued({Item("\xE9quipe")}, {"\xC9QUIPE"}).empty())
        << "letters of the Windows code page compare without regard to case too";
}

TEST(QueueRules, CollectDeletesFromTheLastItemToTheFirst) {
    const std::vector<TListItem> queue = {Item("A", 2), Item("B", 3), Item("C", 2)};
    // Indexes of rows whose image equals the given one, highest first, so deleting them in that
    // order never shifts a row still to be deleted: images 2, 3, 2 give rows 2 and 0.
    EXPECT_EQ((std::vector<int>{2, 0}), DfxCollectDeletions(queue, 2)); // "Machines With Errors"
    EXPECT_EQ((std::vector<int>{1}), DfxCollectDeletions(queue, 3));    // "Machines With No Errors"
    EXPECT_TRUE(DfxCollectDeletions({}, 2).empty());
}

TEST(QueueRules, TheCaptionOrderIsAscendingAndKeepsEqualCaptionsInPlace) {
    const std::vector<TListItem> items = {Item("b", 2, "1"), Item("a"), Item("b", 2, "2"),
                                          Item("c")};
    // Traced: a at row 1 comes first, then the two b rows in their own order 0 then 2 (their
    // information texts tell them apart), then c at row 3.
    EXPECT_EQ((std::vector<int>{1, 0, 2, 3}), DfxCaptionOrder(items));
    const std::vector<int> mixed = DfxCaptionOrder({Item("a"), Item("A")});
    // Captions that differ only in case get no fixed order here; the check is only that the result
    // holds both rows once each.
    EXPECT_EQ(2u, std::set<int>(mixed.begin(), mixed.end()).size());
}

TEST(QueueRules, ARunLeavesOnlyTheCommandsThatDoNotChangeTheItems) {
    const std::pair<TQueueCommand, bool> cases[] = {
        {TQueueCommand::OpenConnection, true},
        {TQueueCommand::CloseConnection, true},
        {TQueueCommand::SaveMachinesList, true},
        {TQueueCommand::AddManual, false},
        {TQueueCommand::Verify, false},
        {TQueueCommand::MachinesWithErrors, false},
        {TQueueCommand::MachinesWithNoErrors, false},
        {TQueueCommand::LoadMachinesList, false},
        {TQueueCommand::ClearSelected, false},
        {TQueueCommand::ClearAll, false},
    };
    for (const auto& [command, duringRun] : cases) {
        SCOPED_TRACE(static_cast<int>(command));
        // Every command is available outside a run; during a run only the connection commands and
        // saving stay, as each pair's flag says.
        EXPECT_TRUE(DfxQueueCommandAvailable(command, false));
        EXPECT_EQ(duringRun, DfxQueueCommandAvailable(command, true));
    }
}

TEST(QueueRules, EachActionHasItsPage) {
    // Action indexes 0 to 3 name their pages; an index outside that range gives an empty name, as
    // -1 and 4 show.
    EXPECT_STREQ("BackupFavorites", DfxActionPageName(0));
    EXPECT_STREQ("RestoreFavorites", DfxActionPageName(1));
    EXPECT_STREQ("CopyFavorites", DfxActionPageName(2));
    EXPECT_STREQ("ClearFavorites", DfxActionPageName(3));
    EXPECT_STREQ("", DfxActionPageName(-1));
    EXPECT_STREQ("", DfxActionPageName(4));
}

TEST(Tips, TwentyTwoTipsWithTheMakersContactLinesAtTheirPlaces) {
    const std::vector<std::string>& tips = DfxTips();
    // Exactly 22 tips; the first and last texts are checked word for word.
    ASSERT_EQ(22u, tips.size());
    EXPECT_EQ("You can scan you LAN for all available domains/workgroups and machines with the "
              "<b>Enumerate LAN</b> method.",
              tips[0]);
    EXPECT_EQ("If you got an error when processing a action, you may need more privileges on the "
              "remote machine to execute it",
              tips[21]);
    // Positions count tips from 1, hence the index position - 1 below.
    const std::pair<int, std::string> contacts[] = {{6, kDfxQuestionsPhone},
                                                    {9, kDfxGeneralEmail},
                                                    {11, kDfxSupportEmail},
                                                    {16, "www.tarvel.example"},
                                                    {17, kDfxFaxNumber}};
    for (const auto& [position, contact] : contacts) {
        EXPECT_NE(std::string::npos, tips[position - 1].find(contact)) << position;
    }
    // Invented contacts only: names reserved for examples, 555 numbers.
    for (const std::string& tip : tips) {
        if (tip.find('@') != std::string::npos || tip.find("www.") != std::string::npos) {
            EXPECT_NE(std::string::npos, tip.find(".example")) << tip;
        }
        if (tip.find("+1") != std::string::npos) {
            EXPECT_NE(std::string::npos, tip.find("555-01")) << tip;
        }
    }
}

// Only the b tags stay as markup; every other <, > and & is escaped, as the traced string shows.
TEST(Tips, OnlyBoldIsMarkup) {
    EXPECT_EQ("A <b>bold</b> &lt;i&gt;word&lt;/i&gt; &amp; more",
              DfxTipHtml("A <b>bold</b> <i>word</i> & more"));
}

TEST(Contacts, EveryAddressLiesUnderANameReservedForExamples) {
    // Each page address must parse as a URL whose host ends in .example, and each phone constant
    // must hold a 555-01 number.
    for (const char* address : {kDfxCompanyPage, kDfxWebSite, kDfxTroubleshootingPage}) {
        EXPECT_TRUE(QUrl(address).host().endsWith(".example")) << address;
    }
    for (const char* phone : {kDfxSupportPhone, kDfxQuestionsPhone, kDfxFaxNumber}) {
        EXPECT_NE(nullptr, std::strstr(phone, " 555-01")) << phone;
    }
    // The two mail constants become mailto links with a percent-encoded subject naming the kind of
    // mail; the web site address comes back unchanged.
    EXPECT_EQ("mailto:support@tarvel.example?subject=Tarvel%20Quillmark%201.0%20%28Support%20"
              "Email%29",
              DfxAboutLinkAddress(kDfxSupportEmail));
    EXPECT_EQ("mailto:info@tarvel.example?subject=Tarvel%20Quillmark%201.0%20%28General%20"
              "Email%29",
              DfxAboutLinkAddress(kDfxGeneralEmail));
    EXPECT_EQ(kDfxWebSite, DfxAboutLinkAddress(kDfxWebSite));
    // The subject is percent-encoded, so & and = cannot split the link's query or add fields to
    // it.
    EXPECT_EQ("mailto:a@b.example?subject=x%26y%3Dz", DfxMailToAddress("a@b.example", "x&y=z"));
}

TEST(ToolbarImages, EightDistinctPicturesSharpAtTwiceTheSize) {
    std::vector<QImage> images;
    for (int i = 0; i < kDfxToolbarImageCount; ++i) {
        const auto image = static_cast<TToolbarImage>(i);
        images.push_back(DfxDrawToolbarImage(image));
        // Scale 1 draws 32 by 32 pixels and scale 2 draws 64 by 64.
        EXPECT_EQ(QSize(32, 32), images.back().size());
        EXPECT_EQ(QSize(64, 64), DfxDrawToolbarImage(image, 2).size());
        // Scale 2 is drawn, not blown up: its pixels are no 2x2 blocks.
        EXPECT_NE(DfxDrawToolbarImage(image, 2), images.back().scaled(64, 64)) << i;
        int opaque = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // Counts pixels with alpha above 200; more than 150 of the 1024 must be nearly
                // opaque, so a blank or faint image fails.
                opaque += images.back().pixelColor(x, y).alpha() > 200;
            }
        }
        EXPECT_GT(opaque, 150) << "image " << i << " shows something";
    }
    // Compares every pair once, with b starting after a, so no two toolbar pictures may be equal.
    for (std::size_t a = 0; a < images.size(); ++a) {
        for (std::size_t b = a + 1; b < images.size(); ++b) {
            EXPECT_NE(images[a], images[b]) << a << " " << b;
        }
    }
}

TEST(HelpTopics, TheContentsListIsReadByItsIndentation) {
    const std::vector<TDfxHelpContentsEntry> expected = {
        {0, "welcome.html"}, {1, "a.html"}, {2, "b.html"}, {1, "c.html"}, {2, "d.html"}};
    // Traced: tabs give the level; the CR of CR LF and the space after b.html are dropped; the
    // blank line is skipped; the adjacent literals join into a line with one tab before c.html;
    // d.html has four tabs after a level 1 line and so lands at level 2.
    EXPECT_EQ(expected, DfxParseHelpContents("welcome.html\n\ta.html\r\n\t\tb.html \n\n\t"
                                             "c.html\n\t\t\t\td.html"))
        << "a line too deep stays one level below the one before it";
    // An empty text gives no entries.
    EXPECT_TRUE(DfxParseHelpContents("").empty());
}

TEST(HelpTopics, TheSearchFindsPagesWithEveryWordTitlesFirst) {
    const std::vector<TDfxHelpPage> pages = {
        {"Backup", "copies favorites of a machine"},
        {"Errors", "access denied means the machine refused; access again"},
        {"Access denied", "what it means"},
        {"Other", "access only"},
    };
    // Every word must occur, ignoring case. Page 2 has both words in its title and comes first;
    // page 1 has them only in its text; page 3 has access but not denied and is left out.
    EXPECT_EQ((std::vector<int>{2, 1}), DfxSearchHelp(pages, "ACCESS denied"));
    // With no title hit, the matching pages keep their list order, 0 then 1.
    EXPECT_EQ((std::vector<int>{0, 1}), DfxSearchHelp(pages, "machine"));
    // A query of spaces only has no words and finds nothing.
    EXPECT_TRUE(DfxSearchHelp(pages, "  ").empty());
    EXPECT_TRUE(DfxSearchHelp(pages, "nowhere").empty());
}

// The help file the build made beside the test programs.
class HelpFile : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Maps the help file found beside the test program under the resource root /rules-help for
        // the whole suite; an ASSERT failure here fails every test of the suite.
        ASSERT_TRUE(QResource::registerResource(
            QString::fromStdString(GetApplicationDir() + kDfxHelpFileName), "/rules-help"));
    }
    static void TearDownTestSuite() {
        // Unregisters with the same file name and root that were used to register it.
        QResource::unregisterResource(
            QString::fromStdString(GetApplicationDir() + kDfxHelpFileName), "/rules-help");
    }
    static QString Page(const std::string& topic) {
        QFile file(":/rules-help/" + QString::fromStdString(topic));
        // A page that cannot be opened comes back as an empty string, which the tests catch with
        // isEmpty.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    static std::vector<std::string> Topics() {
        std::vector<std::string> topics;
        // Topics in contents order, read from the contents file inside the help file.
        for (const TDfxHelpContentsEntry& entry :
             DfxParseHelpContents(Page(kDfxHelpContentsFile).toStdString())) {
            topics.push_back(entry.Topic);
        }
        return topics;
    }
};

TEST_F(HelpFile, EveryTopicHasATitleAndEveryLinkOfItsOwnLeadsToATopic) {
    const std::vector<std::string> topics = Topics();
    // More than 50 topics, the welcome topic first, and no topic listed twice, since the set of
    // them must keep the same size.
    ASSERT_GT(topics.size(), 50u);
    EXPECT_EQ(kDfxHelpWelcomeTopic, topics.front());
    const std::set<std::string> known(topics.begin(), topics.end());
    EXPECT_EQ(known.size(), topics.size()) << "each topic once in the contents";
    // Captures an href target up to a quote or #, so an anchor within a topic is dropped and only
    // the page name remains.
    const QRegularExpression link("href=\"([^\"#]*)");
    for (const std::string& topic : topics) {
        SCOPED_TRACE(topic);
        const QString html = Page(topic);
        ASSERT_FALSE(html.isEmpty());
        QTextDocument document;
        document.setHtml(html);
        // The title comes from the page's HTML as QTextDocument reads it; every topic needs one.
        EXPECT_FALSE(document.metaInformation(QTextDocument::DocumentTitle).isEmpty());
        for (auto match = link.globalMatch(html); match.hasNext();) {
            const std::string target = match.next().captured(1).toStdString();
            // Targets with a colon carry a scheme such as mailto or http and lead outside the help
            // file, and the style sheet is no topic; every other target must be a listed topic.
            if (target.find(':') == std::string::npos && target != "help.css") {
                EXPECT_TRUE(known.count(target)) << target;
            }
        }
    }
}

TEST_F(HelpFile, EachHelpKeywordHasItsTopic) {
    const std::vector<std::string> topics = Topics();
    for (const std::string& keyword : DfxHelpKeywords()) {
        const std::string topic = DfxHelpTopicForKeyword(keyword);
        // Each keyword must map to a topic in the contents; an unknown keyword maps to an empty
        // topic name.
        EXPECT_NE(topics.end(), std::find(topics.begin(), topics.end(), topic)) << keyword;
    }
    EXPECT_EQ("", DfxHelpTopicForKeyword("NoSuchKeyword"));
}

TEST_F(HelpFile, EveryTextTheQueueCanShowIsExplained) {
    QTextDocument document;
    document.setHtml(Page("queue-texts.html"));
    // Compares against plain text, so markup and entities between words cannot hide a text.
    const std::string text = document.toPlainText().toStdString();
    std::vector<std::string> texts = {kStatusProcessing,    kStatusDone,  kStatusRestored,
                                      kStatusRestoreFailed, kStatusError, kStatusNoDefaultFolder,
                                      "Action stopped...",  "OK",         "No Active Logon"};
    const unsigned long codes[] = {ERROR_NOT_LOGGED_ON,
                                   ERROR_NO_NET_OR_BAD_PATH,
                                   ERROR_REGISTRY_IO_FAILED,
                                   ERROR_NO_TOKEN,
                                   ERROR_INVALID_NAME,
                                   ERROR_BAD_PATHNAME,
                                   ERROR_CIRCULAR_DEPENDENCY,
                                   DFX_ERROR_FOLDER_OUTSIDE_USER,
                                   ERROR_ACCESS_DENIED,
                                   ERROR_BAD_NETPATH,
                                   ERROR_PATH_NOT_FOUND,
                                   ERROR_LOGON_FAILURE,
                                   ERROR_DISK_FULL};
    for (unsigned long code : codes) {
        texts.push_back(DfxActionErrorText(code));
    }
    // The no-answer text for 30 appears after the Error: prefix, so the page must hold it in that
    // form.
    texts.push_back("Error: " + TDfxRunQueue::NoAnswerText(30));
    for (const std::string& expected : texts) {
        EXPECT_NE(std::string::npos, text.find(expected)) << expected;
    }
}
