/*
 * Drives the IP-range dialog with simulated keys and clicks against the lab network that SetUp
 * writes. It checks the dialog's start state, tab order, segment input rules, scan results,
 * stopping, the large-range question and the look-ups-in-flight setting. The fixture writes five
 * hosts and loads a tree holding one provider, the domain CORP and the machine pc3. Each test
 * builds its own form from that tree. Scan types both addresses and clicks the button, then waits
 * until the worker is gone and the cancel button is hidden, so rows are read only after a scan
 * ends.
 */
#include "discovery/MachineAddMachinesViaIPRangeFrm.h"

#include "controls/CustomStatusPanelDfx.h"
#include "controls/DBGridDfx.h"
#include "controls/DialogsDFX.h"
#include "controls/QtTextDfx.h"
#include "discovery/TreeViewDfx.h"
#include "engine/RegIniFileDfx.h"
#include "engine/RegistryDfx.h"
#include "engine/SettingsNamesDfx.h"
#include "platform/LabTest.h"
#include "support/LabBuilder.h"
#include "support/LogCapture.h"
#include "support/ModalDriver.h"
#include "support/QtWait.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::LabBuilder;
using testsupport::WaitFor;
using testsupport::WhenModal;

namespace {

using Strings = std::vector<std::string>;

void Type(TDfxSegmentEdit* const (&segments)[4], const char* address) {
    // Focus starts at the first segment, and all four fields are selected so that each typed digit
    // replaces the value already there instead of adding to it.
    segments[0]->setFocus();
    for (TDfxSegmentEdit* s : segments) {
        s->selectAll();
    }
    // Each key to the field that has the focus then: "." moves on.
    for (const char* c = address; *c != '\0'; ++c) {
        // The focus widget is looked up again for every character; a pointer taken once would keep
        // typing into the first segment after a dot has moved the focus on.
        QTest::keyClicks(segments[0]->window()->focusWidget(), QString(QLatin1Char(*c)));
    }
}

// The rows of the result table, as "Provider/Domain/Machine".
Strings Rows(const TMachineAddMachinesViaIPRangeForm& form) {
    // Reads columns 1 to 3 of each record in record order and leaves column 0 out; each
    // RecordValue is dereferenced, so those cells must hold a value.
    Strings rows;
    const TDfxDataSet& t = form.tbMachineData;
    for (int r = 0; r < t.RecordCount(); ++r) {
        rows.push_back(*t.RecordValue(r, 1) + "/" + *t.RecordValue(r, 2) + "/" +
                       *t.RecordValue(r, 3));
    }
    return rows;
}

// Records every status the dialog is sent, in the order they come.
class StatusRecorder final : public QObject {
public:
    // Returns false so the dialog still handles every status event; the recorder only watches them
    // go by.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == DfxMessageEventType(WM_PROCESS_STATUS)) {
            Statuses.push_back(static_cast<TProcessMessage*>(event)->Text);
        }
        return false;
    }
    Strings Statuses;
};

class IPRange : public ::testing::Test {
protected:
    void SetUp() override {
        TDfxMessageSeam::Forget();
        lab.Host("10.0.0.1", "pc1.corp.example")
            .Host("10.0.0.3", "Pc3")
            .Host("10.0.1.2", "m\xFCller.corp.example")
            .Host("10.0.1.3", "PC1.other") // the same machine name again
            .Host("10.0.0.200", "outside");
        lab.Write();
        // The tab depth gives the tree level that Node searches: the provider is at 0, CORP at 1
        // and pc3 at 2. An empty result means the load succeeded.
        ASSERT_EQ("", DfxLoadEnumText(&tree, "Microsoft Windows Network\r\n\tCORP\r\n\t\tpc3\r\n"));
    }
    void TearDown() override {
        // Waits for every scan thread to end, so that none of them is still running when the next
        // test starts.
        EXPECT_TRUE(WaitFor([] { return TBaseProcessThread::Alive() == 0; }));
        EXPECT_EQ(nullptr, QApplication::overrideCursor());
    }

