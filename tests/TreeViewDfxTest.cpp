/*
 * These tests cover a tree view that loads and saves tab-indented enumeration text, finds nodes by
 * text and level, shows a machine image for each level, and allows multi-selection only among
 * siblings. They also cover the menu commands that open and save that text through file-dialog and
 * message-box seams. Before each test, the fixture clears both seams and loads kSample. Show must
 * run before Click, because clicks need a visible window with expanded rows. The file-dialog tests
 * check the filter and default-extension helpers those commands rely on.
 */
#include "discovery/TreeViewDfx.h"
#include "discovery/TreeCommandsDfx.h"

#include "controls/DialogsDFX.h"
#include "controls/FileDialogDfx.h"
#include "controls/MachineImagesDfx.h"
#include "engine/RegistryDfx.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// There are two top-level nodes, each with level-1 domains and level-2 machines under them. The
// lines end in CRLF, as saving writes them, so a load followed by a save compares equal to this
// string.
const std::string kSample =
    testsupport::CrLfLines({"Microsoft Windows Network", "\tCORP", "\t\tPC1", "\t\tPC2", "\tHOME",
                            "\t\tPC3", "\t\tPC4", "NetWare", "\tTREE"});

class Tree : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what earlier tests recorded, so LastMessage and LastOptions describe only this
        // test's calls.
        TDfxMessageSeam::Forget();
        TDfxFileDialogSeam::Forget();
        // The load returns an empty string on success and an error message otherwise.
        ASSERT_EQ("", DfxLoadEnumText(&tree_, kSample));
    }

    QTreeWidgetItem* Node(const char* text, int level) {
        QTreeWidgetItem* node = nullptr;
        // EXPECT rather than ASSERT, so the helper can still return a value; a miss yields nullptr
        // and names the text that was sought.
        EXPECT_TRUE(DfxFindNodeByText(&tree_, text, level, node)) << text;
        return node;
    }

    // Shown, so that the mouse and the keyboard can reach it.
    void Show() {
        tree_.resize(300, 400);
        tree_.show();
        // Expanding gives the level-2 rows a visual rectangle to click.
        tree_.expandAll();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree_));
    }

    void Click(QTreeWidgetItem* node, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton) {
        QRect r = tree_.visualItemRect(node);
        // Collapsed or off-screen rows have an empty rectangle, and clicking its centre would hit
        // the wrong place.
        ASSERT_FALSE(r.isEmpty()) << node->text(0).toStdString();
        QTest::mouseClick(tree_.viewport(), button, modifiers, r.center());
    }

    std::vector<std::string> Selected() {
        std::vector<std::string> texts;
        // Selections lists the nodes in the order they were selected, not in tree order, as the
        // test at 210 relies on.
        for (QTreeWidgetItem* n : tree_.Selections()) {
            texts.push_back(DfxNodeText(n));
        }
        return texts;
    }

    TDfxTreeView tree_;
};

} // namespace

TEST_F(Tree, LoadsAnEnumFileAndSavesItBackAsItWas) {
    EXPECT_EQ(2, tree_.topLevelItemCount());
    QTreeWidgetItem* pc3 = Node("PC3", 2);
    EXPECT_EQ("HOME", DfxNodeText(pc3->parent()));
    EXPECT_EQ(kSample, DfxEnumText(&tree_));
    // Spaces indent like TABs; saving writes TABs.
    ASSERT_EQ("", DfxLoadEnumText(&tree_, "P\n D\n  M\n"));
    EXPECT_EQ(testsupport::CrLfLines({"P", "\tD", "\t\tM"}), DfxEnumText(&tree_));
}

