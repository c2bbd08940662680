/*
 * Tests the data-aware grid over a four-row table of machines: sorting by header clicks, grouping
 * by columns dropped on the group panel, and moving columns along the header. It also checks how
 * grouped and sorted views take in rows added later. The fixture fills a TDfxDataSet and binds it
 * to a shown TDfxDBGrid. Shown walks the model as a person reads the screen, descending only into
 * expanded groups, and Drop simulates a drag by sending an enter and a drop event carrying the
 * grid's own column mime data.
 */
#include "controls/DBGridDfx.h"
#include "controls/GridHeaderDfx.h"
#include "controls/QtTextDfx.h"

#include "support/QtWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

class Grid : public ::testing::Test {
protected:
    void SetUp() override {
        // ID is an auto-increment field at index 0, so Add writes the row values from field 1
        // onward.
        table.AddField({"ID", "", 10, TFieldKind::AutoInc});
        table.AddField({"ProviderName", "Provider", 20, TFieldKind::String, 60});
        table.AddField({"DomainName", "Domain", 20, TFieldKind::String, 60});
        table.AddField({"MachineName", "Machine", 20, TFieldKind::String, 60});
        table.Open();
        Add({{"MWN", "CORP", "PC3"},
             {"MWN", "HOME", "H1"},
             {"NW", "TREE", "NW1"},
             {"MWN", "CORP", "PC1"}});
        grid = std::make_unique<TDfxDBGrid>();
        grid->SetDataSet(&table);
        grid->AddColumn("ProviderName", "Provider", 145);
        grid->AddColumn("DomainName", "Domain", 172);
        grid->AddColumn("MachineName", "Machine", 195);
        grid->SetKeyField("MachineName");
        grid->resize(600, 300);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }

    void Add(const Rows& rows, int at = -1) {
        for (const auto& row : rows) {
            // -1 appends after the last record; any other value inserts before that position, as
            // PC0 at 0 and NEW at 1 show below.
            table.MoveTo(at < 0 ? table.RecordCount() : at);
            table.Insert();
            for (std::size_t f = 0; f < row.size(); ++f) {
                table.SetValue(static_cast<int>(f) + 1, row[f]);
            }
            table.Post();
        }
    }

    // The machines in the order of the rows on screen, group rows as "[caption]".
    std::vector<std::string> Shown() {
        std::vector<std::string> lines;
        Walk(QModelIndex(), lines);
        return lines;
    }
    // Column 2 of a record row is the machine; group rows carry their caption in column 0.
    // Children are listed only under expanded groups, so a closed group shows as one line.
    void Walk(const QModelIndex& parent, std::vector<std::string>& lines) {
        TDfxGridModel* model = grid->Model();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            QModelIndex index = model->index(r, 0, parent);
            if (model->IsGroup(index)) {
                lines.push_back("[" + FromQt(model->data(index, Qt::DisplayRole).toString()) + "]");
                if (grid->View()->isExpanded(index)) {
                    Walk(index, lines);
                }
            } else {
                lines.push_back(FromQt(model->index(r, 2, parent).data().toString()));
            }
        }
    }

    void Drop(QWidget* target, QPoint at, TDfxColumnDragSource source, int column) {
        std::unique_ptr<QMimeData> mime(DfxColumnMimeData(grid.get(), source, column));
        QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // Both events must be accepted; a refused drag stops the test here.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        ASSERT_TRUE(drop.isAccepted());
    }

    // The middle of a column's header section, in header-viewport coordinates, so clicks and drops
    // land on that column whatever its width.
    QPoint SectionMiddle(int column) {
        TDfxGridHeader* header = grid->Header();
        return {header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                header->height() / 2};
    }

    TDfxDataSet table;
    std::unique_ptr<TDfxDBGrid> grid;
};

} // namespace

