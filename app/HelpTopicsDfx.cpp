/*
 * Holds the help's fixed names, maps control help keywords to page topics, parses the TAB-indented
 * contents list, and ranks pages for a word search. The functions keep no state. THelpViewerForm
 * feeds the contents text and page texts to them, and TDfxHelp asks for keyword topics.
 */
#include "HelpTopicsDfx.h"

#include <QStringList>

#include <algorithm>
#include <utility>

const char* const kDfxHelpFileName = "Help.rcc";
const char* const kDfxHelpRoot = "/quillmark-help/";
const char* const kDfxHelpWelcomeTopic = "welcome.html";
const char* const kDfxHelpContentsFile = "contents.txt";
const char* const kDfxHelpKeywordProperty = "HelpKeyword";

namespace {

// One row of the keyword table. The keywords must match the ones the main window sets with
// SetHelpKeyword, or a control's help falls back to the contents.
struct KeywordTopic {
    const char* Keyword;
    const char* Topic;
};

// The controls of the main window that have a help keyword, and their topics.
constexpr KeywordTopic kKeywordTopics[] = {
    {"MachineTree", "machine-tree.html"},
    {"MachineQueue", "machine-queue.html"},
    {"Actions", "actions.html"},
    {"CopyFavorites", "action-copy.html"},
};

} // namespace

// This is a linear scan over the four entries, and the first match wins. An unknown or empty
// keyword returns an empty string, which callers read as "no topic".
std::string DfxHelpTopicForKeyword(std::string_view keyword) {
    for (const KeywordTopic& entry : kKeywordTopics) {
        if (keyword == entry.Keyword) {
            return entry.Topic;
        }
    }
    return {};
}

std::vector<std::string> DfxHelpKeywords() {
    std::vector<std::string> keywords;
    for (const KeywordTopic& entry : kKeywordTopics) {
        keywords.emplace_back(entry.Keyword);
    }
    return keywords;
}

std::vector<TDfxHelpContentsEntry> DfxParseHelpContents(std::string_view text) {
    std::vector<TDfxHelpContentsEntry> entries;
    // Each pass consumes one line, cut at the first CR or LF. With CRLF endings, the LF becomes an
    // empty line of its own, and that line is skipped.
    while (!text.empty()) {
        std::size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Only TABs count as indentation. The number of leading TABs is the requested level.
        std::size_t tabs = line.find_first_not_of('\t');
        if (tabs == std::string_view::npos) {
            continue; // empty, or only TABs
        }
        std::string_view topic = line.substr(tabs);
        while (!topic.empty() && (topic.back() == ' ' || topic.back() == '\t')) {
            topic.remove_suffix(1);
        }
        // The level is capped at one deeper than the previous entry, and the first entry is always
        // level 0. For example, lines "a" and "\t\t\tb" give levels 0 and min(3, 1) = 1. This
        // keeps the tree building in the viewer from skipping a level.
        const int deepest = entries.empty() ? 0 : entries.back().Level + 1;
        entries.push_back({std::min(static_cast<int>(tabs), deepest), std::string(topic)});
    }
    return entries;
}

std::vector<int> DfxSearchHelp(const std::vector<TDfxHelpPage>& pages, const QString& query) {
    // Words are split on single spaces only, so TABs stay inside a word. A query of only spaces
    // yields no words and no results.
    const QStringList words = query.split(' ', Qt::SkipEmptyParts);
    std::vector<std::pair<int, int>> hits; // score, page
    if (words.isEmpty()) {
        return {};
    }
    for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
        const TDfxHelpPage& page = pages[static_cast<std::size_t>(i)];
        int score = 0;
        bool all = true;
        for (const QString& word : words) {
            const int inTitle = static_cast<int>(page.Title.count(word, Qt::CaseInsensitive));
            const int inText = static_cast<int>(page.Text.count(word, Qt::CaseInsensitive));
            if (inTitle + inText == 0) {
                all = false;
                break;
            }
            // A title hit weighs 1000 text hits. For example, word one found once in the title and
            // 3 times in the text, plus word two found 5 times in the text, scores 1000+3+5 =
            // 1008.
            score += inTitle * 1000 + inText;
        }
        if (all) {
            hits.emplace_back(score, i);
        }
    }
    // The stable sort orders by descending score only, so pages with equal scores keep their
    // contents order.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<int> found;
    for (const auto& hit : hits) {
        found.push_back(hit.second);
    }
    return found;
}