TEST_F(Tree, ABadLineStopsTheLoadAndKeepsTheNodesBeforeIt) {
    // Level 3 directly under level 1 skips a level, so the load stops at "deep"; A and B stay, and
    // C after it is never read.
    EXPECT_EQ("Invalid level (3) for item \"deep\"",
              DfxLoadEnumText(&tree_, testsupport::CrLfLines({"A", "\tB", "\t\t\tdeep", "C"})));
    EXPECT_EQ(testsupport::CrLfLines({"A", "\tB"}), DfxEnumText(&tree_));
    // Loading suspends repainting, so the error path must turn it back on.
    EXPECT_TRUE(tree_.updatesEnabled()) << "repainting resumes after the error";
    // The first line is saved at the top despite its TAB, so PC1's level 2 then skips a level.
    EXPECT_EQ("Invalid level (2) for item \"PC1\"",
              DfxLoadEnumText(&tree_, testsupport::CrLfLines({"\tCORP", "\t\tPC1"})));
    EXPECT_EQ(testsupport::CrLfLines({"CORP"}), DfxEnumText(&tree_));
    EXPECT_EQ("", DfxLoadEnumText(&tree_, "")); // an empty file empties the tree
    EXPECT_EQ(0, tree_.topLevelItemCount());
}

TEST_F(Tree, ANodesImageIsItsLevel) {
    ASSERT_EQ("", DfxLoadEnumText(&tree_, testsupport::CrLfLines(
                                              {"0", "\t1", "\t\t2", "\t\t\t3", "\t\t\t\t4"})));
    QTreeWidgetItem* node = tree_.topLevelItem(0);
    // Walks down the first-child chain; the last node has no child and simply stays put for the
    // final step.
    for (int level = 0; level <= 4; ++level, node = node->childCount() ? node->child(0) : node) {
        SCOPED_TRACE(level);
        EXPECT_EQ(level, DfxNodeLevel(node));
        QVariant image = node->data(0, Qt::DecorationRole);
        if (level < kDfxMachineImageCount) {
            // Comparing cache keys checks that the very same cached icon is used, not merely an
            // equal picture.
            EXPECT_EQ(DfxMachineImage(level).cacheKey(), image.value<QIcon>().cacheKey());
        } else {
            EXPECT_FALSE(image.isValid()); // drawn without an image
        }
    }
}

TEST(MachineImages, FourDistinctPicturesOfSixteenPixels) {
    std::vector<QImage> images;
    for (int i = 0; i < kDfxMachineImageCount; ++i) {
        images.push_back(DfxDrawMachineImage(i));
        EXPECT_EQ(QSize(16, 16), images.back().size());
        // Scale 2 redraws the image at twice the size, 16 becoming 32, rather than stretching it.
        EXPECT_EQ(QSize(32, 32), DfxDrawMachineImage(i, 2).size()) << "drawn again for scale 2";
        EXPECT_FALSE(DfxMachineImage(i).isNull());
    }
    EXPECT_TRUE(DfxDrawMachineImage(4).isNull());
    EXPECT_TRUE(DfxMachineImage(-1).isNull());
    for (std::size_t a = 0; a < images.size(); ++a) {
        for (std::size_t b = a + 1; b < images.size(); ++b) {
            EXPECT_NE(images[a], images[b]) << a << " " << b;
        }
    }
    auto redPixels = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                QColor c = image.pixelColor(x, y);
                // Counts opaque, strongly red pixels: alpha above 200, red above 180, and green
                // and blue below 80.
                n += c.alpha() > 200 && c.red() > 180 && c.green() < 80 && c.blue() < 80;
            }
        }
        return n;
    };
    EXPECT_EQ(0, redPixels(images[2]));
    EXPECT_GT(redPixels(images[3]), 6); // the frame with the red failure mark
}

