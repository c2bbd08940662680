// Printing a data grid: its visible columns in their order, its rows in its
// sort and grouping order with every group open, the column captions at the
// top of each page and "page n of m" at the bottom. The pages are painted
// directly, which keeps tens of thousands of rows to seconds.
#pragma once

#include <QString>

#include <memory>

class QPrinter;
class QPrintPreviewDialog;
class QWidget;
class TDfxDBGrid;

// Paints the grid onto the printer's pages (the range the printer names, when
// it names one). Raises std::runtime_error when the printer cannot be used.
void DfxPrintGrid(TDfxDBGrid& grid, QPrinter& printer, const QString& title);

// A preview of those pages in a window of its own, to be shown modally; the
// grid and the printer must outlive it.
std::unique_ptr<QPrintPreviewDialog> DfxCreateGridPreview(TDfxDBGrid& grid, QPrinter& printer,
                                                          const QString& title, QWidget* owner);
