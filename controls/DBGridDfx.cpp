/*
 * A data grid: a group panel stacked over a TDfxGridView that shows the TDfxGridModel rows of a
 * TDfxDataSet under a TDfxGridHeader. Columns bind data set fields; grouping, by dragging columns
 * to and from the panel, and sorting, by header clicks, are handed to the model as field lists.
 * Because the model resets when its arrangement changes, RememberState and RestoreState, wired to
 * the reset signals, carry open groups (by path) and the current row (by key text) across each
 * reset. Group rows are painted as one caption line across all columns.
 */
#include "DBGridDfx.h"

#include "GridHeaderDfx.h"
#include "QtTextDfx.h"

#include "support/StrUtilsDfx.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <stdexcept>

// ---- the rows ----------------------------------------------------------------------

TDfxGridView::TDfxGridView(const QObject* grid, QWidget* parent) : QTreeView(parent), FGrid(grid) {
    setObjectName("GridView");
    // Rows of one height spare the view from measuring each row.
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    // RestoreState turns the branch marks on whenever the model is grouped.
    setRootIsDecorated(false);
    setExpandsOnDoubleClick(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true); // a group dragged back onto the rows
    setDropIndicatorShown(false);
}

void TDfxGridView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    const auto* model = static_cast<const TDfxGridModel*>(this->model());
    const TDfxGridGroup* group = model->GroupOf(index);
    if (group == nullptr) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    // One line across the columns: the group's caption after its open/close mark.
    const QRect row(0, option.rect.y(), viewport()->width(), option.rect.height());
    const bool selected = selectionModel() != nullptr && selectionModel()->isSelected(index);
    // A selected group row takes the highlight, others the button colour.
    painter->fillRect(row, palette().brush(selected ? QPalette::Highlight : QPalette::Button));
    // Starts at the viewport position of the column shown first, so it follows horizontal
    // scrolling and moved columns; each level adds one indentation, plus one for the mark itself.
    const int left = header()->sectionViewportPosition(header()->logicalIndex(0));
    const int indent = indentation() * (group->Level + 1);
    drawBranches(painter, QRect(left, row.y(), indent, row.height()), index);
    const QRect text(left + indent + 4, row.y(), row.right() - left - indent - 4, row.height());
    painter->setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::ButtonText));
    painter->drawText(
        text, Qt::AlignLeft | Qt::AlignVCenter,
        option.fontMetrics.elidedText(model->GroupCaption(*group), Qt::ElideRight, text.width()));
}

void TDfxGridView::dragEnterEvent(QDragEnterEvent* event) {
    // Whether the drag is taken is left to DfxTakeColumnDrag, given the group panel as the source.
    DfxTakeColumnDrag(event, FGrid, TDfxColumnDragSource::GroupPanel);
}

void TDfxGridView::dragMoveEvent(QDragMoveEvent* event) {
    // Accepts every move; dropEvent checks the drag again before anything is ungrouped.
    event->acceptProposedAction();
}

void TDfxGridView::dropEvent(QDropEvent* event) {
    if (auto drag = DfxTakeColumnDrag(event, FGrid, TDfxColumnDragSource::GroupPanel)) {
        // Wired to Ungroup, so dropping a grouped column back onto the rows removes its grouping.
        emit groupReturned(drag->Column);
    }
}

// ---- the grid ----------------------------------------------------------------------

TDfxDBGrid::TDfxDBGrid(QWidget* parent)
    : QWidget(parent), FModel(new TDfxGridModel(this)), FGroupPanel(new TDfxGroupPanel(this, this)),
      FView(new TDfxGridView(this, this)), FHeader(new TDfxGridHeader(this, FView)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FGroupPanel);
    layout->addWidget(FView, 1);
    FView->setHeader(FHeader);
    FView->setModel(FModel);
    setFocusProxy(FView);

    connect(FHeader, &TDfxGridHeader::sortClicked, this, &TDfxDBGrid::HeaderClicked);
    connect(FHeader, &TDfxGridHeader::groupReturned, this, &TDfxDBGrid::Ungroup);
    connect(FView, &TDfxGridView::groupReturned, this, &TDfxDBGrid::Ungroup);
    connect(FGroupPanel, &TDfxGroupPanel::columnGrouped, this, &TDfxDBGrid::GroupBy);
    connect(FGroupPanel, &TDfxGroupPanel::directionToggled, this,
            &TDfxDBGrid::ToggleGroupDirection);
    // Every reset is bracketed: the current row or group is remembered before it and restored
    // after it.
    connect(FModel, &QAbstractItemModel::modelAboutToBeReset, this, &TDfxDBGrid::RememberState);
    connect(FModel, &QAbstractItemModel::modelReset, this, &TDfxDBGrid::RestoreState);
    connect(FView, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (const TDfxGridGroup* group = FModel->GroupOf(index); group != nullptr && !FRestoring) {
            // The group's index is its position in the shown arrangement's group vector; its path
            // is kept instead, as indexes change on reset. While RestoreState reopens groups,
            // FRestoring leaves the set as it is.
            FExpanded.insert(GroupPath(static_cast<int>(group - FModel->Shown().Groups().data())));
        }
    });
    connect(FView, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (const TDfxGridGroup* group = FModel->GroupOf(index)) {
            FExpanded.remove(GroupPath(static_cast<int>(group - FModel->Shown().Groups().data())));
        }
    });
}

