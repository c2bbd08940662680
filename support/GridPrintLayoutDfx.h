// The arithmetic of a printed grid: how many lines a page holds, how the
// columns fit the page's width, and the page footer. Units are the printer's.
#pragma once

#include <string>
#include <vector>

struct TDfxPageLayout {
    int LinesPerPage = 1;
    int PageCount = 1; // at least one page, which then shows only the captions
};

// Lines of one height on pages whose body (below the captions) is `bodyHeight`
// high; a page always holds one line, however small.
TDfxPageLayout DfxPaginate(int lineCount, double bodyHeight, double lineHeight);

// Column widths scaled to fill `available`: the columns keep their proportions
// on screen and take the page's width, so that no text is cut that need not be.
std::vector<double> DfxFitColumnWidths(const std::vector<double>& widths, double available);

// "page 2 of 7".
std::string DfxPageFooter(int page, int pageCount);
