/*
 * Carries grid columns by drag and drop between a grid's header and its grouping panel, using a
 * MIME payload of this program's own. DfxColumnMimeData writes the grid's address, the source and
 * the model column as text. DfxTakeColumnDrag reads that text back and accepts the event only when
 * the address matches the given grid. The header handles left presses on section bodies itself: a
 * short click becomes sortClicked and a longer move starts a drag, while presses near edges go to
 * QHeaderView for resizing. Drops become a section move, groupReturned, or the panel's
 * columnGrouped with an insert position.
 */
#include "GridHeaderDfx.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>

namespace {

// Events without this format are ignored by DfxTakeColumnDrag.
const QString kColumnMime = QStringLiteral("application/x-quillmark-gridcolumn");

// Uses the platform's drag threshold, so small jitter during a click stays a click.
bool DraggedFarEnough(const QPoint& from, const QPoint& to) {
    return (to - from).manhattanLength() >= QApplication::startDragDistance();
}

void Drag(QWidget* source, const QObject* grid, TDfxColumnDragSource from, int column,
          const QPixmap& picture) {
    auto* drag = new QDrag(source); // deleted by Qt once the drop is over
    drag->setMimeData(DfxColumnMimeData(grid, from, column));
    drag->setPixmap(picture);
    // exec blocks in a nested event loop until the drop or cancel, and only a move is offered.
    drag->exec(Qt::MoveAction);
}

} // namespace

QMimeData* DfxColumnMimeData(const QObject* grid, TDfxColumnDragSource source, int column) {
    auto* mime = new QMimeData;
    // The payload is ASCII "<address> <source> <column>", for example "<address> 0 3" for column 3
    // dragged from the header. The address ties the drag to one grid.
    const QString text = QString::number(reinterpret_cast<quintptr>(grid)) + QLatin1Char(' ') +
                         QString::number(source == TDfxColumnDragSource::Header ? 0 : 1) +
                         QLatin1Char(' ') + QString::number(column);
    mime->setData(kColumnMime, text.toLatin1());
    return mime;
}

std::optional<TDfxColumnDrag> DfxTakeColumnDrag(QDropEvent* event, const QObject* grid,
                                                std::optional<TDfxColumnDragSource> onlyFrom) {
    const QMimeData* mime = event->mimeData();
    if (mime != nullptr && mime->hasFormat(kColumnMime)) {
        const QList<QByteArray> parts = mime->data(kColumnMime).split(' ');
        // A column carried from another grid in the same process has a different address, so it is
        // refused.
        bool ok = parts.size() == 3 && parts[0].toULongLong() == reinterpret_cast<quintptr>(grid);
        TDfxColumnDrag drag;
        // Any value other than "0" reads as the group panel.
        drag.Source =
            parts.value(1) == "0" ? TDfxColumnDragSource::Header : TDfxColumnDragSource::GroupPanel;
        // A failed check skips parsing and leaves -1, which fails the test below; toInt also
        // clears ok on a non-number.
        drag.Column = ok ? parts[2].toInt(&ok) : -1;
        if (ok && drag.Column >= 0 && (!onlyFrom || *onlyFrom == drag.Source)) {
            event->acceptProposedAction();
            return drag;
        }
    }
    // An ignored enter event keeps later move and drop events for this drag from reaching the
    // widget.
    event->ignore();
    return std::nullopt;
}

// ---- the header ------------------------------------------------------------------

TDfxGridHeader::TDfxGridHeader(const QObject* grid, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), FGrid(grid) {
    setObjectName("GridHeader");
    // Moving and clicking are ours: a drag may also end on the grouping panel.
    setSectionsMovable(false);
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setStretchLastSection(false);
    setAcceptDrops(true);
    // Drops arrive on the viewport, which needs its own flag besides the header's.
    viewport()->setAcceptDrops(true);
}