TEST_F(Tree, FindsByTextAtTheRightLevelOnly) {
    ASSERT_EQ("", DfxLoadEnumText(&tree_, testsupport::CrLfLines(
                                              {"Microsoft Windows Network", "\tCorp", "\t\tcorp",
                                               "\t\tPC1", "\t\xC9QUIPE", "Other", "\tCORP"})));
    struct Case {
        const char* text;
        int level;
        const char* parent; // of the node found; nullptr: none found
    };
    const Case cases[] = {
        {"CORP", 1, "Microsoft Windows Network"}, // the first in tree order
        {"corp", 2, "Corp"},                      // the machine, found only at level 2
        {"pc1", 2, "Corp"},
        {"PC1", 1, nullptr},
        {"microsoft WINDOWS network", 0, ""},
        {"Corp", 0, nullptr},
        {"\xE9QUIPE", 1, nullptr}, // only A to Z are compared without regard to case
        {"\xC9QUIPE", 1, "Microsoft Windows Network"},
        {"CORP ", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.level));
        // A non-null sentinel proves the search writes nullptr on a miss instead of leaving the
        // pointer untouched.
        QTreeWidgetItem* node = reinterpret_cast<QTreeWidgetItem*>(1);
        bool found = DfxFindNodeByText(&tree_, c.text, c.level, node);
        EXPECT_EQ(c.parent != nullptr, found);
        if (c.parent == nullptr) {
            EXPECT_EQ(nullptr, node);
        } else {
            ASSERT_NE(nullptr, node);
            EXPECT_EQ(c.level, DfxNodeLevel(node));
            EXPECT_EQ(c.parent, node->parent() ? DfxNodeText(node->parent()) : "");
        }
    }
    QTreeWidgetItem* child = nullptr;
    // Only direct children are searched, and case is ignored here too.
    EXPECT_TRUE(DfxFindChildNodeByText(tree_.topLevelItem(0), "CORP", child));
    EXPECT_EQ("Corp", DfxNodeText(child));
    EXPECT_FALSE(DfxFindChildNodeByText(tree_.topLevelItem(0), "PC1", child)); // a grandchild
    EXPECT_EQ(nullptr, child);
}

