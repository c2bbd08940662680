#include "engine/FolderTreeDfx.h"

#include <gtest/gtest.h>

TEST(FolderTreeMask, ProgramsMaskRules) {
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"News.url", "*.*", true},
        {"README", "*.*", false},
        {".hidden", "*.*", true},
        {"a.b.c", "*.*", true},
        {"NEWS.URL", "*.url", true},
        {"news.url", "n?ws.*", true},
        {"news.url", "[a-m]*", false},
        {"news.url", "[!a-m]*", true},
        {"x", "[xyz]", true},
        {"", "*", true},
        {"abc", "a*c*", true},
        {"abd", "a*c", false},
        {"a", "[a", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.match, DfxMatchesMask(c.name, c.mask)) << c.name << " " << c.mask;
    }
}