    // Enters the range and scans it to its end.
    void Scan(TMachineAddMachinesViaIPRangeForm& form, const char* from, const char* to) {
        Type({form.FromSegment1, form.FromSegment2, form.FromSegment3, form.FromSegment4}, from);
        Type({form.ToSegment1, form.ToSegment2, form.ToSegment3, form.ToSegment4}, to);
        // The button must already be enabled; otherwise the click would do nothing and the wait
        // below would pass at once on an idle form.
        ASSERT_TRUE(form.btGetHostNames->isEnabled());
        QTest::mouseClick(form.btGetHostNames, Qt::LeftButton);
        ASSERT_TRUE(WaitFor(
            [&] { return form.Worker() == nullptr && !form.StatusCancelPane->ShowButton(); }));
    }

    QTreeWidgetItem* Node(const char* text, int level) {
        QTreeWidgetItem* node = nullptr;
        // A missing node records a non-fatal failure naming the text and returns nullptr, which
        // the test then passes on as its start node.
        EXPECT_TRUE(DfxFindNodeByText(&tree, text, level, node)) << text;
        return node;
    }

    LabBuilder lab;
    TDfxTreeView tree;
};

} // namespace

TEST_F(IPRange, TheDialogAsItOpensAndItsTabOrder) {
    TMachineAddMachinesViaIPRangeForm form;
    // With no start node, neither the provider nor the domain is filled in, so the address panels
    // stay disabled until a domain is typed.
    form.InitFromTree(&tree, nullptr);
    EXPECT_EQ("Add Machines via IP-Range", form.windowTitle());
    EXPECT_EQ("&Cancel", form.btClose->text());
    EXPECT_EQ("Get Host Name(s)", form.btGetHostNames->text());
    EXPECT_TRUE(form.btOK->isDefault());
    EXPECT_FALSE(form.btOK->isEnabled());
    EXPECT_FALSE(form.btGetHostNames->isEnabled());
    EXPECT_EQ("From:", form.laFrom->text());
    EXPECT_EQ("To:", form.laTo->text());
    EXPECT_FALSE(form.laFrom->isEnabled());
    EXPECT_FALSE(form.laTo->isEnabled());
    for (const char* name : {"FromSegment1", "FromSegment4", "ToSegment1", "ToSegment4"}) {
        EXPECT_EQ("0", form.findChild<QLineEdit*>(name)->text()) << name;
    }
    EXPECT_EQ("0 Records", form.StatusCancelPane->Caption());
    EXPECT_EQ((std::vector<std::string>{"Provider", "Domain", "Machine"}),
              form.dxDBGrid1->VisibleCaptions());

    form.show();
    EXPECT_EQ(form.cbProvider, form.focusWidget());
    QCoreApplication::processEvents(); // AfterShown: the provider and domain check
    EXPECT_FALSE(form.FromPanel->isEnabled()) << "no domain yet";
    // Typing a domain is enough to enable both address panels and their labels.
    QTest::keyClicks(form.cbDomain->lineEdit(), "CORP");
    EXPECT_TRUE(form.FromPanel->isEnabled());
    EXPECT_TRUE(form.ToPanel->isEnabled());
    EXPECT_TRUE(form.laFrom->isEnabled());

    Strings order;
    QWidget* w = form.cbProvider;
    // Walks fourteen stops of the focus chain from the provider box. It skips widgets that take no
    // focus, are hidden, or hand their focus to a proxy, so that only the stops Tab would land on
    // are listed.
    for (int i = 0; i < 14; ++i, w = w->nextInFocusChain()) {
        while (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(&form) ||
               w->focusProxy() != nullptr) {
            w = w->nextInFocusChain();
        }
        order.push_back(w->objectName().toStdString());
    }
    EXPECT_EQ((Strings{"cbProvider", "cbDomain", "FromSegment1", "FromSegment2", "FromSegment3",
                       "FromSegment4", "ToSegment1", "ToSegment2", "ToSegment3", "ToSegment4",
                       "btGetHostNames", "GridView", "btOK", "btClose"}),
              order);
}

