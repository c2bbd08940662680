/*
 * Drives TRudListView as a two-column machine queue through keys, header clicks, drags, files,
 * data sets and the registry, then checks its items, clipboard text and prompts. The Queue fixture
 * builds four unchecked items, PC1 to PC4, each with one empty sub-item and image index 2; tests
 * that need another list or registry state build their own. Delete prompts go through
 * TDfxMessageSeam: a test sets the next answer before the key press and reads the last message
 * after it.
 */
#include "controls/ListView.h"

#include "controls/DialogsDFX.h"
#include "engine/RegistryDfx.h"
#include "support/DataSetDfx.h"
#include "support/LabBuilder.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Builds an unchecked item whose single sub-item holds info, so the text lands in the Information
// column.
TListItem Machine(const std::string& name, const std::string& info = "", int image = 2) {
    return TListItem{name, false, image, 0, -1, -1, {{info, -1}}, 0};
}

// The machine queue as the main window sets it up.
class Queue : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the last message recorded by the seam, so a test can tell whether this list asked
        // anything.
        TDfxMessageSeam::Forget();
        list.AddColumn("Machine", 200);
        list.AddColumn("Information", 1000);
        // With this off, the owner's OnDragOver decides whether a drag is accepted, until a test
        // turns it on.
        list.DragAcceptRudListviewOnly = false;
        for (const char* name : {"PC1", "PC2", "PC3", "PC4"}) {
            list.AddItem(Machine(name));
        }
    }
    // Returns item captions in row order, the form most checks compare against.
    std::vector<std::string> Captions() const {
        std::vector<std::string> out;
        for (const TListItem& i : list.Items()) {
            out.push_back(i.Caption);
        }
        return out;
    }
    TRudListView list;
};

} // namespace

