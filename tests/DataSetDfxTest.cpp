/*
 * Tests the data set's editing path: inserts land before the cursor, posted records are numbered
 * in the order they were posted, and an attached observer hears a changing/changed pair for each
 * insert, update, delete and reset, plus a destroyed call when the data set goes away.
 */
#include "support/DataSetDfx.h"

#include "support/MachineTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::FillMachineTable;

namespace {

// Turns each notification into a log entry: "-" for the before call and "+" for the after call,
// then the change name and the record index, so "ins1" means an insert at index 1.
class Recorder final : public IDfxDataSetObserver {
public:
    void DataSetChanging(TDataSetChange change, int record) override {
        Log.push_back("-" + Name(change) + std::to_string(record));
    }
    void DataSetChanged(TDataSetChange change, int record) override {
        Log.push_back("+" + Name(change) + std::to_string(record));
    }
    void DataSetDestroyed() override { Destroyed = true; }
    std::vector<std::string> Log;
    bool Destroyed = false;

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
    TDfxDataSet ds;
    FillMachineTable(ds, {{"P", "D", "B"}, {"P", "D", "D"}});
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
    // MoveTo(RecordCount()) is one past the last of the four records, so the insert lands at index
    // 4.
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
    // Editing record 2 and then deleting it is expected to give an update pair and then a delete
    // pair, both at index 2.
    ds.MoveTo(2);
    ds.SetValue(3, std::string("c"));
    ds.Delete();
    // The controls are disabled twice and enabled twice, and emptying the table shows up in the
    // log only as reset pairs with record -1, not as per-record deletes.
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

TEST(DataSet, ATableThatGoesTellsItsViews) {
    Recorder recorder;
    {
        // The observer is declared outside this block and outlives it, so the data set's
        // destructor can still reach it.
        TDfxDataSet ds;
        FillMachineTable(ds, {{"P", "D", "B"}});
        ds.AttachObserver(&recorder);
    }
    EXPECT_TRUE(recorder.Destroyed);
}