TEST_F(Tree, IsReadOnlyDraggableAndIndented) {
    EXPECT_EQ(QAbstractItemView::NoEditTriggers, tree_.editTriggers());
    EXPECT_TRUE(tree_.dragEnabled());
    EXPECT_EQ(QAbstractItemView::DragOnly, tree_.dragDropMode());
    // The indentation is 19 pixels per level.
    EXPECT_EQ(19, tree_.indentation());
    EXPECT_TRUE(tree_.isHeaderHidden());
    QTreeWidgetItem* pc1 = Node("PC1", 2);
    EXPECT_TRUE(pc1->flags() & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(pc1->flags() & Qt::ItemIsEditable);
    pc1->setSelected(true);
    // A drag-only view must still produce MIME data for the selected node, or no drag could start.
    std::unique_ptr<QMimeData> dragged(
        tree_.model()->mimeData(tree_.selectionModel()->selectedIndexes()));
    EXPECT_NE(nullptr, dragged);
}

TEST_F(Tree, SelectsSeveralNodesOnlyAmongSiblings) {
    Show();
    Click(Node("PC1", 2));
    Click(Node("PC2", 2), Qt::ControlModifier);
    EXPECT_EQ((std::vector<std::string>{"PC1", "PC2"}), Selected());
    // Ctrl-clicking a node with another parent drops the earlier selection instead of adding to
    // it.
    Click(Node("HOME", 1), Qt::ControlModifier); // another parent: it alone stays
    EXPECT_EQ(std::vector<std::string>{"HOME"}, Selected());

    Click(Node("PC1", 2));
    // The range PC1..PC4 crosses CORP and HOME; only the siblings of the node clicked last are
    // kept.
    Click(Node("PC4", 2), Qt::ShiftModifier); // a range over two domains
    EXPECT_EQ((std::vector<std::string>{"PC3", "PC4"}), Selected());

    Click(Node("PC4", 2));
    Click(Node("PC3", 2), Qt::ControlModifier);
    EXPECT_EQ((std::vector<std::string>{"PC4", "PC3"}), Selected()); // in the order selected
    // The sibling rule also holds when the program selects, not only for clicks.
    Node("PC1", 2)->setSelected(true); // also when selected by the program
    EXPECT_EQ(std::vector<std::string>{"PC1"}, Selected());
}

TEST_F(Tree, ARightClickSelectsTheNodeUnderTheMouse) {
    Show();
    Click(Node("PC1", 2));
    // A right click outside the selection makes the clicked node the only one selected.
    Click(Node("PC2", 2), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(std::vector<std::string>{"PC2"}, Selected());
    EXPECT_EQ(Node("PC2", 2), tree_.SelectedNode());
    Click(Node("PC1", 2), Qt::ControlModifier);
    Click(Node("PC2", 2), Qt::NoModifier, Qt::RightButton); // within the selection: it stays
    // PC2 comes first because it was selected first, at 218.
    EXPECT_EQ((std::vector<std::string>{"PC2", "PC1"}), Selected());
    EXPECT_EQ(Node("PC2", 2), tree_.SelectedNode());

    QMenu menu;
    menu.addAction("Clear Selected");
    tree_.SetPopupMenu(&menu);
    bool shown = false;
    // The timer fires inside the menu's own event loop. shown is therefore true only if the
    // context-menu handler shows the menu modally before sendEvent returns; closing the menu lets
    // the test continue.
    QTimer::singleShot(0, &menu, [&] {
        shown = menu.isVisible();
        menu.close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, tree_.visualItemRect(Node("PC2", 2)).center(),
                            tree_.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(tree_.viewport(), &event);
    EXPECT_TRUE(shown);
}

TEST_F(Tree, DeleteRemovesTheSelectedNodesWithTheirSubtrees) {
    Show();
    tree_.setFocus();
    Click(Node("CORP", 1));
    // Shift is held to show that Delete works whatever the modifiers; deleting CORP also removes
    // PC1 and PC2.
    QTest::keyClick(&tree_, Qt::Key_Delete, Qt::ShiftModifier); // modifiers make no difference
    EXPECT_EQ(testsupport::CrLfLines({"Microsoft Windows Network", "\tHOME", "\t\tPC3", "\t\tPC4",
                                      "NetWare", "\tTREE"}),
              DfxEnumText(&tree_));
    Click(Node("PC4", 2));
    Click(Node("PC3", 2), Qt::ControlModifier);
    // Removes both selected machines and leaves their parent, HOME.
    tree_.ClearSelected();
    EXPECT_EQ(testsupport::CrLfLines({"Microsoft Windows Network", "\tHOME", "NetWare", "\tTREE"}),
              DfxEnumText(&tree_));
    tree_.ClearSelected(); // nothing selected: nothing happens
    EXPECT_EQ(2, tree_.topLevelItemCount());
    tree_.ClearAll();
    EXPECT_EQ(0, tree_.topLevelItemCount());
    // After ClearAll, no node remains to be the current one.
    EXPECT_EQ(nullptr, tree_.SelectedNode());
}

TEST_F(Tree, DeepFilesLoadAndClearWithoutRecursion) {
    std::string chain;
    const int depth = 3000;
    for (int i = 0; i < depth; ++i) {
        // Line i is indented by i spaces, so each node is the child of the one before it, giving a
        // 3000-deep chain. Recursive loading, clearing or freeing could exhaust the stack at this
        // depth.
        chain.append(static_cast<std::size_t>(i), ' ');
        chain += "n\r\n";
    }
    ASSERT_EQ("", DfxLoadEnumText(&tree_, chain));
    QTreeWidgetItem* node = tree_.topLevelItem(0);
    int levels = 1;
    while (node->childCount() > 0) {
        node = node->child(0);
        ++levels;
    }
    EXPECT_EQ(depth, levels);
    EXPECT_EQ(depth - 1, DfxNodeLevel(node));
    // The saved text starts with the chain rewritten with TABs.
    EXPECT_EQ(0u, DfxEnumText(&tree_).find("n\r\n\tn\r\n\t\tn\r\n"));
    tree_.ClearAll();
    // This tree is freed by the fixture's destructor, which exercises the deep teardown as well.
    ASSERT_EQ("", DfxLoadEnumText(&tree_, chain)); // freed with the tree at the end
}

TEST_F(Tree, OpenEnumAsksBesideTheProgramAndLoadsTheFile) {
    TempDir dir;
    std::string file = dir / "Network.dat";
    WriteFile(file, testsupport::CrLfLines({"P", "\tD", "\t\tM"}));

    // An empty name stands for a cancelled dialog, so the tree keeps kSample.
    TDfxFileDialogSeam::SetNextFileName(""); // cancelled: nothing changes
    DfxOpenEnumCommand(nullptr, &tree_);
    EXPECT_EQ(kSample, DfxEnumText(&tree_));
    const TDfxFileDialogOptions& asked = TDfxFileDialogSeam::LastOptions();
    EXPECT_EQ(TDfxFileDialogKind::Open, asked.Kind);
    EXPECT_EQ("Enumerate Data|*.dat", asked.Filter);
    EXPECT_EQ("dat", asked.DefaultExt);
    // The dialog opens in the program's own folder.
    EXPECT_EQ(GetApplicationDir(), asked.InitialDir);

    TDfxFileDialogSeam::SetNextFileName(file);
    DfxOpenEnumCommand(nullptr, &tree_);
    EXPECT_EQ(testsupport::CrLfLines({"P", "\tD", "\t\tM"}), DfxEnumText(&tree_));
    EXPECT_EQ("", TDfxMessageSeam::LastMessage());
}

TEST_F(Tree, OpenEnumShowsWhatWentWrong) {
    TempDir dir;
    struct Case {
        std::string name;
        std::string message;
        std::string treeAfter;
    };
    std::string bad = dir / "bad.dat";
    WriteFile(bad, testsupport::CrLfLines({"A", "\t\tB"}));
    std::string missing = dir / "missing.dat";
    const Case cases[] = {
        {missing, "Cannot open file " + missing, kSample}, // the tree stays as it was
        {bad, "Invalid level (2) for item \"B\"", testsupport::CrLfLines({"A"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from kSample, so treeAfter shows what the failure kept.
        ASSERT_EQ("", DfxLoadEnumText(&tree_, kSample));
        TDfxMessageSeam::Forget();
        // Answers the error box the command shows, so it returns without a user.
        TDfxMessageSeam::SetNextAnswer(mrOk);
        TDfxFileDialogSeam::SetNextFileName(c.name);
        DfxOpenEnumCommand(nullptr, &tree_);
        EXPECT_EQ(c.message, TDfxMessageSeam::LastMessage());
        EXPECT_EQ(c.treeAfter, DfxEnumText(&tree_));
    }
}

TEST_F(Tree, SaveEnumAsWritesTheTreeAndAddsTheExtension) {
    TempDir dir;
    // The name has no extension, so the dialog's default "dat" is added, giving Network.dat.
    TDfxFileDialogSeam::SetNextFileName(dir / "Network");
    DfxSaveEnumAsCommand(nullptr, &tree_);
    const TDfxFileDialogOptions& asked = TDfxFileDialogSeam::LastOptions();
    EXPECT_EQ(TDfxFileDialogKind::Save, asked.Kind);
    EXPECT_TRUE(asked.OverwritePrompt);
    EXPECT_EQ("Enumerate Data|*.dat", asked.Filter);
    EXPECT_EQ(GetApplicationDir(), asked.InitialDir);
    EXPECT_EQ(kSample, ReadFile(dir / "Network.dat"));

    tree_.ClearAll();
    // Saving an empty tree overwrites the file with empty content.
    TDfxFileDialogSeam::SetNextFileName(dir / "Network.dat"); // replaced; an empty tree is empty
    DfxSaveEnumAsCommand(nullptr, &tree_);
    EXPECT_EQ("", ReadFile(dir / "Network.dat"));

    // The folder does not exist, so the file cannot be created and the command reports it.
    std::string nowhere = dir / "no folder/x.dat";
    TDfxMessageSeam::SetNextAnswer(mrOk);
    TDfxFileDialogSeam::SetNextFileName(nowhere);
    DfxSaveEnumAsCommand(nullptr, &tree_);
    EXPECT_EQ("Cannot create file " + nowhere, TDfxMessageSeam::LastMessage());
}

TEST(FileDialog, FiltersAndDefaultExtensions) {
    // Each "Name|patterns" pair becomes "Name (patterns)", with ';' between patterns turned into
    // spaces.
    EXPECT_EQ(QStringList{"Enumerate Data (*.dat)"}, DfxQtNameFilters("Enumerate Data|*.dat"));
    EXPECT_EQ((QStringList{"Queue Data (*.dat)", "All (*.txt *.*)"}),
              DfxQtNameFilters("Queue Data|*.dat|All|*.txt;*.*"));
    EXPECT_EQ("C:\\Tools\\Net.dat", DfxWithDefaultExt("C:\\Tools\\Net", "dat"));
    EXPECT_EQ("C:\\Tools\\Net.txt", DfxWithDefaultExt("C:\\Tools\\Net.txt", "dat"));
    // A dot in a folder name is not an extension, so ".dat" is still added.
    EXPECT_EQ("C:\\My.Tools\\Net.dat", DfxWithDefaultExt("C:\\My.Tools\\Net", "dat"));
    EXPECT_EQ("/tmp/a.b/net.dat", DfxWithDefaultExt("/tmp/a.b/net", "dat"));
    // With an empty default extension, the name is left unchanged.
    EXPECT_EQ("net", DfxWithDefaultExt("net", ""));
}

// The type chosen gives the extension; a file of the name that makes, which the
// dialog never asked about, is replaced only after a Yes.
TEST(FileDialog, TheTypeChosenGivesTheExtension) {
    const std::string filter = "Text|*.txt|HTML|*.html;*.htm|All|*.*";
    // Type indexes start at 1; each type yields the extension of its first pattern.
    EXPECT_EQ("txt", DfxFilterTypeExtension(filter, 1));
    EXPECT_EQ("html", DfxFilterTypeExtension(filter, 2));
    // "*.*" gives no extension, and index 4 lies past the last type, so both yield "".
    EXPECT_EQ("", DfxFilterTypeExtension(filter, 3));
    EXPECT_EQ("", DfxFilterTypeExtension(filter, 4));

    TempDir dir;
    WriteFile(dir / "rows.html", "old");
    TDfxFileDialogOptions options;
    options.Kind = TDfxFileDialogKind::Save;
    options.Filter = filter;
    options.OverwritePrompt = true;
    options.ExtensionFromType = true;
    TDfxMessageSeam::Forget();
    for (int answer : {mrNo, mrYes}) {
        // The dialog returns rows.txt with type 2 chosen, so the name becomes rows.html, which
        // already exists.
        TDfxFileDialogSeam::SetNextFileName(dir / "rows.txt", 2);
        TDfxMessageSeam::SetNextAnswer(answer);
        std::string fileName;
        int type = 0;
        // No makes the prompt fail with an empty name; Yes returns rows.html.
        EXPECT_EQ(answer == mrYes, DfxPromptForFileName(nullptr, options, fileName, &type));
        EXPECT_EQ(answer == mrYes ? dir / "rows.html" : "", fileName);
        EXPECT_EQ(dir / "rows.html" + " already exists.\nDo you want to replace it?",
                  TDfxMessageSeam::LastMessage());
    }
    // new.html does not exist, so no question is asked and the message count stays at the two from
    // the loop.
    TDfxFileDialogSeam::SetNextFileName(dir / "new.txt", 2);
    std::string fileName;
    ASSERT_TRUE(DfxPromptForFileName(nullptr, options, fileName));
    EXPECT_EQ(dir / "new.html", fileName) << "nothing there: nothing asked";
    EXPECT_EQ(2u, TDfxMessageSeam::Messages().size());
}