bool TDfxGridHeader::OnResizeHandle(int x) const {
    const int column = logicalIndexAt(x);
    if (column < 0) {
        return false;
    }
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    const int left = sectionViewportPosition(column);
    const int right = left + sectionSize(column);
    // True within the grip margin of a section's right edge, or of its left edge unless it is the
    // first visible section. For example, with a grip of 4 and a section spanning 100 to 180, x
    // 176 to 179 or x 100 to 103 qualify, the latter only when a section lies to the left.
    return x >= right - grip || (x < left + grip && visualIndex(column) > 0);
}

void TDfxGridHeader::mousePressEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    // Other buttons, presses outside any section and presses on grips go to QHeaderView, so
    // resizing keeps working.
    if (event->button() != Qt::LeftButton || logicalIndexAt(x) < 0 || OnResizeHandle(x)) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    FPressedColumn = logicalIndexAt(x);
    FPressPos = event->position().toPoint();
    event->accept();
}

void TDfxGridHeader::mouseMoveEvent(QMouseEvent* event) {
    // FPressedColumn stays -1 when the press was handed to QHeaderView.
    if (FPressedColumn < 0) {
        QHeaderView::mouseMoveEvent(event); // resizing, or the cursor over an edge
        return;
    }
    if ((event->buttons() & Qt::LeftButton) != 0 &&
        DraggedFarEnough(FPressPos, event->position().toPoint())) {
        const int column = FPressedColumn;
        // Cleared before the blocking drag, so the release that follows cannot also emit
        // sortClicked.
        FPressedColumn = -1;
        StartDrag(column);
    }
}

void TDfxGridHeader::mouseReleaseEvent(QMouseEvent* event) {
    if (FPressedColumn < 0) {
        QHeaderView::mouseReleaseEvent(event);
        return;
    }
    const int column = FPressedColumn;
    FPressedColumn = -1;
    // A release over a different section ends the click without sorting.
    if (logicalIndexAt(event->position().toPoint()) == column) {
        emit sortClicked(column);
    }
}

void TDfxGridHeader::StartDrag(int column) {
    // The drag pixmap is the section as drawn in the viewport, so the cursor carries the header's
    // look.
    const QRect section(sectionViewportPosition(column), 0, sectionSize(column), height());
    Drag(this, FGrid, TDfxColumnDragSource::Header, column, viewport()->grab(section));
}

void TDfxGridHeader::dragEnterEvent(QDragEnterEvent* event) {
    // Accepts or ignores the enter by its payload; the returned drag itself is not needed here.
    DfxTakeColumnDrag(event, FGrid);
}

void TDfxGridHeader::dragMoveEvent(QDragMoveEvent* event) {
    // Every move is accepted, since a drag ignored on enter does not reach this handler.
    event->acceptProposedAction();
}

void TDfxGridHeader::dropEvent(QDropEvent* event) {
    const std::optional<TDfxColumnDrag> drag = DfxTakeColumnDrag(event, FGrid);
    // A column number the header does not have is dropped silently.
    if (!drag || drag->Column >= count()) {
        return;
    }
    const int column = drag->Column;
    if (drag->Source == TDfxColumnDragSource::GroupPanel) {
        emit groupReturned(column);
        return;
    }
    // Dropped on the left half of a section: before it; on the right half: after it.
    const int x = event->position().toPoint().x();
    const int target = logicalIndexAt(x);
    // A drop past the last section targets the last visual position.
    int to = target < 0 ? count() - 1 : visualIndex(target);
    if (target >= 0 && x > sectionViewportPosition(target) + sectionSize(target) / 2) {
        ++to;
    }
    const int from = visualIndex(column);
    if (to > from) {
        // With five sections, dragging visual 1 onto the right half of visual 3 gives 4, then 3
        // once the gap left at 1 closes.
        --to; // its own place goes
    }
    // A drop on the column's own place, or outside the range, changes nothing.
    if (to != from && to >= 0 && to < count()) {
        moveSection(from, to);
    }
}

// ---- the grouping panel ----------------------------------------------------------

TDfxGroupButton::TDfxGroupButton(const QObject* grid, int column, QWidget* parent)
    : QToolButton(parent), FGrid(grid), FColumn(column) {
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(false);
    setFocusPolicy(Qt::NoFocus); // worked with the mouse, as the header is
}

