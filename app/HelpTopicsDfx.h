// What the help needs that is no window: the help file's name, the table from
// a control's help keyword to its topic, the contents list of the help file, and
// the search over the topics' texts.
#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

// The one help file beside the executable: the help's HTML pages as a binary Qt
// resource, made by the build from the folder help/.
extern const char* const kDfxHelpFileName;
// Where the program mounts the help file's pages ("qrc:" and this).
extern const char* const kDfxHelpRoot;
// The topic of the help's contents page, and the file that lists the contents.
extern const char* const kDfxHelpWelcomeTopic;
extern const char* const kDfxHelpContentsFile;
// The dynamic property of a control that holds its help keyword.
extern const char* const kDfxHelpKeywordProperty;

// The topic (a page of the help file) for a control's help keyword; "" for a
// keyword the table does not know.
std::string DfxHelpTopicForKeyword(std::string_view keyword);
// Every keyword of the table, for a check that each topic exists.
std::vector<std::string> DfxHelpKeywords();

struct TDfxHelpContentsEntry {
    int Level = 0;     // the number of TABs before the topic
    std::string Topic; // "welcome.html"
    bool operator==(const TDfxHelpContentsEntry&) const = default;
};
// The contents file: one topic a line, indented by TABs; empty lines are skipped,
// and a line indented more than one level below the one before it stays one level below.
std::vector<TDfxHelpContentsEntry> DfxParseHelpContents(std::string_view text);

struct TDfxHelpPage {
    QString Title;
    QString Text; // the page as plain text
};
// The pages holding every word of `query` (without regard to case), those with
// the words in their title first, then by how often the words occur; each index once.
std::vector<int> DfxSearchHelp(const std::vector<TDfxHelpPage>& pages, const QString& query);