TEST_F(Queue, CopyingRowsOneAndThreeAndPastingAtRowZero) {
    list.SetSelected(1, true);
    list.SetSelected(3, true);
    // Copied lines come out from the last selected row to the first, each ending in CRLF; the
    // empty sub-item leaves a trailing comma.
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ("IMAGEINDEX:2,CAPTION:PC4,\r\nIMAGEINDEX:2,CAPTION:PC2,\r\n",
              QApplication::clipboard()->text().toStdString());
    list.clearSelection();
    list.SetSelected(0, true);
    // Pasting inserts the clipboard lines, in their order, before the selected row 0: PC4 and PC2
    // land at rows 0 and 1, and the old rows move down.
    QTest::keyClick(&list, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ((std::vector<std::string>{"PC4", "PC2", "PC1", "PC2", "PC3", "PC4"}), Captions());

    QApplication::clipboard()->setText(
        "IMAGEINDEX:3,CAPTION:PC9,Done\r\nIMAGEINDEX:2\r\nIMAGEINDEX:2,CAPTION:PC10,\r\n");
    list.clearSelection();
    // With nothing selected the PC9 line is appended as row 6. PC10 follows the bad line and is
    // never read, so the count grows by one only.
    list.PasteFromClipboard(); // stops at the line with a single field
    ASSERT_EQ(7, list.Count());
    EXPECT_EQ("PC9", list.Item(6).Caption);
    EXPECT_EQ(3, list.Item(6).ImageIndex);
    EXPECT_EQ("Done", list.Item(6).SubItems.at(0).Text);

    list.clearSelection();
    list.SetSelected(0, true);
    // Cut copies row 0, now PC4, and then removes it, taking the count from 7 to 6.
    QTest::keyClick(&list, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(6, list.Count());
    EXPECT_EQ("IMAGEINDEX:2,CAPTION:PC4,\r\n", QApplication::clipboard()->text().toStdString());
}

TEST_F(Queue, DeletingAsksFirst) {
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ("", TDfxMessageSeam::LastMessage()) << "nothing selected: nothing asked";
    list.SetSelected(1, true);
    list.SetSelected(2, true);
    // The cancel answer keeps all four items.
    TDfxMessageSeam::SetNextAnswer(mrCancel);
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ("OK to delete the selected Items?", TDfxMessageSeam::LastMessage());
    EXPECT_EQ(4, list.Count());
    TDfxMessageSeam::SetNextAnswer(mrOk);
    // After the OK answer, rows 1 and 2 (PC2 and PC3) are removed.
    QTest::keyClick(&list, Qt::Key_Delete, Qt::KeypadModifier); // the keypad's Delete key
    EXPECT_EQ((std::vector<std::string>{"PC1", "PC4"}), Captions());

    // An event that says it handled the key keeps the built-in action from running.
    int calls = 0;
    list.OnDeleteKeyPress = [&](TRudListView*, bool& handled) {
        ++calls;
        handled = true;
    };
    list.SetSelected(0, true);
    // This press reaches the handler, which stops the deletion. The Shift press below runs neither
    // the handler nor the deletion, so calls stays 1.
    QTest::keyClick(&list, Qt::Key_Delete);
    QTest::keyClick(&list, Qt::Key_Delete, Qt::ShiftModifier); // with a modifier: not the command
    EXPECT_EQ(1, calls);
    EXPECT_EQ(2, list.Count());
}

TEST_F(Queue, SortingTogglesEachColumnsDirection) {
    // Sorting ignores case. Descending gives "Error", "done", "Action stopped..." and then the
    // empty text, so the rows become PC2, PC1, PC3, PC4.
    list.SetSubItemText(0, 0, "done");
    list.SetSubItemText(1, 0, "Error");
    list.SetSubItemText(2, 0, "Action stopped...");
    list.SetSubItemText(3, 0, "");
    list.SetSelected(1, true);
    list.SortByColumn(1);
    EXPECT_EQ((std::vector<std::string>{"PC2", "PC1", "PC3", "PC4"}), Captions())
        << "first: descending";
    EXPECT_TRUE(list.IsSelected(0)) << "the selection follows its item";
    list.SortByColumn(1);
    EXPECT_EQ((std::vector<std::string>{"PC4", "PC3", "PC1", "PC2"}), Captions())
        << "then ascending";
    // Column 0 keeps a direction apart from column 1, so its first sort is also descending, this
    // time by caption.
    list.SortByColumn(0);
    EXPECT_EQ((std::vector<std::string>{"PC4", "PC3", "PC2", "PC1"}), Captions())
        << "a column of its own";
    list.SortByColumn(8);
    EXPECT_EQ((std::vector<std::string>{"PC4", "PC3", "PC2", "PC1"}), Captions())
        << "past the eighth: nothing";
    // Column 1 has been sorted twice already, so this third sort is descending again and PC2
    // leads.
    emit list.header()->sectionClicked(1); // a click on a header sorts as the list does
    EXPECT_TRUE(list.SortDescending(1));
    EXPECT_EQ("PC2", list.Item(0).Caption);
    int clicked = -1;
    list.OnColumnClick = [&](TRudListView*, int column) { clicked = column; };
    list.OnCompare = [](const TListItem&, const TListItem&, int) { return 0; };
    // The click still reports its column to OnColumnClick, while the rows stay in the order the
    // previous sort left them.
    emit list.header()->sectionClicked(0);
    EXPECT_EQ(0, clicked);
    EXPECT_EQ("PC2", list.Item(0).Caption) << "with a compare event the list does not sort itself";
}

TEST_F(Queue, CheckBoxEventsOutsideUpdateBrackets) {
    // The event fires only for a real change made outside BeginUpdate/EndUpdate, including a
    // change made through the model. Item 3 is therefore checked silently, and the events report
    // items 2 then 0.
    list.SetCheckBoxes(true);
    std::vector<int> changed;
    list.OnCheckChanged = [&](TRudListView*, int item) { changed.push_back(item); };
    list.SetChecked(2, true);
    list.SetChecked(2, true); // no change, no event
    list.BeginUpdate();
    list.SetChecked(3, true);
    list.EndUpdate();
    list.ListModel()->setData(list.ListModel()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ((std::vector<int>{2, 0}), changed);
    EXPECT_TRUE(list.Item(3).Checked);
    // Balanced BeginUpdate/EndUpdate calls bring the redraw lock back to 0.
    EXPECT_EQ(0, list.RedrawLock());
}

TEST_F(Queue, DraggingBetweenListsCopiesOrWithShiftMoves) {
    TRudListView other;
    other.AddColumn("Machine", 100);
    other.AddColumn("Information", 100);
    other.AddItem(Machine("X1", "Done"));
    other.AddItem(Machine("X2"));
    other.AddItem(Machine("X3"));
    // With this on, the list takes drops only from another list that has a selection.
    list.DragAcceptRudListviewOnly = true;
    EXPECT_FALSE(list.DragOverFrom(&other)) << "nothing selected over there";
    other.SetSelected(0, true);
    other.SetSelected(2, true);
    EXPECT_FALSE(list.DragOverFrom(&list)) << "not from itself";
    ASSERT_TRUE(list.DragOverFrom(&other));
    // A copy drop appends the selected items from the last selected to the first, sub-items
    // included, and leaves the source as it was.
    list.DropFrom(&other, false);
    EXPECT_EQ((std::vector<std::string>{"PC1", "PC2", "PC3", "PC4", "X3", "X1"}), Captions());
    EXPECT_EQ("Done", list.Item(5).SubItems.at(0).Text);
    EXPECT_EQ(3, other.Count());
    // A move drop appends X3 and X1 again and removes them from the source, leaving only X2 there.
    list.DropFrom(&other, true);
    EXPECT_EQ(8, list.Count());
    EXPECT_EQ("X2", other.Item(0).Caption);
    EXPECT_EQ(1, other.Count());

    // The owner decides when the list's own handling is off.
    list.DragAcceptRudListviewOnly = false;
    QObject stranger;
    bool dropped = false;
    // With the built-in handling off, the owner's answer decides, so the other list is refused and
    // only the plain QObject is taken.
    list.OnDragOver = [&](TRudListView*, QObject* source, bool& accept) {
        accept = source == &stranger;
    };
    list.OnDragDrop = [&](TRudListView*, QObject*) { dropped = true; };
    EXPECT_FALSE(list.DragOverFrom(&other));
    list.DropFrom(&stranger, false);
    EXPECT_TRUE(dropped);
}

TEST_F(Queue, NothingChangesItsItemsWhileARunIsGoingOn) {
    // A locked list refuses deletion, cut, paste, sorting and drops. Copying still works, and so
    // do the runner's writes to sub-item text and image index.
    list.SetEditingLocked(true);
    list.SetSelected(1, true);
    QTest::keyClick(&list, Qt::Key_Delete);
    QTest::keyClick(&list, Qt::Key_X, Qt::ControlModifier);
    QApplication::clipboard()->setText("IMAGEINDEX:2,CAPTION:PC9,\r\n");
    QTest::keyClick(&list, Qt::Key_V, Qt::ControlModifier);
    list.SortByColumn(0);
    TRudListView other;
    other.AddColumn("Machine", 100);
    other.AddItem(Machine("X1"));
    other.SetSelected(0, true);
    list.OnDragOver = [](TRudListView*, QObject*, bool& accept) { accept = true; };
    EXPECT_FALSE(list.DragOverFrom(&other)) << "not even when the owner would take the drop";
    list.DragAcceptRudListviewOnly = true;
    EXPECT_FALSE(list.DragOverFrom(&other));
    // Adding an item and loading from a stream throw std::logic_error rather than doing nothing.
    EXPECT_THROW(list.AddItem(Machine("PC5")), std::logic_error);
    EXPECT_THROW(list.LoadFromStream(list.SaveToStream(), false), std::logic_error);
    EXPECT_EQ((std::vector<std::string>{"PC1", "PC2", "PC3", "PC4"}), Captions());
    EXPECT_EQ("", TDfxMessageSeam::LastMessage()) << "not even asked";
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    // Only the selected row 1 is copied.
    EXPECT_EQ("IMAGEINDEX:2,CAPTION:PC2,\r\n", QApplication::clipboard()->text().toStdString());
    list.SetSubItemText(1, 0, "Processing...");
    list.SetImageIndex(1, 3);
    EXPECT_EQ(3, list.Item(1).ImageIndex) << "the runner still writes its results";
}

TEST_F(Queue, FilesLoadAndSave) {
    testsupport::TempDir dir;
    list.SetSubItemText(0, 0, "Done");
    list.SetImageIndex(1, 3);
    const std::string file = dir / "Machines.dat";
    list.SaveToFile(file);
    TRudListView loaded;
    loaded.AddColumn("Machine", 200);
    loaded.AddColumn("Information", 1000);
    loaded.AddItem(Machine("OLD"));
    // Loading replaces the OLD item with the four saved ones, including the sub-item text and
    // image index set above.
    loaded.LoadFromFile(file, false);
    EXPECT_EQ(list.Items(), loaded.Items());
    testsupport::WriteFile(dir / "Other.dat", "not a machine list");
    // The failed load must leave the items it had.
    EXPECT_THROW(loaded.LoadFromFile(dir / "Other.dat", false), std::exception);
    EXPECT_EQ(list.Items(), loaded.Items()) << "a bad file leaves the queue as it was";
    EXPECT_THROW(loaded.LoadFromFile(dir / "Missing.dat", false), std::runtime_error);
    EXPECT_THROW(list.SaveToFile(dir / "no/such/folder/x.dat"), std::runtime_error);
}

TEST_F(Queue, DataSetsBothWays) {
    TDfxDataSet ds;
    ds.AddField({"ID", "", 5, TFieldKind::AutoInc});
    ds.AddField({"MachineName", "Machine", 20, TFieldKind::String, 60});
    ds.AddField({"ImageIndex", "", 3, TFieldKind::Integer});
    ds.AddField({"Domain", "Domain", 15, TFieldKind::String, 60});
    ds.AddField({"Notes", "", 10, TFieldKind::Memo});
    // Saving needs an open data set and a field with the given name. Each failure throws a
    // std::exception carrying its message.
    try {
        list.SaveToDataSet(ds, "MachineName");
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_STREQ("Dataset must be Active", e.what());
    }
    ds.Open();
    try {
        list.SaveToDataSet(ds, "Caption");
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_STREQ("Dataset does not contain: Caption", e.what());
    }
    // Each item becomes one record. The caption goes to MachineName and the image index to
    // ImageIndex, and both read back as text through fields 1 and 2.
    list.SaveToDataSet(ds, "MachineName");
    EXPECT_EQ(4, ds.RecordCount());
    ds.First();
    EXPECT_EQ("PC1", ds.Value(1).value_or(""));
    EXPECT_EQ("2", ds.Value(2).value_or(""));

    TRudListView grid;
    // The field name matches regardless of case. A column's caption is the field's second entry
    // where that is set, and the field name where it is empty, as "Machine" and "ID" show.
    grid.LoadFromDataSet(ds, "machinename");
    // ID, Domain and the null memo become columns; IMAGEINDEX does not.
    ASSERT_EQ(4, grid.ColumnCount());
    EXPECT_EQ("Machine", grid.Column(0).Caption);
    EXPECT_EQ("ID", grid.Column(1).Caption);
    EXPECT_EQ("Domain", grid.Column(2).Caption);
    EXPECT_EQ("Notes", grid.Column(3).Caption);
    ASSERT_EQ(4, grid.Count());
    EXPECT_EQ("PC4", grid.Item(3).Caption);
    EXPECT_EQ(2, grid.Item(3).ImageIndex);
    // The fourth record's ID reads "4". It is the first sub-item because ID is the first column
    // after the caption.
    EXPECT_EQ("4", grid.Item(3).SubItems.at(0).Text);
}

TEST(QueueColumns, WidthsKeptInTheRegistry) {
    testsupport::LabBuilder lab;
    lab.Write();
    {
        // Once this list is destroyed at the end of the block, its widths sit under one subkey per
        // column caption, in a value named "width".
        TRudListView list;
        list.AddColumn("Machine", 210);
        list.AddColumn("Information", 900);
        list.RegistryKeyName = "Software\\Tarvel Quillmark 1.0\\Columns\\Queue";
        list.StoreToRegistry = true;
        list.SetColumnWidth(1, 777);
    }
    TDfxRegistry reg(KEY_READ);
    ASSERT_TRUE(
        reg.OpenKeyReadOnly("\\Software\\Tarvel Quillmark 1.0\\Columns\\Queue\\Information"));
    EXPECT_EQ(777, reg.ReadInteger("width"));
    TRudListView again;
    // These captions differ in case from the stored subkeys, yet Loaded still finds both widths
    // and replaces the 50s.
    again.AddColumn("MACHINE", 50);
    again.AddColumn("information", 50);
    again.RegistryKeyName = "Software\\Tarvel Quillmark 1.0\\Columns\\Queue";
    again.StoreToRegistry = true;
    again.Loaded();
    EXPECT_EQ(210, again.Column(0).Width);
    EXPECT_EQ(777, again.Column(1).Width);

    // What a hand-edited registry gives is checked: a width no column can have is not taken.
    TDfxRegistry edit;
    ASSERT_TRUE(edit.OpenKey("\\Software\\Tarvel Quillmark 1.0\\Columns\\Queue\\Machine", false));
    // A negative width is ignored, so column 0 keeps the 210 read earlier.
    edit.WriteInteger("width", -50);
    again.Loaded();
    EXPECT_EQ(210, again.Column(0).Width);
}

TEST(QueueColumns, AKeyNameWithoutAKeyOfItsOwnDeletesNothing) {
    testsupport::LabBuilder lab;
    lab.Write();
    TDfxRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Tarvel Quillmark 1.0\\Settings", true));
    reg.WriteString("DefaultFolder", "C:\\Backups");
    // Key names made only of backslashes name no key of their own. Destroying each list must leave
    // the unrelated Settings value in place.
    for (const char* name : {"\\", "\\\\"}) {
        TRudListView list;
        list.AddColumn("Machine", 210);
        list.RegistryKeyName = name;
        list.StoreToRegistry = true;
    }
    EXPECT_TRUE(reg.OpenKeyReadOnly("\\Software\\Tarvel Quillmark 1.0\\Settings"));
    EXPECT_TRUE(reg.ValueExists("DefaultFolder"));
}
