#include "support/GridArrangementDfx.h"
#include "support/DataSetDfx.h"
#include "support/GridPrintLayoutDfx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ID, Provider, Domain, Machine, as the IP range scan's table.
TDfxDataSet MachineTable(const std::vector<std::vector<const char*>>& rows) {
    TDfxDataSet ds;
    ds.AddField({"ID", "", 10, TFieldKind::AutoInc});
    ds.AddField({"ProviderName", "Provider", 20, TFieldKind::String, 60});
    ds.AddField({"DomainName", "Domain", 20, TFieldKind::String, 60});
    ds.AddField({"MachineName", "Machine", 20, TFieldKind::String, 60});
    ds.Open();
    for (const auto& row : rows) {
        ds.Append();
        for (std::size_t f = 0; f < row.size(); ++f) {
            if (row[f] != nullptr) {
                ds.SetValue(static_cast<int>(f) + 1, std::string(row[f]));
            }
        }
        ds.Post();
    }
    return ds;
}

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

class Recorder final : public IDfxDataSetObserver {
public:
    void DataSetChanging(TDataSetChange change, int record) override {
        Log.push_back("-" + Name(change) + std::to_string(record));
    }
    void DataSetChanged(TDataSetChange change, int record) override {
        Log.push_back("+" + Name(change) + std::to_string(record));
    }
    std::vector<std::string> Log;

private:
    static std::string Name(TDataSetChange c) {
        return c == TDataSetChange::Insert   ? "ins"
               : c == TDataSetChange::Delete ? "del"
               : c == TDataSetChange::Update ? "upd"
                                             : "reset";
    }
};

} // namespace

TEST(DataSet, InsertPlacesTheRecordBeforeTheCursorAndObserversHearOfEachChange) {
    TDfxDataSet ds = MachineTable({{"P", "D", "B"}, {"P", "D", "D"}});
    Recorder recorder;
    ds.AttachObserver(&recorder);
    ds.MoveTo(1);
    ds.Insert();
    ds.SetValue(3, std::string("C"));
    ds.Post();
    ds.MoveTo(0);
    ds.Insert();
    ds.SetValue(3, std::string("A"));
    ds.Post();
    ds.MoveTo(ds.RecordCount());
    ds.Insert(); // at the end
    ds.SetValue(3, std::string("E"));
    ds.Post();
    std::vector<std::string> names;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        names.push_back(*ds.Value(3));
    }
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C", "D", "E"}), names);
    EXPECT_EQ("5", *ds.RecordValue(4, 0)) << "numbered in the order posted";
    EXPECT_EQ((std::vector<std::string>{"-ins1", "+ins1", "-ins0", "+ins0", "-ins4", "+ins4"}),
              recorder.Log);

    recorder.Log.clear();
    ds.MoveTo(2);
    ds.SetValue(3, std::string("c"));
    ds.Delete();
    ds.DisableControls();
    ds.DisableControls();
    ds.EmptyTable(); // not told while the views are detached
    ds.EnableControls();
    ds.EnableControls();
    ds.DetachObserver(&recorder);
    ds.Close();
    // Detached, and attached again.
    EXPECT_EQ((std::vector<std::string>{"-upd2", "+upd2", "-del2", "+del2", "-reset-1", "+reset-1",
                                        "-reset-1", "+reset-1"}),
              recorder.Log);
}

TEST(GridArrangement, SortsStablyWithoutRegardToCaseAndNumbersByValue) {
    TDfxDataSet ds = MachineTable({{"P", "b", "pc10"},
                                   {"P", "A", "PC9"},
                                   {"P", "B", "pc2"},
                                   {"P", nullptr, "Pc1"},
                                   {"P", "a", "PC3"}});
    TDfxGridArrangement a;
    struct Case {
        TDfxGridSortField sort;
        std::vector<std::string> machines;
    };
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
        SCOPED_TRACE(c.sort.Field * 10 + c.sort.Descending);
        a.Arrange(ds, {}, c.sort);
        EXPECT_EQ(c.machines, Machines(ds, a));
        EXPECT_FALSE(a.Grouped());
    }
}

