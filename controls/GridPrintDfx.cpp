/*
 * Paints a data grid onto printer pages. TGridPainter takes the grid's visible columns and its
 * arrangement's lines when it is built. Measure sizes everything from the grid's font on the
 * printer, DfxPaginate splits the lines into pages, and PaintPage draws each page in the printer's
 * range: the optional bold title, a grey caption row, that page's slice of lines, and a footer
 * with the page number. DfxCreateGridPreview connects the same painting to a preview dialog and
 * turns exceptions into an error message shown afterwards.
 */
#include "GridPrintDfx.h"

#include "DBGridDfx.h"
#include "DialogsDFX.h"
#include "GridHeaderDfx.h"
#include "QtTextDfx.h"

#include "support/GridPrintLayoutDfx.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// What one page shows, in the printer's units.
struct TPageFrame {
    // The page's printable size in device pixels, placed at the painter's origin.
    QRectF Area;
    double LineHeight = 0;
    double Indent = 0; // per grouping level
    double Padding = 0;
    double TitleHeight = 0;
    // The y where the first body line starts, below the title and the caption row.
    double BodyTop = 0;
    // The height left for body lines once the footer is reserved; DfxPaginate divides it by
    // LineHeight.
    double BodyHeight = 0;
    // One width per entry of FColumns, in the same order; DrawCells indexes it by column position.
    std::vector<double> Widths;
};

class TGridPainter {
public:
    // FLines is initialized from FArrangement, which works only because FArrangement is declared
    // before it. Members are initialized in declaration order, not in the order of this list.
    TGridPainter(TDfxDBGrid& grid, QPrinter& printer, const QString& title)
        : FGrid(grid), FPrinter(printer), FTitle(title), FColumns(grid.VisibleColumns()),
          FArrangement(grid.Arrangement()), FLines(FArrangement.Lines()) {}

    void Print() {
        QPainter painter;
        if (!painter.begin(&FPrinter)) {
            throw std::runtime_error("The printer cannot be opened: " +
                                     FromQt(FPrinter.outputFileName().isEmpty()
                                                ? FPrinter.printerName()
                                                : FPrinter.outputFileName()));
        }
        QFont font = FGrid.font();
        painter.setFont(font);
        // Measure needs the painter's device and font, so it can only run after begin() and
        // setFont().
        Measure(painter);
        const TDfxPageLayout layout =
            DfxPaginate(static_cast<int>(FLines.size()), FFrame.BodyHeight, FFrame.LineHeight);
        // A fromPage of 0 means all pages. Otherwise the range is clamped to the layout: with 5
        // pages, from 4 to 9 prints pages 4 and 5, and a range starting after page 5 prints
        // nothing.
        int first = 1;
        int last = layout.PageCount;
        if (FPrinter.fromPage() > 0) {
            first = std::max(first, FPrinter.fromPage());
            last = std::min(last, std::max(FPrinter.toPage(), first));
        }
        for (int page = first; page <= last; ++page) {
            // begin() has already opened the first page, so newPage() is called only between
            // pages.
            if (page > first) {
                FPrinter.newPage();
            }
            PaintPage(painter, page, layout);
        }
        if (!painter.end()) {
            throw std::runtime_error("The pages could not be printed.");
        }
    }

private:
    void Measure(QPainter& painter) {
        const QFontMetricsF fm(painter.font(), painter.device());
        FFrame.Area = QRectF(QPointF(0, 0), FPrinter.pageRect(QPrinter::DevicePixel).size());
        // A font height of 100 gives lines of 135, a title of 202.5, a body top of 371.25, and a
        // body 202.5 short of the page bottom for the footer.
        FFrame.LineHeight = fm.height() * 1.35;
        FFrame.Padding = fm.horizontalAdvance(QLatin1Char(' '));
        FFrame.Indent = fm.horizontalAdvance(QStringLiteral("MMM"));
        FFrame.TitleHeight = FTitle.isEmpty() ? 0 : FFrame.LineHeight * 1.5;
        FFrame.BodyTop = FFrame.TitleHeight + FFrame.LineHeight * 1.25;
        FFrame.BodyHeight = FFrame.Area.height() - FFrame.BodyTop - FFrame.LineHeight * 1.5;
        // The widths on screen, fitted to the page.
        std::vector<double> widths;
        // Section sizes are the on-screen widths. They are fitted into the page width minus one
        // indent per grouping level.
        for (int column : FColumns) {
            widths.push_back(FGrid.Header()->sectionSize(column));
        }
        FFrame.Widths =
            DfxFitColumnWidths(widths, FFrame.Area.width() - FFrame.Indent * GroupLevels());
        // DrawText relies on this copy, so no painting may happen before Measure.
        FMetrics = std::make_unique<QFontMetricsF>(fm);
    }

    // The number of grouping fields, which is also the deepest indentation a line can have.
    int GroupLevels() const { return static_cast<int>(FGrid.Model()->GroupFields().size()); }

