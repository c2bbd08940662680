// The data grid: the records of an in-memory table in rows, with whole-row
// selection, columns the user moves and resizes, sorting by a click on a column
// header, and a grouping panel above the rows: a column header dragged there
// groups the rows by that column, on several levels; group rows open and close
// and show how many records they hold.
#pragma once

#include "GridModelDfx.h"

#include <QSet>
#include <QTreeView>
#include <QWidget>

#include <string>
#include <vector>

class TDfxGridHeader;
class TDfxGroupPanel;

// The rows: group rows are drawn across the whole width.
class TDfxGridView final : public QTreeView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDfxGridView)

public:
    TDfxGridView(const QObject* grid, QWidget* parent);

signals:
    void groupReturned(int column);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    const QObject* FGrid;
};

class TDfxDBGrid final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDfxDBGrid)

public:
    explicit TDfxDBGrid(QWidget* parent = nullptr);
    ~TDfxDBGrid() override;

    // The table shown; not owned, it must outlive the grid or be replaced.
    void SetDataSet(TDfxDataSet* table);
    TDfxDataSet* DataSet() const { return FModel->DataSet(); }
    // A column showing a field of the table; raises std::invalid_argument for a field it lacks.
    void AddColumn(const std::string& fieldName, const std::string& caption, int width);
    // The field that tells records apart: the current row stays on its record
    // when the rows are arranged again.
    void SetKeyField(const std::string& fieldName);
    // Drawn flat: a plain line around the rows, a flat header.
    void SetFlat(bool flat);

    // Columns are the model's column indexes, in the order they were added.
    void GroupBy(int column, int position);
    void Ungroup(int column);
    void ToggleGroupDirection(int column);
    void SortBy(int column, bool descending);
    std::vector<int> GroupedColumns() const;

    // The columns the user sees, in the order they stand on screen.
    std::vector<int> VisibleColumns() const;
    std::vector<std::string> VisibleCaptions() const;
    // Every record's texts of the visible columns, in the grid's order (all
    // groups open), for saving.
    std::vector<std::vector<std::string>> RowTexts();
    // The arrangement as it stands, rows that just arrived in their places.
    const TDfxGridArrangement& Arrangement() { return FModel->Arrangement(); }

    void ClearSelection();

    TDfxGridModel* Model() const { return FModel; }
    TDfxGridView* View() const { return FView; }
    TDfxGridHeader* Header() const { return FHeader; }
    TDfxGroupPanel* GroupPanel() const { return FGroupPanel; }

private:
    int ColumnOfField(int field) const;
    void HeaderClicked(int column);
    void ApplyGroups(std::vector<TDfxGridSortField> groups);
    // The path of group values from the top to `group`, as expanded groups are remembered.
    QString GroupPath(int group) const;
    void RememberState();
    void RestoreState();

    TDfxGridModel* FModel;
    TDfxGroupPanel* FGroupPanel;
    TDfxGridView* FView;
    TDfxGridHeader* FHeader;
    int FKeyField = -1;
    QSet<QString> FExpanded;
    // The current row while the rows are arranged again: a record's key or a group's path.
    std::string FCurrentKey;
    bool FHadCurrent = false;
    QString FCurrentGroupPath;
    bool FRestoring = false;
};