TDfxDBGrid::~TDfxDBGrid() = default;

void TDfxDBGrid::SetDataSet(TDfxDataSet* table) {
    FModel->SetDataSet(table);
}

void TDfxDBGrid::AddColumn(const std::string& fieldName, const std::string& caption, int width) {
    // The data set must be set first: with none, or with an unknown field name, this throws
    // std::invalid_argument.
    const int field = DataSet() != nullptr ? DataSet()->FindField(fieldName) : -1;
    if (field < 0) {
        throw std::invalid_argument("Field '" + fieldName + "' not found");
    }
    FModel->AddColumn({field, caption});
    // The new column is the model's last, so its width goes to the last section.
    FHeader->resizeSection(FModel->columnCount() - 1, width);
}

void TDfxDBGrid::SetKeyField(const std::string& fieldName) {
    // -1 when unknown, and then RememberState keeps no current record.
    FKeyField = DataSet() != nullptr ? DataSet()->FindField(fieldName) : -1;
}

void TDfxDBGrid::SetFlat(bool flat) {
    FView->setFrameShape(flat ? QFrame::Box : QFrame::StyledPanel);
    FView->setFrameShadow(flat ? QFrame::Plain : QFrame::Sunken);
}

// Linear search; -1 when no column shows the field.
int TDfxDBGrid::ColumnOfField(int field) const {
    const auto& columns = FModel->Columns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].Field == field) {
            return static_cast<int>(c);
        }
    }
    return -1;
}

void TDfxDBGrid::GroupBy(int column, int position) {
    if (column < 0 || column >= FModel->columnCount()) {
        return;
    }
    std::vector<TDfxGridSortField> groups = FModel->GroupFields();
    // The position is passed on unchanged to DfxGroupByField.
    DfxGroupByField(groups, FModel->Columns()[static_cast<std::size_t>(column)].Field, position);
    ApplyGroups(std::move(groups));
}

void TDfxDBGrid::Ungroup(int column) {
    if (column < 0 || column >= FModel->columnCount()) {
        return;
    }
    std::vector<TDfxGridSortField> groups = FModel->GroupFields();
    // Nothing is reapplied when DfxUngroupField reports no change.
    if (DfxUngroupField(groups, FModel->Columns()[static_cast<std::size_t>(column)].Field)) {
        ApplyGroups(std::move(groups));
    }
}

void TDfxDBGrid::ToggleGroupDirection(int column) {
    if (column < 0 || column >= FModel->columnCount()) {
        return;
    }
    std::vector<TDfxGridSortField> groups = FModel->GroupFields();
    const int field = FModel->Columns()[static_cast<std::size_t>(column)].Field;
    // Every group entry on that field flips between ascending and descending.
    for (TDfxGridSortField& g : groups) {
        if (g.Field == field) {
            g.Descending = !g.Descending;
        }
    }
    ApplyGroups(std::move(groups));
}

void TDfxDBGrid::ApplyGroups(std::vector<TDfxGridSortField> groups) {
    // Each level for the panel carries the column, its caption and the direction, in grouping
    // order.
    std::vector<TDfxGroupLevel> levels;
    for (const TDfxGridSortField& g : groups) {
        const int column = ColumnOfField(g.Field);
        levels.push_back({column, ToQt(FModel->Columns()[static_cast<std::size_t>(column)].Caption),
                          g.Descending});
    }
    FModel->SetGroupFields(std::move(groups));
    FGroupPanel->SetLevels(levels);
}

std::vector<int> TDfxDBGrid::GroupedColumns() const {
    std::vector<int> columns;
    for (const TDfxGridSortField& g : FModel->GroupFields()) {
        columns.push_back(ColumnOfField(g.Field));
    }
    return columns;
}

