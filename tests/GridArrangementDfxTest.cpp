/*
 * Checks how TDfxGridArrangement turns a data set into a display order. Arrange takes the data
 * set, a list of grouping levels and one sort field. Afterwards Order lists record numbers, while
 * Lines, Groups and TopGroups describe the grouped rows. Two local helpers turn that state back
 * into text through field 3, so each expectation reads as the grid would show it. Only the plain
 * table-order arrangement can take an inserted record through RecordInserted; otherwise Arrange
 * must run again. DfxGroupByField, DfxUngroupField and DfxNextSort edit the level list and the
 * sort field that Arrange is given.
 */
#include "support/GridArrangementDfx.h"
#include "support/DataSetDfx.h"

#include "support/MachineTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::FillMachineTable;

namespace {

// Maps the arranged order back to machine names: each entry of Order is a record number, read at
// field 3, so the list shows the visible sequence whatever the grouping.
std::vector<std::string> Machines(const TDfxDataSet& ds, const TDfxGridArrangement& a) {
    std::vector<std::string> names;
    for (int record : a.Order()) {
        names.push_back(DfxGridText(ds.RecordValue(record, 3)));
    }
    return names;
}

// Every line as text: "[Domain: X (2 records)]" for a group, the machine for a record,
// indented by its level.
std::vector<std::string> LineTexts(const TDfxDataSet& ds, const TDfxGridArrangement& a) {
    std::vector<std::string> texts;
    for (const TDfxGridLine& line : a.Lines()) {
        std::string text(static_cast<std::size_t>(line.Level), ' ');
        // Index points into Groups for a group line but into Order for a record line, so IsGroup
        // must be checked before Index is used.
        if (line.IsGroup) {
            const TDfxGridGroup& g = a.Groups()[static_cast<std::size_t>(line.Index)];
            text += "[" + DfxGroupCaption(ds.Field(g.Field).Label(), g.Value, g.RowCount) + "]";
        } else {
            text += DfxGridText(ds.RecordValue(a.Order()[static_cast<std::size_t>(line.Index)], 3));
        }
        texts.push_back(text);
    }
    return texts;
}

} // namespace

TEST(GridArrangement, SortsStablyWithoutRegardToCaseAndNumbersByValue) {
    TDfxDataSet ds;
    FillMachineTable(ds, {{"P", "b", "pc10"},
                          {"P", "A", "PC9"},
                          {"P", "B", "pc2"},
                          {"P", nullptr, "Pc1"},
                          {"P", "a", "PC3"}});
    TDfxGridArrangement a;
    struct Case {
        TDfxGridSortField sort;
        std::vector<std::string> machines;
    };
    // Sort field -1 leaves table order. Field 3 compares text without case, character by
    // character, so pc10 comes before pc2. On field 2 the null domain sorts first ascending and
    // last descending. Equal domains (A and a, b and B) keep their table order in both directions,
    // e.g. PC9 before PC3 and pc10 before pc2.
    const Case cases[] = {
        {{-1, false}, {"pc10", "PC9", "pc2", "Pc1", "PC3"}},
        {{3, false}, {"Pc1", "pc10", "pc2", "PC3", "PC9"}},
        {{3, true}, {"PC9", "PC3", "pc2", "pc10", "Pc1"}},
        // Equal domains keep the table order; null first.
        {{2, false}, {"Pc1", "PC9", "PC3", "pc10", "pc2"}},
        {{2, true}, {"pc10", "pc2", "PC9", "PC3", "Pc1"}},
        // The record number: 10 after 9.
        {{0, true}, {"PC3", "Pc1", "pc2", "PC9", "pc10"}},
    };
    for (const Case& c : cases) {
        // The trace number packs field and direction: field 3 descending shows 31, the unsorted
        // case -10.
        SCOPED_TRACE(c.sort.Field * 10 + c.sort.Descending);
        a.Arrange(ds, {}, c.sort);
        EXPECT_EQ(c.machines, Machines(ds, a));
        // With no grouping levels, Grouped stays false for every sort case.
        EXPECT_FALSE(a.Grouped());
    }
}

