/*
 * Plain arithmetic for printing: how many lines fit on a page and how many pages there are, column
 * widths scaled in proportion, and the footer text.
 */
#include "GridPrintLayoutDfx.h"

#include <algorithm>
#include <cmath>
#include <numeric>

TDfxPageLayout DfxPaginate(int lineCount, double bodyHeight, double lineHeight) {
    TDfxPageLayout layout;
    if (lineHeight > 0 && bodyHeight > lineHeight) {
        layout.LinesPerPage = static_cast<int>(std::floor(bodyHeight / lineHeight));
    }
    const int lines = std::max(lineCount, 0);
    layout.PageCount = std::max(1, (lines + layout.LinesPerPage - 1) / layout.LinesPerPage);
    return layout;
}

std::vector<double> DfxFitColumnWidths(const std::vector<double>& widths, double available) {
    const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
    if (total <= 0) {
        return widths;
    }
    // Widths of 100 and 300 fitted to 800 become 200 and 600; a negative available width makes
    // every column 0.
    const double scale = std::max(available, 0.0) / total;
    std::vector<double> fitted;
    fitted.reserve(widths.size());
    for (double w : widths) {
        fitted.push_back(w * scale);
    }
    return fitted;
}

std::string DfxPageFooter(int page, int pageCount) {
    return "page " + std::to_string(page) + " of " + std::to_string(pageCount);
}