TEST_F(IPRange, AStartNodeFillsTheFieldsAndChoosesTheFocus) {
    struct Case {
        const char* node;
        int level;
        const char* provider;
        const char* domain;
        const char* focus;
    };
    const Case cases[] = {
        {"Microsoft Windows Network", 0, "Microsoft Windows Network", "", "cbDomain"},
        {"CORP", 1, "Microsoft Windows Network", "CORP", "FromSegment1"},
        {"pc3", 2, "Microsoft Windows Network", "CORP", "FromSegment1"},
    };
    // The level of the start node decides what is filled in. A provider node fills only the
    // provider and leaves the focus on the domain, while a domain or machine node fills both and
    // sends the focus to the first segment.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        // A fresh form for each case, so that no field or focus carries over from the case before.
        TMachineAddMachinesViaIPRangeForm form;
        form.InitFromTree(&tree, Node(c.node, c.level));
        EXPECT_EQ(c.provider, FromQt(form.cbProvider->currentText()));
        EXPECT_EQ(c.domain, FromQt(form.cbDomain->currentText()));
        form.show();
        EXPECT_EQ(c.focus, form.focusWidget()->objectName().toStdString());
    }
}

TEST_F(IPRange, SegmentKeysAndTheCheckThatEnablesTheScan) {
    TMachineAddMachinesViaIPRangeForm form;
    form.InitFromTree(&tree, Node("CORP", 1));
    form.show();
    // The panel is enabled only after the check that follows show has run, so the test waits for
    // it before typing.
    ASSERT_TRUE(WaitFor([&] { return form.FromPanel->isEnabled(); }));
    form.FromSegment1->setFocus();
    form.FromSegment1->selectAll();
    QTest::keyClicks(form.FromSegment1, "1234"); // the fourth digit is dropped
    EXPECT_EQ("123", form.FromSegment1->text());
    QTest::keyClicks(form.FromSegment1, ".");
    EXPECT_EQ("123", form.FromSegment1->text()) << "a dot is not inserted";
    EXPECT_EQ(form.FromSegment2, form.focusWidget());
    // Return moves on to the next segment just as a dot does.
    QTest::keyClick(form.FromSegment2, Qt::Key_Return);
    EXPECT_EQ(form.FromSegment3, form.focusWidget());
    form.FromSegment3->selectAll();
    QTest::keyClicks(form.FromSegment3, "x7");
    EXPECT_EQ("7", form.FromSegment3->text()) << "whole numbers only";

    // 0.0.0.5 is an address; the button waits for a last address that is not 0.0.0.0.
    Type({form.FromSegment1, form.FromSegment2, form.FromSegment3, form.FromSegment4}, "0.0.0.5");
    EXPECT_FALSE(form.btGetHostNames->isEnabled());
    Type({form.ToSegment1, form.ToSegment2, form.ToSegment3, form.ToSegment4}, "0.0.0.9");
    EXPECT_TRUE(form.btGetHostNames->isEnabled());
    form.ToSegment4->setText("0");
    EXPECT_FALSE(form.btGetHostNames->isEnabled());
}

TEST_F(IPRange, ScanInAddressOrderCutsTheSuffixAndAddsEachMachineOnceUnderTheNamesOfOk) {
    auto driver = WhenModal<TMachineAddMachinesViaIPRangeForm>([this](auto* d) {
        StatusRecorder recorder;
        d->installEventFilter(&recorder);
        Scan(*d, "10.0.0.1", "10.0.1.3");
        d->removeEventFilter(&recorder);
        EXPECT_EQ(
            (Strings{"Processing: <RED>\\\\10.0.0.1</RED>", "Processing: <RED>\\\\10.0.0.2</RED>",
                     "Processing: <RED>\\\\10.0.0.3</RED>", "Processing: <RED>\\\\10.0.1.1</RED>",
                     "Processing: <RED>\\\\10.0.1.2</RED>", "Processing: <RED>\\\\10.0.1.3</RED>"}),
            recorder.Statuses);
        const std::string mwn = "Microsoft Windows Network";
        // Each name is cut at its first dot and put in upper case. The machine name found at two
        // addresses gives two rows, and the rows follow address order.
        EXPECT_EQ((Strings{mwn + "/CORP/PC1", mwn + "/CORP/PC3", mwn + "/CORP/M\xDCLLER",
                           mwn + "/CORP/PC1"}),
                  Rows(*d));
        EXPECT_EQ("4 Records", d->StatusCancelPane->Caption());
        EXPECT_EQ("", d->StatusPane->Caption());
        EXPECT_FALSE(d->btGetHostNames->isEnabled()) << "until a segment changes";
        EXPECT_TRUE(d->btOK->isEnabled());
        EXPECT_TRUE(d->mniSaveAs->isEnabled());
        // The names in the fields when OK is pressed count, not those of the scan.
        d->cbDomain->setEditText("corp");
        d->cbProvider->setEditText("MICROSOFT Windows Network");
        QTest::mouseClick(d->btOK, Qt::LeftButton);
    });
    EXPECT_TRUE(ShowAddMachinesViaIPRangeDialog(DfxFormClass<TMachineAddMachinesViaIPRangeForm>(),
                                                nullptr, &tree, Node("CORP", 1)));
    EXPECT_TRUE(driver->Ran());
    // PC1 is added once, even though it has two rows. PC3 is not added because pc3 is already
    // there, and the differently cased provider and domain typed before OK still find the existing
    // nodes.
    EXPECT_EQ(testsupport::CrLfLines(
                  {"Microsoft Windows Network", "\tCORP", "\t\tpc3", "\t\tPC1", "\t\tM\xDCLLER"}),
              DfxEnumText(&tree));
}