TEST(GridArrangement, GroupsOnSeveralLevelsWithCountsAndSortsInsideTheGroups) {
    TDfxDataSet ds;
    FillMachineTable(ds, {{"MWN", "CORP", "PC3"},
                          {"NetWare", "TREE", "NW1"},
                          {"MWN", "home", "H1"},
                          {"MWN", "Corp", "PC1"},
                          {"MWN", "CORP", "PC2"}});
    TDfxGridArrangement a;
    // Groups by field 1, then by field 2, and sorts the records inside each innermost group by
    // field 3 descending.
    a.Arrange(ds, {{1, false}, {2, false}}, {3, true});
    EXPECT_TRUE(a.Grouped());
    // PC1's domain Corp joins the CORP group, and the provider's count sums its domain groups, 3 +
    // 1 = 4; the caption switches to the singular for one record.
    EXPECT_EQ((std::vector<std::string>{
                  "[Provider: MWN (4 records)]",
                  " [Domain: CORP (3 records)]", // letter case does not split a group
                  "  PC3",
                  "  PC2",
                  "  PC1",
                  " [Domain: home (1 record)]",
                  "  H1",
                  "[Provider: NetWare (1 record)]",
                  " [Domain: TREE (1 record)]",
                  "  NW1",
              }),
              LineTexts(ds, a));
    // Groups is one flat vector: TopGroups and Children hold indices into it, and each group keeps
    // its Parent index and its place among siblings, here 1 for home, the second domain under MWN.
    const TDfxGridGroup& home = a.Groups()[static_cast<std::size_t>(
        a.Groups()[static_cast<std::size_t>(a.TopGroups()[0])].Children[1])];
    EXPECT_EQ(1, home.IndexInParent);
    EXPECT_EQ(a.TopGroups()[0], home.Parent);

    // One descending level on field 2 and no sort: the groups compare without case, TREE, home,
    // CORP, and inside CORP the records stay in table order, PC3, PC1, PC2.
    a.Arrange(ds, {{2, true}}, {});
    EXPECT_EQ(
        (std::vector<std::string>{"[Domain: TREE (1 record)]", " NW1", "[Domain: home (1 record)]",
                                  " H1", "[Domain: CORP (3 records)]", " PC3", " PC1", " PC2"}),
        LineTexts(ds, a));

    TDfxDataSet empty;
    FillMachineTable(empty, {});
    // An empty table yields neither group lines nor records, even with a grouping level set.
    a.Arrange(empty, {{2, false}}, {3, false});
    EXPECT_TRUE(a.Lines().empty());
    EXPECT_TRUE(a.Order().empty());
}

TEST(GridArrangement, ARecordInsertedTakesItsPlaceOnlyInTableOrder) {
    TDfxDataSet ds;
    FillMachineTable(ds, {{"P", "D", "PC1"}, {"P", "D", "PC3"}});
    // plain keeps table order and sorted uses field 3 descending; both are arranged before the
    // record is inserted at position 1.
    TDfxGridArrangement plain;
    plain.Arrange(ds, {}, {});
    TDfxGridArrangement sorted;
    sorted.Arrange(ds, {}, {3, true});
    ds.MoveTo(1);
    ds.Insert();
    ds.SetValue(3, std::string("PC2"));
    ds.Post();
    // Only the table-order arrangement slots the new record in place: RecordInserted returns true
    // and the order becomes PC1, PC2, PC3.
    EXPECT_TRUE(plain.RecordInserted(1));
    EXPECT_EQ((std::vector<std::string>{"PC1", "PC2", "PC3"}), Machines(ds, plain));
    // A sorted arrangement declines with false and keeps its earlier list until Arrange runs
    // again.
    EXPECT_FALSE(sorted.RecordInserted(1));
    EXPECT_EQ((std::vector<std::string>{"PC3", "PC1"}), Machines(ds, sorted))
        << "the same records as before, until arranged again";
    sorted.Arrange(ds, {}, {3, true});
    EXPECT_EQ((std::vector<std::string>{"PC3", "PC2", "PC1"}), Machines(ds, sorted));
}

TEST(GridArrangement, GroupingLevelsMoveAndGoAndHeaderClicksTurnTheSortAround) {
    std::vector<TDfxGridSortField> groups;
    // The third argument is the place among the levels; 99 lies past the end and lands last.
    // Trace: [2], then [1, 2], then [1, 2, 3].
    DfxGroupByField(groups, 2, 0);
    DfxGroupByField(groups, 1, 0);  // outermost
    DfxGroupByField(groups, 3, 99); // innermost
    groups[0].Descending = true;
    // Field 1 is already a level, so it moves rather than appearing twice, giving [2, 1, 3], and
    // its Descending flag survives the move.
    DfxGroupByField(groups, 1, 2); // moves between 2 and 3, keeping its direction
    EXPECT_EQ((std::vector<TDfxGridSortField>{{2, false}, {1, true}, {3, false}}), groups);
    // Ungrouping returns true only when the field was a level; the second call finds nothing to
    // remove.
    EXPECT_TRUE(DfxUngroupField(groups, 1));
    EXPECT_FALSE(DfxUngroupField(groups, 1));
    EXPECT_EQ((std::vector<TDfxGridSortField>{{2, false}, {3, false}}), groups);

    TDfxGridSortField sort;
    // The first click picks field 2 ascending, a second click on the same field turns it
    // descending, and a click on another field starts that one ascending.
    sort = DfxNextSort(sort, 2);
    EXPECT_EQ((TDfxGridSortField{2, false}), sort);
    sort = DfxNextSort(sort, 2);
    EXPECT_EQ((TDfxGridSortField{2, true}), sort);
    sort = DfxNextSort(sort, 3);
    EXPECT_EQ((TDfxGridSortField{3, false}), sort);
}
