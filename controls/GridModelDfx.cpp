/*
 * Presents a TDfxDataSet as a Qt item model whose rows a TDfxGridArrangement lays out, possibly
 * grouped into a tree and sorted. The model observes the data set. Inserts in table order become
 * single-row inserts, deletes and resets become full model resets, and inserts or updates that may
 * move rows start a single-shot timer that rebuilds the layout later. Each index maps back through
 * the arrangement's groups and order, which is how parent, rowCount, data and the record lookups
 * find their answers.
 */
#include "GridModelDfx.h"

#include "QtTextDfx.h"

namespace {

// How long records inserted into a grouped or sorted grid wait for their places.
constexpr int kArrangeDelayMs = 100;

} // namespace

// Internal ids: 0 for the rows at the top, g + 1 for the rows under group g.

TDfxGridModel::TDfxGridModel(QObject* parent) : QAbstractItemModel(parent) {
    FPendingArrange.setSingleShot(true);
    FPendingArrange.setInterval(kArrangeDelayMs);
    // One single-shot timer serves every delayed rearrange, so a burst of changes costs one
    // rebuild.
    connect(&FPendingArrange, &QTimer::timeout, this, &TDfxGridModel::Rearrange);
}

TDfxGridModel::~TDfxGridModel() {
    if (FData != nullptr) {
        // Detaching stops the data set from calling a model that no longer exists.
        FData->DetachObserver(this);
    }
}

void TDfxGridModel::SetDataSet(TDfxDataSet* data) {
    if (FData != nullptr) {
        FData->DetachObserver(this);
    }
    FData = data;
    if (FData != nullptr) {
        FData->AttachObserver(this);
    }
    // Rearrange runs for a null set too, leaving an empty arrangement.
    Rearrange();
}

void TDfxGridModel::AddColumn(TDfxGridColumn column) {
    // A new column resets the whole model, since the column count changes under every parent.
    beginResetModel();
    FColumns.push_back(std::move(column));
    endResetModel();
}

void TDfxGridModel::SetGroupFields(std::vector<TDfxGridSortField> groups) {
    FGroups = std::move(groups);
    Rearrange();
}

void TDfxGridModel::SetSortField(TDfxGridSortField sort) {
    FSort = sort;
    Rearrange();
}

const TDfxGridArrangement& TDfxGridModel::Arrangement() {
    // Runs a pending delayed rearrange first, so callers read the current layout.
    if (FPendingArrange.isActive()) {
        Rearrange();
    }
    return FArrangement;
}

void TDfxGridModel::Arrange() {
    // While the data set's controls are disabled, the grid shows no rows instead of a layout built
    // from it.
    if (FData != nullptr && !FData->ControlsDisabled()) {
        FArrangement.Arrange(*FData, FGroups, FSort);
    } else {
        FArrangement = TDfxGridArrangement();
    }
}

void TDfxGridModel::ArrangeSoon() {
    // Not pushed back by the next row: a steady stream still shows its rows.
    if (!FPendingArrange.isActive()) {
        // Rows arriving every 10 ms still cause a rearrange about every 100 ms.
        FPendingArrange.start();
    }
}

void TDfxGridModel::Rearrange() {
    // Stopping the timer keeps a rearrange done now from being repeated on timeout.
    FPendingArrange.stop();
    beginResetModel();
    Arrange();
    endResetModel();
}

void TDfxGridModel::DataSetChanging(TDataSetChange change, int record) {
    // The arrangement decides, here as when the insert is done, so that every
    // beginInsertRows has its endInsertRows.
    if (change == TDataSetChange::Insert && FArrangement.InTableOrder()) {
        // In table order the record number is the row number, so it serves as the insert position.
        beginInsertRows({}, record, record);
    } else if (change == TDataSetChange::Reset || change == TDataSetChange::Delete) {
        // A pending rearrange is cancelled, because the reset below rebuilds everything anyway.
        FPendingArrange.stop();
        beginResetModel();
    }
}

void TDfxGridModel::DataSetChanged(TDataSetChange change, int record) {
    switch (change) {
    case TDataSetChange::Insert:
        // When the arrangement cannot place the record at once, a delayed rearrange picks it up.
        if (FArrangement.RecordInserted(record)) {
            endInsertRows();
        } else {
            ArrangeSoon();
        }
        break;
    case TDataSetChange::Update:
        if (!FArrangement.InTableOrder()) {
            ArrangeSoon(); // the change may move the record
        } else {
            // In table order the record number is the row, so only that row's cells are refreshed.
            emit dataChanged(index(record, 0), index(record, columnCount() - 1));
        }
        break;
    case TDataSetChange::Delete:
    case TDataSetChange::Reset:
        // Ends the reset that DataSetChanging began for the same change.
        Arrange();
        endResetModel();
        break;
    }
}

void TDfxGridModel::DataSetDestroyed() {
    FPendingArrange.stop();
    beginResetModel();
    // The pointer is cleared, so the destructor does not detach from a data set that is going
    // away.
    FData = nullptr;
    FArrangement = TDfxGridArrangement();
    endResetModel();
}