TEST_F(Grid, AHeaderClickSortsAndASecondOneTurnsAround) {
    EXPECT_EQ((std::vector<std::string>{"PC3", "H1", "NW1", "PC1"}), Shown());
    QWidget* header = grid->Header()->viewport();
    QTest::mouseClick(header, Qt::LeftButton, {}, SectionMiddle(2));
    // The first click on column 2 sorts by machine name ascending; the second sorts it descending.
    EXPECT_EQ((std::vector<std::string>{"H1", "NW1", "PC1", "PC3"}), Shown());
    EXPECT_EQ(Qt::AscendingOrder, grid->Header()->sortIndicatorOrder());
    QTest::mouseClick(header, Qt::LeftButton, {}, SectionMiddle(2));
    EXPECT_EQ((std::vector<std::string>{"PC3", "PC1", "NW1", "H1"}), Shown());
    QTest::mouseClick(header, Qt::LeftButton, {}, SectionMiddle(1));
    // The domain sort keeps the earlier descending machine order among equal domains, so PC3 comes
    // before PC1 under CORP.
    EXPECT_EQ((std::vector<std::string>{"PC3", "PC1", "H1", "NW1"}), Shown()) << "stable by domain";
    EXPECT_EQ(1, grid->Header()->sortIndicatorSection());

    // A whole row is selected.
    QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {},
                      grid->View()->visualRect(grid->Model()->index(1, 2)).center());
    // One click selects the whole row: three indexes, one per column.
    EXPECT_EQ(3, grid->View()->selectionModel()->selectedIndexes().size());
    grid->ClearSelection();
    EXPECT_TRUE(grid->View()->selectionModel()->selectedIndexes().isEmpty());
}

TEST_F(Grid, ColumnsDroppedOnThePanelGroupOnLevelsThatOpenAndCloseAndGoBack) {
    QWidget* panel = grid->GroupPanel();
    Drop(panel, {10, 10}, TDfxColumnDragSource::Header, 1); // Domain
    EXPECT_EQ((std::vector<int>{1}), grid->GroupedColumns());
    EXPECT_EQ((std::vector<std::string>{"[Domain: CORP (2 records)]", "[Domain: HOME (1 record)]",
                                        "[Domain: TREE (1 record)]"}),
              Shown());
    // Provider in front of Domain: an outer level.
    Drop(panel, {1, 10}, TDfxColumnDragSource::Header, 0);
    EXPECT_EQ((std::vector<int>{0, 1}), grid->GroupedColumns());
    // Each level on the panel has a button named by its position.
    ASSERT_NE(nullptr, panel->findChild<QToolButton*>("GroupButton0"));
    EXPECT_EQ("Provider", panel->findChild<QToolButton*>("GroupButton0")->text());

    // Opened with the keyboard, as a person would.
    TDfxGridView* view = grid->View();
    view->setFocus();
    view->setCurrentIndex(grid->Model()->index(0, 0));
    // Right opens the current group: first the MWN provider level, then its first domain level,
    // CORP.
    QTest::keyClick(view, Qt::Key_Right);
    view->setCurrentIndex(grid->Model()->index(0, 0, grid->Model()->index(0, 0)));
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ((std::vector<std::string>{"[Provider: MWN (3 records)]", "[Domain: CORP (2 records)]",
                                        "PC3", "PC1", "[Domain: HOME (1 record)]",
                                        "[Provider: NW (1 record)]"}),
              Shown());
    // A click on a level's button turns its order around; what was open stays open.
    QTest::mouseClick(panel->findChild<QToolButton*>("GroupButton0"), Qt::LeftButton);
    QApplication::processEvents();
    // NW now comes before MWN, and MWN and CORP stay open.
    EXPECT_EQ((std::vector<std::string>{"[Provider: NW (1 record)]", "[Provider: MWN (3 records)]",
                                        "[Domain: CORP (2 records)]", "PC3", "PC1",
                                        "[Domain: HOME (1 record)]"}),
              Shown());
    // The current index is still the CORP group, so closing it leaves NW, MWN, CORP and HOME: 4
    // lines.
    QTest::keyClick(view, Qt::Key_Left); // closes the domain
    EXPECT_EQ(4, static_cast<int>(Shown().size()));

    // Dragged back onto the header, then onto the rows: no grouping left.
    Drop(grid->Header()->viewport(), SectionMiddle(0), TDfxColumnDragSource::GroupPanel, 0);
    EXPECT_EQ((std::vector<int>{1}), grid->GroupedColumns());
    Drop(view->viewport(), {20, 20}, TDfxColumnDragSource::GroupPanel, 1);
    EXPECT_TRUE(grid->GroupedColumns().empty());
    EXPECT_EQ((std::vector<std::string>{"PC3", "H1", "NW1", "PC1"}), Shown());
}

