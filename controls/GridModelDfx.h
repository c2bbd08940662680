// The data grid's item model over an in-memory table: the records in the
// grid's order, under group rows when grouped. It holds only indexes into the
// table, so that 100,000 records cost no more than their order.
#pragma once

#include "support/DataSetDfx.h"
#include "support/GridArrangementDfx.h"

#include <QAbstractItemModel>
#include <QTimer>

#include <string>
#include <vector>

struct TDfxGridColumn {
    int Field = -1;
    std::string Caption;
};

class TDfxGridModel final : public QAbstractItemModel, private IDfxDataSetObserver {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDfxGridModel)

public:
    explicit TDfxGridModel(QObject* parent = nullptr);
    ~TDfxGridModel() override;

    // The table shown (not owned; nullptr: none). The model follows its changes
    // until another table is set or the model goes.
    void SetDataSet(TDfxDataSet* data);
    TDfxDataSet* DataSet() const { return FData; }
    void AddColumn(TDfxGridColumn column);
    const std::vector<TDfxGridColumn>& Columns() const { return FColumns; }

    const std::vector<TDfxGridSortField>& GroupFields() const { return FGroups; }
    TDfxGridSortField SortField() const { return FSort; }
    // Each arranges the rows again at once.
    void SetGroupFields(std::vector<TDfxGridSortField> groups);
    void SetSortField(TDfxGridSortField sort);

    // The arrangement as it stands once records inserted meanwhile have their places.
    const TDfxGridArrangement& Arrangement();
    // The arrangement the views show now.
    const TDfxGridArrangement& Shown() const { return FArrangement; }

    bool IsGroup(const QModelIndex& index) const;
    // The group of a group row, or nullptr.
    const TDfxGridGroup* GroupOf(const QModelIndex& index) const;
    // The table record of a record row, or -1.
    int RecordOf(const QModelIndex& index) const;
    // The row of a table record, or an invalid index when it has none yet.
    QModelIndex IndexOfRecord(int record) const;
    QModelIndex IndexOfGroup(int group) const;
    // The group's caption line: "Domain: NORTHWIND (3 records)".
    QString GroupCaption(const TDfxGridGroup& group) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void DataSetChanging(TDataSetChange change, int record) override;
    void DataSetChanged(TDataSetChange change, int record) override;
    void DataSetDestroyed() override;
    // Neither grouped nor sorted: a record inserted into the table has its row at once.
    // Arranges the rows again once the changes coming in a row have come.
    void ArrangeSoon();
    void Arrange();
    // Arranges the records again, telling the views of a reset.
    void Rearrange();

    TDfxDataSet* FData = nullptr;
    std::vector<TDfxGridColumn> FColumns;
    std::vector<TDfxGridSortField> FGroups;
    TDfxGridSortField FSort;
    TDfxGridArrangement FArrangement;
    // Records inserted while grouped or sorted find their places a moment later,
    // many at once, so that a stream of rows does not arrange the grid each time.
    QTimer FPendingArrange;
};