void TDfxDBGrid::SortBy(int column, bool descending) {
    if (column < 0 || column >= FModel->columnCount()) {
        return;
    }
    FModel->SetSortField({FModel->Columns()[static_cast<std::size_t>(column)].Field, descending});
    FHeader->setSortIndicatorShown(true);
    FHeader->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TDfxDBGrid::HeaderClicked(int column) {
    const TDfxGridSortField current = FModel->SortField();
    const int field = FModel->Columns()[static_cast<std::size_t>(column)].Field;
    // DfxNextSort picks the direction from the current sort and the clicked field; the column is
    // then sorted that way.
    const TDfxGridSortField next = DfxNextSort(current, field);
    SortBy(column, next.Descending);
}

std::vector<int> TDfxDBGrid::VisibleColumns() const {
    std::vector<int> columns;
    // Walks visual positions, so the list is in on-screen order, while the values are logical
    // indexes into the model's columns; hidden sections are left out. E.g. with columns 0 and 1
    // swapped and 2 hidden, it gives 1, 0.
    for (int visual = 0; visual < FHeader->count(); ++visual) {
        const int logical = FHeader->logicalIndex(visual);
        if (!FHeader->isSectionHidden(logical)) {
            columns.push_back(logical);
        }
    }
    return columns;
}

std::vector<std::string> TDfxDBGrid::VisibleCaptions() const {
    std::vector<std::string> captions;
    for (int column : VisibleColumns()) {
        captions.push_back(FModel->Columns()[static_cast<std::size_t>(column)].Caption);
    }
    return captions;
}

std::vector<std::vector<std::string>> TDfxDBGrid::RowTexts() {
    const TDfxGridArrangement& arrangement = Arrangement();
    std::vector<int> fields;
    for (int column : VisibleColumns()) {
        fields.push_back(FModel->Columns()[static_cast<std::size_t>(column)].Field);
    }
    std::vector<std::vector<std::string>> rows;
    rows.reserve(arrangement.Order().size());
    // One row per record in the shown order, sorting and grouping applied, with the text of each
    // visible column in on-screen order.
    for (int record : arrangement.Order()) {
        std::vector<std::string>& row = rows.emplace_back();
        row.reserve(fields.size());
        for (int field : fields) {
            row.push_back(DfxGridText(DataSet()->RecordValue(record, field)));
        }
    }
    return rows;
}

void TDfxDBGrid::ClearSelection() {
    FView->clearSelection();
}

QString TDfxDBGrid::GroupPath(int group) const {
    const auto& groups = FModel->Shown().Groups();
    QString path;
    // Climbs from the group to the top through Parent, prepending "field=VALUE" and the 0x1F
    // separator each time: value "x" of field 0 holding value "abc" of field 2 gives "0=X", 0x1F,
    // "2=ABC", 0x1F. Values are upper-cased, so values differing only in case give one path.
    for (int g = group; g >= 0; g = groups[static_cast<std::size_t>(g)].Parent) {
        const TDfxGridGroup& node = groups[static_cast<std::size_t>(g)];
        path.prepend(QString::number(node.Field) + QLatin1Char('=') +
                     ToQt(DfxUpperCase(node.Value)) + QChar(0x1F));
    }
    return path;
}

void TDfxDBGrid::RememberState() {
    const QModelIndex current = FView->currentIndex();
    // Both are cleared first, so a current index that is neither a group nor a record leaves
    // nothing to restore.
    FCurrentGroupPath.clear();
    FHadCurrent = false;
    if (const TDfxGridGroup* group = FModel->GroupOf(current)) {
        FCurrentGroupPath = GroupPath(static_cast<int>(group - FModel->Shown().Groups().data()));
    } else if (const int record = FModel->RecordOf(current); record >= 0 && FKeyField >= 0) {
        // A record is remembered by the text of its key field, since its position may differ after
        // the reset.
        FCurrentKey = DfxGridText(DataSet()->RecordValue(record, FKeyField));
        FHadCurrent = true;
    }
}

void TDfxDBGrid::RestoreState() {
    const TDfxGridArrangement& shown = FModel->Shown();
    FView->setRootIsDecorated(shown.Grouped());
    FRestoring = true;
    QModelIndex current;
    // Parents come before their sub-groups.
    for (std::size_t g = 0; g < shown.Groups().size(); ++g) {
        if (FExpanded.isEmpty() && FCurrentGroupPath.isEmpty()) {
            break; // nothing to restore
        }
        const QString path = GroupPath(int(g));
        const bool expanded = FExpanded.contains(path);
        const bool wasCurrent = path == FCurrentGroupPath;
        if (expanded) {
            FView->expand(FModel->IndexOfGroup(static_cast<int>(g)));
        }
        if (wasCurrent) {
            current = FModel->IndexOfGroup(static_cast<int>(g));
        }
    }
    FRestoring = false;
    // The first record in shown order with the remembered key text becomes current.
    if (FHadCurrent) {
        for (int record : shown.Order()) {
            if (DfxGridText(DataSet()->RecordValue(record, FKeyField)) == FCurrentKey) {
                current = FModel->IndexOfRecord(record);
                break;
            }
        }
    }
    // Cleared so the next reset starts only from what it remembers itself.
    FHadCurrent = false;
    FCurrentGroupPath.clear();
    // A record in a closed group: the closed group that shows it becomes current,
    // rather than opening groups the user closed.
    for (QModelIndex up = current.parent(); up.isValid(); up = up.parent()) {
        if (!FView->isExpanded(up)) {
            current = up;
        }
    }
    if (current.isValid()) {
        // With no valid index found, the selection is not touched.
        FView->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
    }
}