TEST(GridArrangement, GroupsOnSeveralLevelsWithCountsAndSortsInsideTheGroups) {
    TDfxDataSet ds = MachineTable({{"MWN", "CORP", "PC3"},
                                   {"NetWare", "TREE", "NW1"},
                                   {"MWN", "home", "H1"},
                                   {"MWN", "Corp", "PC1"},
                                   {"MWN", "CORP", "PC2"}});
    TDfxGridArrangement a;
    a.Arrange(ds, {{1, false}, {2, false}}, {3, true});
    EXPECT_TRUE(a.Grouped());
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
    const TDfxGridGroup& home = a.Groups()[static_cast<std::size_t>(
        a.Groups()[static_cast<std::size_t>(a.TopGroups()[0])].Children[1])];
    EXPECT_EQ(1, home.IndexInParent);
    EXPECT_EQ(a.TopGroups()[0], home.Parent);

    a.Arrange(ds, {{2, true}}, {});
    EXPECT_EQ(
        (std::vector<std::string>{"[Domain: TREE (1 record)]", " NW1", "[Domain: home (1 record)]",
                                  " H1", "[Domain: CORP (3 records)]", " PC3", " PC1", " PC2"}),
        LineTexts(ds, a));

    TDfxDataSet empty = MachineTable({});
    a.Arrange(empty, {{2, false}}, {3, false});
    EXPECT_TRUE(a.Lines().empty());
    EXPECT_TRUE(a.Order().empty());
}

TEST(GridArrangement, ARecordInsertedTakesItsPlaceOnlyInTableOrder) {
    TDfxDataSet ds = MachineTable({{"P", "D", "PC1"}, {"P", "D", "PC3"}});
    TDfxGridArrangement plain;
    plain.Arrange(ds, {}, {});
    TDfxGridArrangement sorted;
    sorted.Arrange(ds, {}, {3, true});
    ds.MoveTo(1);
    ds.Insert();
    ds.SetValue(3, std::string("PC2"));
    ds.Post();
    EXPECT_TRUE(plain.RecordInserted(1));
    EXPECT_EQ((std::vector<std::string>{"PC1", "PC2", "PC3"}), Machines(ds, plain));
    EXPECT_FALSE(sorted.RecordInserted(1));
    EXPECT_EQ((std::vector<std::string>{"PC3", "PC1"}), Machines(ds, sorted))
        << "the same records as before, until arranged again";
    sorted.Arrange(ds, {}, {3, true});
    EXPECT_EQ((std::vector<std::string>{"PC3", "PC2", "PC1"}), Machines(ds, sorted));
}

TEST(GridArrangement, GroupingLevelsMoveAndGoAndHeaderClicksTurnTheSortAround) {
    std::vector<TDfxGridSortField> groups;
    DfxGroupByField(groups, 2, 0);
    DfxGroupByField(groups, 1, 0);  // outermost
    DfxGroupByField(groups, 3, 99); // innermost
    groups[0].Descending = true;
    DfxGroupByField(groups, 1, 2); // moves between 2 and 3, keeping its direction
    EXPECT_EQ((std::vector<TDfxGridSortField>{{2, false}, {1, true}, {3, false}}), groups);
    EXPECT_TRUE(DfxUngroupField(groups, 1));
    EXPECT_FALSE(DfxUngroupField(groups, 1));
    EXPECT_EQ((std::vector<TDfxGridSortField>{{2, false}, {3, false}}), groups);

    TDfxGridSortField sort;
    sort = DfxNextSort(sort, 2);
    EXPECT_EQ((TDfxGridSortField{2, false}), sort);
    sort = DfxNextSort(sort, 2);
    EXPECT_EQ((TDfxGridSortField{2, true}), sort);
    sort = DfxNextSort(sort, 3);
    EXPECT_EQ((TDfxGridSortField{3, false}), sort);
}

TEST(GridPrintLayout, PagesColumnsAndFooter) {
    struct Case {
        int lines;
        double body;
        double line;
        int perPage;
        int pages;
    };
    const Case cases[] = {
        {0, 100, 10, 10, 1},  // an empty grid still prints its captions
        {10, 100, 10, 10, 1}, // exactly full
        {11, 105, 10, 10, 2}, // one line over
        {5, 5, 10, 1, 5},     // a page too small still takes a line
        {65536, 500, 12, 41, 1599},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        TDfxPageLayout layout = DfxPaginate(c.lines, c.body, c.line);
        EXPECT_EQ(c.perPage, layout.LinesPerPage);
        EXPECT_EQ(c.pages, layout.PageCount);
    }
    EXPECT_EQ((std::vector<double>{200, 400}), DfxFitColumnWidths({100, 200}, 600));
    EXPECT_EQ((std::vector<double>{50, 100}), DfxFitColumnWidths({100, 200}, 150));
    EXPECT_EQ("page 2 of 7", DfxPageFooter(2, 7));
}
