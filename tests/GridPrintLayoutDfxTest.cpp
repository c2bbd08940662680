#include "support/GridPrintLayoutDfx.h"

#include <gtest/gtest.h>

#include <vector>

TEST(GridPrintLayout, PagesColumnsAndFooter) {
    struct Case {
        int lines;
        double body;
        double line;
        int perPage;
        int pages;
    };
    const Case cases[] = {
        {0, 100, 10, 10, 1},  // an empty grid still prints its captions
        {10, 100, 10, 10, 1}, // exactly full
        {11, 105, 10, 10, 2}, // one line over
        {5, 5, 10, 1, 5},     // a page too small still takes a line
        {65536, 500, 12, 41, 1599},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        TDfxPageLayout layout = DfxPaginate(c.lines, c.body, c.line);
        EXPECT_EQ(c.perPage, layout.LinesPerPage);
        EXPECT_EQ(c.pages, layout.PageCount);
    }
    EXPECT_EQ((std::vector<double>{200, 400}), DfxFitColumnWidths({100, 200}, 600));
    EXPECT_EQ((std::vector<double>{50, 100}), DfxFitColumnWidths({100, 200}, 150));
    EXPECT_EQ("page 2 of 7", DfxPageFooter(2, 7));
}
