// The data grid's column header and its grouping panel. A column header dragged
// onto the panel groups the rows by that column; a group dragged back onto the
// header (or the rows) ungroups them; a header dragged along the header moves
// its column; a click on a header sorts by it.
#pragma once

#include <QHeaderView>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <optional>
#include <vector>

class QDropEvent;
class QLabel;
class QHBoxLayout;
class QMimeData;

enum class TDfxColumnDragSource { Header, GroupPanel };

// What a dragged column carries: the grid it belongs to, where it comes from
// and the column (the model's column index). Owned by the drag.
QMimeData* DfxColumnMimeData(const QObject* grid, TDfxColumnDragSource source, int column);
struct TDfxColumnDrag {
    TDfxColumnDragSource Source = TDfxColumnDragSource::Header;
    int Column = -1;
};
// A drag (entering or dropped) of one of `grid`'s columns, from `onlyFrom` when
// given, is accepted and told; any other is ignored.
std::optional<TDfxColumnDrag> DfxTakeColumnDrag(QDropEvent* event, const QObject* grid,
                                                std::optional<TDfxColumnDragSource> onlyFrom = {});

class TDfxGridHeader final : public QHeaderView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDfxGridHeader)

public:
    TDfxGridHeader(const QObject* grid, QWidget* parent);

signals:
    void sortClicked(int column);
    void groupReturned(int column);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Near a section's edge, where a drag resizes it.
    bool OnResizeHandle(int x) const;
    void StartDrag(int column);

    const QObject* FGrid;
    int FPressedColumn = -1;
    QPoint FPressPos;
};

// One grouping level in the panel: a click turns its order around, a drag
// takes it elsewhere.
class TDfxGroupButton final : public QToolButton {
    Q_OBJECT
public:
    TDfxGroupButton(const QObject* grid, int column, QWidget* parent);
    int Column() const { return FColumn; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    const QObject* FGrid;
    int FColumn;
    QPoint FPressPos;
};

struct TDfxGroupLevel {
    int Column = -1;
    QString Caption;
    bool Descending = false;
};

class TDfxGroupPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDfxGroupPanel)

public:
    TDfxGroupPanel(const QObject* grid, QWidget* parent);

    // Shows one button per level, outermost first.
    void SetLevels(const std::vector<TDfxGroupLevel>& levels);
    TDfxGroupButton* Button(int column) const;

signals:
    // A column dropped at `position` among the levels (0: outermost).
    void columnGrouped(int column, int position);
    void directionToggled(int column);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    const QObject* FGrid;
    QHBoxLayout* FLayout;
    QLabel* FHint;
    std::vector<TDfxGroupButton*> FButtons;
};