TEST_F(IPRange, AScanThatFindsNothingLeavesOkDisabledAndCancelLeavesTheTree) {
    const std::string before = DfxEnumText(&tree);
    auto driver = WhenModal<TMachineAddMachinesViaIPRangeForm>([this](auto* d) {
        Scan(*d, "10.0.0.250", "10.0.1.5"); // the last segment below the first: no address
        EXPECT_TRUE(Rows(*d).empty());
        EXPECT_FALSE(d->btOK->isEnabled());
        Scan(*d, "10.0.0.4", "255.255.255.255"); // does not convert: nothing, and no message
        EXPECT_TRUE(Rows(*d).empty());
        EXPECT_EQ("", TDfxMessageSeam::LastMessage());
        EXPECT_FALSE(d->btOK->isEnabled());
        QTest::mouseClick(d->btClose, Qt::LeftButton);
    });
    // Closing the dialog with Cancel makes the show function return false, and the tree is left
    // untouched.
    EXPECT_FALSE(ShowAddMachinesViaIPRangeDialog(DfxFormClass<TMachineAddMachinesViaIPRangeForm>(),
                                                 nullptr, &tree, Node("CORP", 1)));
    EXPECT_TRUE(driver->Ran());
    EXPECT_EQ(before, DfxEnumText(&tree));
}

TEST_F(IPRange, AStopKeepsTheRowsFoundAndNoLookUpStartsOrRowArrivesAfterIt) {
    LabBuilder slow;
    // A hundred hosts at the even addresses 0 to 198, each answering after 20 ms, with four
    // look-ups allowed at once, so that the scan is still running when the stop comes.
    for (int i = 0; i < 200; i += 2) {
        slow.Host("10.0.0." + std::to_string(i), "PC" + std::to_string(i));
    }
    slow.NetworkJson("lookupDelayMs", "20");
    slow.Write();
    TRegIniFile(DFX_PROGRAM_KEY).WriteInteger(DFX_SETTINGS_SECTION, DFX_LOOKUPS_IN_FLIGHT, 4);
    TMachineAddMachinesViaIPRangeForm form;
    form.InitFromTree(&tree, Node("CORP", 1));
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.FromPanel->isEnabled(); }));
    StatusRecorder recorder;
    form.installEventFilter(&recorder);
    Type({form.FromSegment1, form.FromSegment2, form.FromSegment3, form.FromSegment4}, "10.0.0.0");
    Type({form.ToSegment1, form.ToSegment2, form.ToSegment3, form.ToSegment4}, "10.0.0.199");
    QTest::mouseClick(form.btGetHostNames, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return form.tbMachineData.RecordCount() >= 3; }));
    // A click on the status pane that holds the cancel button stops the scan.
    QTest::mouseClick(form.StatusCancelPane, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return form.Worker() == nullptr; }));
    ASSERT_FALSE(recorder.Statuses.empty());
    EXPECT_LT(recorder.Statuses.size(), 150u) << "stopped in the middle";
    const Strings rows = Rows(form);
    const std::size_t statuses = recorder.Statuses.size();
    // The wait is longer than the look-up delay, so an answer still on its way would have arrived
    // by now.
    QTest::qWait(100);
    EXPECT_EQ(statuses, recorder.Statuses.size()) << "no look-up after the end";
    EXPECT_EQ(rows, Rows(form)) << "no row after the end";
    // Every address looked up has had its answer: the rows are those of all
    // addresses up to the last one, in address order, whatever the order of the answers.
    const std::string& last = recorder.Statuses.back();
    const int lastAddress =
        std::stoi(last.substr(last.rfind('.') + 1, last.find("</RED>") - last.rfind('.') - 1));
    ASSERT_EQ(static_cast<std::size_t>(lastAddress / 2 + 1), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        EXPECT_EQ("Microsoft Windows Network/CORP/PC" + std::to_string(2 * r), rows[r]);
    }
    EXPECT_TRUE(form.btOK->isEnabled()) << "OK adds the rows found";
    form.AddMachinesToTree(&tree);
    // One child per row, plus pc3, which was already under CORP.
    EXPECT_EQ(static_cast<int>(rows.size()) + 1, Node("CORP", 1)->childCount());
    form.removeEventFilter(&recorder);
}