TEST_F(Grid, AColumnDraggedAlongTheHeaderMovesAndSavingFollowsWhatIsShown) {
    grid->SortBy(2, false);
    // Dropping the Machine column at the header's left edge moves it to the front; VisibleColumns
    // lists the data columns in screen order.
    Drop(grid->Header()->viewport(), {2, 5}, TDfxColumnDragSource::Header, 2);
    EXPECT_EQ((std::vector<int>{2, 0, 1}), grid->VisibleColumns());
    EXPECT_EQ((std::vector<std::string>{"Machine", "Provider", "Domain"}), grid->VisibleCaptions());
    grid->GroupBy(0, 0);
    // Grouped by Provider with the machine sort kept, so machines are ascending within each
    // provider and the cells follow the moved column order.
    EXPECT_EQ((Rows{{"H1", "MWN", "HOME"},
                    {"PC1", "MWN", "CORP"},
                    {"PC3", "MWN", "CORP"},
                    {"NW1", "NW", "TREE"}}),
              grid->RowTexts())
        << "every row, in group order, whether its group is open or not";
    // A drag from another grid is refused.
    TDfxDBGrid other;
    // Mime data naming another grid is refused at drag enter.
    std::unique_ptr<QMimeData> mime(DfxColumnMimeData(&other, TDfxColumnDragSource::Header, 0));
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->GroupPanel(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(Grid, RowsArrivingWhileGroupedFindTheirPlacesAndTheCurrentRowStaysOnItsRecord) {
    grid->GroupBy(1, 0);
    grid->View()->expand(grid->Model()->index(0, 0));
    // The second row under the first domain group, CORP, is PC1, which follows PC3 in table order.
    const QModelIndex pc1 = grid->Model()->index(1, 0, grid->Model()->index(0, 0));
    grid->View()->setCurrentIndex(pc1);
    Add({{"MWN", "CORP", "PC0"}}, 0);
    Add({{"MWN", "AAA", "A1"}});
    // Order counts the records shown. The two new rows wait for a deferred rearrangement, so the
    // count stays at 4 until WaitFor sees 6.
    EXPECT_EQ(4, grid->Model()->Shown().Order().size()) << "a moment later, not at once";
    ASSERT_TRUE(testsupport::WaitFor([&] { return grid->Model()->Shown().Order().size() == 6; }));
    EXPECT_EQ((std::vector<std::string>{"[Domain: AAA (1 record)]", "[Domain: CORP (3 records)]",
                                        "PC0", "PC3", "PC1", "[Domain: HOME (1 record)]",
                                        "[Domain: TREE (1 record)]"}),
              Shown());
    // The current row followed the PC1 record even though PC0 was inserted in front of it.
    EXPECT_EQ("PC1", FromQt(grid->View()->currentIndex().siblingAtColumn(2).data().toString()));

    // Ungrouped and unsorted, a row inserted takes its place at once.
    grid->Ungroup(1);
    Add({{"MWN", "X", "NEW"}}, 1);
    EXPECT_EQ((std::vector<std::string>{"PC0", "NEW", "PC3", "H1", "NW1", "PC1", "A1"}), Shown());
    table.DisableControls();
    // DisableControls detaches the model, leaving no rows until EnableControls, when all seven
    // return.
    EXPECT_EQ(0, grid->Model()->rowCount()) << "detached while the table's controls are off";
    table.EnableControls();
    EXPECT_EQ(7, grid->Model()->rowCount());
    table.EmptyTable();
    EXPECT_EQ(0, grid->Model()->rowCount());
}

TEST_F(Grid, AStreamOfRowsWhileSortedStillShowsThem) {
    grid->SortBy(2, false);
    const std::size_t before = grid->Model()->Shown().Order().size();
    // A row every 20 ms for half a second: the arrangement is not put off until the
    // stream ends.
    QElapsedTimer clock;
    clock.start();
    bool shownDuringStream = false;
    // Keeps adding one row about every 20 ms until half a second has passed, pumping events
    // through WaitFor with a predicate that is never true.
    for (int i = 0; clock.elapsed() < 500; ++i) {
        Add({{"MWN", "CORP", "S" + std::to_string(i)}});
        testsupport::WaitFor([] { return false; }, 20);
        // Becomes true once the shown order has grown during the stream; a rearrangement postponed
        // for as long as rows keep arriving would leave it false.
        shownDuringStream = shownDuringStream || grid->Model()->Shown().Order().size() > before;
    }
    EXPECT_TRUE(shownDuringStream);
}
