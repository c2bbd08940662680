// How a data grid orders and groups the records of its table: grouping levels
// (outermost first), one sort field, and the group tree that results. Plain
// rules without a widget, so that the grid on screen, its printout and its
// export show the records in one order.
#pragma once

#include "DataSetDfx.h"

#include <string>
#include <vector>

struct TDfxGridSortField {
    int Field = -1; // -1: none
    bool Descending = false;
    bool operator==(const TDfxGridSortField&) const = default;
};

// The records of one value of a grouping field, inside the group of the level above.
struct TDfxGridGroup {
    int Level = 0;         // 0: the outermost grouping
    int Parent = -1;       // index into Groups(); -1 at the top
    int IndexInParent = 0; // its place among its parent's sub-groups (or the top groups)
    int Field = -1;
    std::string Value; // the text of the group's first record ("" for null)
    int FirstRow = 0;  // the group's records are Order()[FirstRow, FirstRow + RowCount)
    int RowCount = 0;
    std::vector<int> Children; // sub-groups; empty at the innermost level
};

// One line of the grid with every group open: a group line or a record.
struct TDfxGridLine {
    bool IsGroup = false;
    int Index = 0; // a group's index into Groups(), or a record's row into Order()
    int Level = 0; // how many groups enclose it
};

class TDfxGridArrangement final {
public:
    // Orders the records by the grouping fields, then by the sort field; records
    // that compare equal keep their table order. Texts compare without regard to
    // case (the letters of Windows-1252), whole-number fields by value, null first.
    void Arrange(const TDfxDataSet& data, const std::vector<TDfxGridSortField>& groups,
                 TDfxGridSortField sort);

    // Record indexes of the table in display order.
    const std::vector<int>& Order() const { return FOrder; }
    const std::vector<TDfxGridGroup>& Groups() const { return FGroups; }
    const std::vector<int>& TopGroups() const { return FTopGroups; }
    bool Grouped() const { return FLevels > 0; }
    // Rows are the table's records in the table's order: no group, no sort.
    bool InTableOrder() const { return FLevels == 0 && !FSorted; }
    // Every line in display order, each group followed by what it holds.
    std::vector<TDfxGridLine> Lines() const;

    // A record inserted into the table at `record`. True when it now has its
    // place (neither grouped nor sorted: the table order is the display order);
    // false when the records after it only moved up one and it waits for the
    // next Arrange.
    bool RecordInserted(int record);

private:
    std::vector<int> FOrder;
    std::vector<TDfxGridGroup> FGroups;
    std::vector<int> FTopGroups;
    int FLevels = 0;
    bool FSorted = false;
};

// Grouping by `field` at `position` (0: outermost; past the end: innermost); a
// field grouped already moves there and keeps its direction.
void DfxGroupByField(std::vector<TDfxGridSortField>& groups, int field, int position);
// False when the field groups nothing.
bool DfxUngroupField(std::vector<TDfxGridSortField>& groups, int field);
// A click on a column header: another field sorts ascending, the same one turns around.
TDfxGridSortField DfxNextSort(TDfxGridSortField current, int clickedField);
// A group line: "Domain: NORTHWIND (3 records)".
std::string DfxGroupCaption(const std::string& caption, const std::string& value, int rowCount);
// A value as the grid shows it: null as "".
inline const std::string& DfxGridText(const TDfxDataSet::TValue& value) {
    static const std::string empty;
    return value ? *value : empty;
}