TEST_F(IPRange, LargeRangesAskFirstAndASocketLibraryThatFailsOnlyLogs) {
    TMachineAddMachinesViaIPRangeForm form;
    form.InitFromTree(&tree, Node("CORP", 1));
    form.show();
    ASSERT_TRUE(WaitFor([&] { return form.FromPanel->isEnabled(); }));
    Type({form.FromSegment1, form.FromSegment2, form.FromSegment3, form.FromSegment4}, "10.0.0.0");
    // Second segment 0 to 1, third 0 to 255 and fourth 0 to 255 give 2*256*256 = 131072 addresses,
    // enough for the question. Answering No starts no worker and leaves the button enabled.
    Type({form.ToSegment1, form.ToSegment2, form.ToSegment3, form.ToSegment4}, "10.1.255.255");
    TDfxMessageSeam::SetNextAnswer(mrNo);
    QTest::mouseClick(form.btGetHostNames, Qt::LeftButton);
    EXPECT_EQ("The range holds 131072 addresses. Looking up the names of so many can take "
              "hours. Scan them all?",
              TDfxMessageSeam::LastMessage());
    EXPECT_EQ(nullptr, form.Worker());
    EXPECT_TRUE(form.btGetHostNames->isEnabled());

    testsupport::LogCapture log;
    // From here on, the socket library fails to start.
    lab::test::FailWinsockStartup(WSASYSNOTREADY);
    TDfxMessageSeam::Forget();
    form.ToSegment2->setText("0"); // 65,536 addresses: no question
    QTest::mouseClick(form.btGetHostNames, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return form.Worker() == nullptr; }));
    EXPECT_EQ("", TDfxMessageSeam::LastMessage());
    EXPECT_TRUE(Rows(form).empty());
    EXPECT_EQ((Strings{"Unable to perform WSAStartup"}), log.Lines());
    // Lets the socket library start again, so that later tests are not affected.
    lab::test::FailWinsockStartup(0);
}

TEST_F(IPRange, LookUpsAtOnceComeFromTheSettings) {
    struct Case {
        const char* stored; // nullptr: no value; "dword": a number of another type
        int inFlight;
    };
    // With no value, or a value that is not a number, the setting gives 32. A number stored as a
    // DWORD rather than as a string also gives 32. Stored strings are held between 1 and 256, so
    // "0" gives 1 and "999" gives 256.
    const Case cases[] = {{nullptr, 32}, {"1", 1},  {"128", 128}, {"0", 1},
                          {"999", 256},  {"x", 32}, {"dword", 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored == nullptr ? "none" : c.stored);
        TDfxRegistry reg;
        // The second argument creates the key if it is missing, and the old value is deleted first
        // so that each case starts from its own stored value.
        ASSERT_TRUE(reg.OpenKey("\\Software\\Tarvel Quillmark 1.0\\Settings", true));
        reg.DeleteValue(DFX_LOOKUPS_IN_FLIGHT);
        if (c.stored != nullptr && std::string(c.stored) == "dword") {
            reg.WriteInteger(DFX_LOOKUPS_IN_FLIGHT, 64);
        } else if (c.stored != nullptr) {
            reg.WriteString(DFX_LOOKUPS_IN_FLIGHT, c.stored);
        }
        EXPECT_EQ(c.inFlight, DfxReadLookupsInFlight());
    }
}