bool TDfxGridModel::IsGroup(const QModelIndex& index) const {
    return GroupOf(index) != nullptr;
}

const TDfxGridGroup* TDfxGridModel::GroupOf(const QModelIndex& index) const {
    if (!index.isValid()) {
        return nullptr;
    }
    const auto& groups = FArrangement.Groups();
    const auto row = static_cast<std::size_t>(index.row());
    const quintptr id = index.internalId();
    if (id == 0) {
        // Top rows are groups only when the arrangement is grouped; TopGroups maps each row to a
        // group number.
        return FArrangement.Grouped()
                   ? &groups[static_cast<std::size_t>(FArrangement.TopGroups()[row])]
                   : nullptr;
    }
    const TDfxGridGroup& parent = groups[id - 1];
    // A group without child groups holds records, so its rows are not groups.
    return parent.Children.empty() ? nullptr
                                   : &groups[static_cast<std::size_t>(parent.Children[row])];
}

int TDfxGridModel::RecordOf(const QModelIndex& index) const {
    if (!index.isValid() || IsGroup(index)) {
        return -1;
    }
    const quintptr id = index.internalId();
    // A group's records are a run in Order starting at FirstRow: FirstRow 10 with row 2 reads
    // Order[12].
    const int first = id == 0 ? 0 : FArrangement.Groups()[id - 1].FirstRow;
    return FArrangement.Order()[static_cast<std::size_t>(first + index.row())];
}

QModelIndex TDfxGridModel::IndexOfRecord(int record) const {
    const auto& order = FArrangement.Order();
    // Scans the whole order and returns an invalid index when the record is not shown.
    for (std::size_t row = 0; row < order.size(); ++row) {
        if (order[row] != record) {
            continue;
        }
        if (!FArrangement.Grouped()) {
            return index(static_cast<int>(row), 0);
        }
        // The innermost group holding that row.
        const auto& groups = FArrangement.Groups();
        // Only leaf groups hold records, so the leaf whose row range covers the row is the parent.
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const TDfxGridGroup& group = groups[g];
            const auto first = static_cast<std::size_t>(group.FirstRow);
            if (group.Children.empty() && row >= first &&
                row < first + static_cast<std::size_t>(group.RowCount)) {
                return createIndex(static_cast<int>(row - first), 0, static_cast<quintptr>(g + 1));
            }
        }
    }
    return {};
}

QModelIndex TDfxGridModel::IndexOfGroup(int group) const {
    const TDfxGridGroup& g = FArrangement.Groups()[static_cast<std::size_t>(group)];
    // Addressed by its place among its parent's children, under its parent's id.
    return createIndex(g.IndexInParent, 0, static_cast<quintptr>(g.Parent + 1));
}

QString TDfxGridModel::GroupCaption(const TDfxGridGroup& group) const {
    return ToQt(DfxGroupCaption(FData->Field(group.Field).Label(), group.Value, group.RowCount));
}

QModelIndex TDfxGridModel::index(int row, int column, const QModelIndex& parent) const {
    // Bounds come first; rowCount is 0 under record rows, so the group found below is never null.
    if (row < 0 || column < 0 || row >= rowCount(parent) || column >= columnCount(parent)) {
        return {};
    }
    if (!parent.isValid()) {
        return createIndex(row, column, quintptr{0});
    }
    const TDfxGridGroup* group = GroupOf(parent);
    // A child's id is the parent group's position in Groups plus one.
    const auto id = static_cast<quintptr>(group - FArrangement.Groups().data()) + 1;
    return createIndex(row, column, id);
}

QModelIndex TDfxGridModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0) {
        return {};
    }
    return IndexOfGroup(static_cast<int>(child.internalId() - 1));
}

int TDfxGridModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return static_cast<int>(FArrangement.Grouped() ? FArrangement.TopGroups().size()
                                                       : FArrangement.Order().size());
    }
    // Only column 0 has children, as tree views expect.
    if (parent.column() != 0) {
        return 0;
    }
    const TDfxGridGroup* group = GroupOf(parent);
    if (group == nullptr) {
        return 0;
    }
    // A leaf group lists its records, a branch group its child groups.
    return group->Children.empty() ? group->RowCount : static_cast<int>(group->Children.size());
}

int TDfxGridModel::columnCount(const QModelIndex&) const {
    return static_cast<int>(FColumns.size());
}

QVariant TDfxGridModel::data(const QModelIndex& index, int role) const {
    // Only display text is given; any other role gets an empty variant.
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    if (const TDfxGridGroup* group = GroupOf(index)) {
        // A group row shows its caption (field label, value and row count) in the first column
        // only.
        return index.column() == 0 ? GroupCaption(*group) : QVariant();
    }
    const int field = FColumns[static_cast<std::size_t>(index.column())].Field;
    return ToQt(DfxGridText(FData->RecordValue(RecordOf(index), field)));
}

QVariant TDfxGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columnCount()) {
        return ToQt(FColumns[static_cast<std::size_t>(section)].Caption);
    }
    return {};
}

Qt::ItemFlags TDfxGridModel::flags(const QModelIndex& index) const {
    // Group rows are selectable just as record rows are.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