    void PaintPage(QPainter& painter, int page, const TDfxPageLayout& layout) {
        const QRectF& area = FFrame.Area;
        const double line = FFrame.LineHeight;
        painter.setPen(Qt::black);
        if (!FTitle.isEmpty()) {
            QFont bold = painter.font();
            bold.setBold(true);
            // save() and restore() keep the bold title font from reaching the captions and the
            // body.
            painter.save();
            painter.setFont(bold);
            painter.drawText(QRectF(0, 0, area.width(), FFrame.TitleHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, FTitle);
            painter.restore();
        }
        // The column captions, on every page.
        const double left = FFrame.Indent * GroupLevels();
        const double captionsTop = FFrame.TitleHeight;
        painter.fillRect(QRectF(left, captionsTop, area.width() - left, line),
                         QColor(224, 224, 224));
        DrawCells(painter, left, captionsTop, [&](std::size_t c) {
            return ToQt(FGrid.Model()->Columns()[static_cast<std::size_t>(FColumns[c])].Caption);
        });
        painter.drawLine(QPointF(0, captionsTop + line), QPointF(area.width(), captionsTop + line));

        const std::size_t first =
            static_cast<std::size_t>(page - 1) * static_cast<std::size_t>(layout.LinesPerPage);
        const std::size_t end =
            std::min(FLines.size(), first + static_cast<std::size_t>(layout.LinesPerPage));
        double y = FFrame.BodyTop;
        for (std::size_t i = first; i < end; ++i, y += line) {
            const TDfxGridLine& l = FLines[i];
            // A group line's Index points into Groups. It is indented by its own Level and spans
            // to the right edge as a single cell, ignoring column widths.
            if (l.IsGroup) {
                const TDfxGridGroup& group =
                    FArrangement.Groups()[static_cast<std::size_t>(l.Index)];
                const double x = FFrame.Indent * l.Level;
                painter.fillRect(QRectF(x, y, area.width() - x, line), QColor(240, 240, 240));
                DrawText(painter, QRectF(x, y, area.width() - x, line),
                         FGrid.Model()->GroupCaption(group));
                continue;
            }
            // A record line's Index points into Order, which gives the table record whose field
            // values fill the cells.
            const int record = FArrangement.Order()[static_cast<std::size_t>(l.Index)];
            DrawCells(painter, left, y, [&](std::size_t c) {
                const int field =
                    FGrid.Model()->Columns()[static_cast<std::size_t>(FColumns[c])].Field;
                return ToQt(DfxGridText(FGrid.DataSet()->RecordValue(record, field)));
            });
        }
        // The footer takes the last line of the page, with a rule a quarter line above it.
        const double footerTop = area.height() - line;
        painter.drawLine(QPointF(0, footerTop - line * 0.25),
                         QPointF(area.width(), footerTop - line * 0.25));
        painter.drawText(QRectF(0, footerTop, area.width(), line),
                         Qt::AlignRight | Qt::AlignVCenter,
                         ToQt(DfxPageFooter(page, layout.PageCount)));
    }

    // Lays the cells out left to right using FFrame.Widths. The text callable receives the
    // column's position in FColumns, not the model column.
    template <class Text>
    void DrawCells(QPainter& painter, double left, double y, Text&& text) {
        double x = left;
        for (std::size_t c = 0; c < FColumns.size(); ++c) {
            const double width = FFrame.Widths[c];
            DrawText(painter, QRectF(x, y, width, FFrame.LineHeight), text(c));
            x += width;
        }
    }

    // Plain text on the line's middle, cut with "..." when it is too wide.
    void DrawText(QPainter& painter, const QRectF& cell, const QString& text) {
        // The padding is taken off each side. A cell with no room left, or with empty text, draws
        // nothing.
        const double room = cell.width() - 2 * FFrame.Padding;
        if (room <= 0 || text.isEmpty()) {
            return;
        }
        const QString shown = FMetrics->horizontalAdvance(text) <= room
                                  ? text
                                  : FMetrics->elidedText(text, Qt::ElideRight, room);
        // Centres the font's height in the cell: top + (cell height − font height) / 2 + ascent
        // gives the baseline.
        const double baseline =
            cell.top() + (cell.height() - FMetrics->height()) / 2 + FMetrics->ascent();
        painter.drawText(QPointF(cell.left() + FFrame.Padding, baseline), shown);
    }

    TDfxDBGrid& FGrid;
    QPrinter& FPrinter;
    QString FTitle;
    std::vector<int> FColumns;
    const TDfxGridArrangement& FArrangement;
    std::vector<TDfxGridLine> FLines;
    TPageFrame FFrame;
    std::unique_ptr<QFontMetricsF> FMetrics;
};

} // namespace

void DfxPrintGrid(TDfxDBGrid& grid, QPrinter& printer, const QString& title) {
    // A fresh painter on each call, so every preview repaint measures the printer's current page
    // again.
    TGridPainter(grid, printer, title).Print();
}

std::unique_ptr<QPrintPreviewDialog> DfxCreateGridPreview(TDfxDBGrid& grid, QPrinter& printer,
                                                          const QString& title, QWidget* owner) {
    auto preview = std::make_unique<QPrintPreviewDialog>(&printer, owner);
    preview->setObjectName("PrintPreview");
    preview->setWindowTitle(title.isEmpty() ? QStringLiteral("Print Preview")
                                            : title + QStringLiteral(" - Print Preview"));
    // The grid is captured by reference and the title by value. Because the preview is the
    // connection's context, the connection ends with the dialog.
    QObject::connect(preview.get(), &QPrintPreviewDialog::paintRequested, preview.get(),
                     [&grid, title](QPrinter* target) {
                         // Nothing may leave a Qt signal; the pages then stay blank.
                         try {
                             DfxPrintGrid(grid, *target, title);
                         } catch (const std::exception& e) {
                             const std::string message = e.what();
                             // The message is queued for the event loop, so it is not shown while
                             // the preview is still in the middle of painting.
                             QTimer::singleShot(
                                 0, [message] { DfxShowMessage(TMsgDlgType::mtError, message); });
                         }
                     });
    return preview;
}