void TDfxGroupButton::mousePressEvent(QMouseEvent* event) {
    // Remembers where the press began, so mouseMoveEvent can measure the distance.
    FPressPos = event->position().toPoint();
    QToolButton::mousePressEvent(event);
}

void TDfxGroupButton::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) != 0 &&
        DraggedFarEnough(FPressPos, event->position().toPoint())) {
        // Un-presses the button before the blocking drag, so it is not left drawn down.
        setDown(false);
        Drag(this, FGrid, TDfxColumnDragSource::GroupPanel, FColumn, grab());
        return;
    }
    QToolButton::mouseMoveEvent(event);
}

TDfxGroupPanel::TDfxGroupPanel(const QObject* grid, QWidget* parent)
    : QWidget(parent), FGrid(grid), FLayout(new QHBoxLayout(this)),
      FHint(new QLabel(QStringLiteral("Drag a column header here to group by that column"), this)) {
    setObjectName("GroupPanel");
    setAcceptDrops(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Mid);
    FHint->setForegroundRole(QPalette::Light);
    FLayout->setContentsMargins(6, 6, 6, 6);
    FLayout->setSpacing(4);
    FLayout->addWidget(FHint);
    FLayout->addStretch(1);
    // At least the hint's height plus 20 pixels, which exceeds the 12 pixels the top and bottom
    // margins take.
    setMinimumHeight(FHint->sizeHint().height() + 20);
}

void TDfxGroupPanel::SetLevels(const std::vector<TDfxGroupLevel>& levels) {
    // Later: the button may be the one whose click or drag led here.
    for (TDfxGroupButton* button : FButtons) {
        FLayout->removeWidget(button);
        // Clearing the name keeps lookups by "GroupButton<n>" from finding a button that is only
        // waiting for deletion.
        button->setObjectName(QString());
        button->hide();
        button->deleteLater();
    }
    FButtons.clear();
    int at = 0;
    for (const TDfxGroupLevel& level : levels) {
        auto* button = new TDfxGroupButton(FGrid, level.Column, this);
        button->setObjectName("GroupButton" + QString::number(level.Column));
        button->setText(level.Caption);
        button->setArrowType(level.Descending ? Qt::DownArrow : Qt::UpArrow);
        connect(button, &QToolButton::clicked, this,
                [this, column = level.Column] { emit directionToggled(column); });
        // Buttons go in before the hint and the stretch, in level order, so the outermost level is
        // leftmost.
        FLayout->insertWidget(at++, button);
        FButtons.push_back(button);
    }
    // The hint shows only while no level is grouped.
    FHint->setVisible(levels.empty());
}

// A linear search by model column; null when that column has no button.
TDfxGroupButton* TDfxGroupPanel::Button(int column) const {
    for (TDfxGroupButton* button : FButtons) {
        if (button->Column() == column) {
            return button;
        }
    }
    return nullptr;
}

void TDfxGroupPanel::dragEnterEvent(QDragEnterEvent* event) {
    DfxTakeColumnDrag(event, FGrid);
}

void TDfxGroupPanel::dragMoveEvent(QDragMoveEvent* event) {
    event->acceptProposedAction();
}

void TDfxGroupPanel::dropEvent(QDropEvent* event) {
    const std::optional<TDfxColumnDrag> drag = DfxTakeColumnDrag(event, FGrid);
    if (!drag) {
        return;
    }
    // Before the first button whose middle lies right of the drop.
    const int x = event->position().toPoint().x();
    // For example, buttons centred at x 40 and x 120 with a drop at x 90 give position 1, between
    // them.
    int position = 0;
    for (TDfxGroupButton* button : FButtons) {
        if (button->geometry().center().x() < x) {
            ++position;
        }
    }
    // A drop from the panel itself also emits columnGrouped, so dragging a button along the panel
    // moves its level.
    emit columnGrouped(drag->Column, position);
}
