/*
 * A dialog that fills a grid with the machines found by reverse name look-ups over an IP range,
 * and adds them to the tree on OK. Filling in provider and domain enables the two rows of four
 * segment fields. Non-zero addresses in both rows enable Get Host Name(s), which asks before very
 * large ranges and then starts a TPingThread. The worker scans on its own threads and reports each
 * name through a row sink that posts a TPingRowMessage over the window's handle. On the dialog's
 * thread, event receives the message and AddRow inserts the row into tbMachineData at its
 * address's place, while SetBusy and the status pane keep OK and the record count in step with the
 * scan.
 */
#include "MachineAddMachinesViaIPRangeFrm.h"

#include "HostScanDfx.h"
#include "MachineDialogsDfx.h"
#include "TreeViewDfx.h"

#include "controls/CustomStatusPanelDfx.h"
#include "controls/DBGridDfx.h"
#include "controls/DialogsDFX.h"
#include "controls/QtTextDfx.h"
#include "engine/RegIniFileDfx.h"
#include "engine/SettingsNamesDfx.h"
#include "platform/WinApi.h"
#include "support/ExceptionDfx.h"
#include "support/FormatDfx.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <initializer_list>

namespace {

// Ranges larger than this are scanned only once the user has agreed: a /8
// takes hours on a real network.
constexpr uint64_t kConfirmAbove = 65536;

// A machine found by a scan, on its way to the dialog's thread.
class TPingRowMessage final : public QEvent {
public:
    // Holds its own copies of the strings, since it can outlive the call on the scan thread that
    // made it.
    TPingRowMessage(uint32_t address, std::string provider, std::string domain, std::string machine)
        : QEvent(Type), Address(address), Provider(std::move(provider)), Domain(std::move(domain)),
          Machine(std::move(machine)) {}
    static const QEvent::Type Type;
    const uint32_t Address;
    const std::string Provider;
    const std::string Domain;
    const std::string Machine;
};
// Registered once at start-up, giving the program an event type that no other event uses.
const QEvent::Type TPingRowMessage::Type = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

int DfxReadLookupsInFlight() {
    try {
        // The stored value is clamped to 1 to 256, and a missing entry reads as 32.
        TRegIniFile settings(DFX_PROGRAM_KEY);
        return DfxLookupsInFlight(settings.ReadInteger(DFX_SETTINGS_SECTION, DFX_LOOKUPS_IN_FLIGHT,
                                                       kDfxLookupsInFlightDefault));
    } catch (const std::exception&) {
        return kDfxLookupsInFlightDefault; // a value of another type: as if not set
    }
}

// ---- the worker --------------------------------------------------------------------

TPingThread::TPingThread(TProcessWindowHandle notifyWindow, std::string fromAddress,
                         std::string toAddress, std::string providerName, std::string domainName,
                         TPingRowSink rows, int lookupsInFlight)
    : TBaseProcessThread(std::move(notifyWindow)), FromAddress(std::move(fromAddress)),
      ToAddress(std::move(toAddress)), ProviderName(std::move(providerName)),
      DomainName(std::move(domainName)), FRows(std::move(rows)), FLookupsInFlight(lookupsInFlight) {
    // Started last, once every field the thread reads has been set.
    start();
}

TPingThread::~TPingThread() {
    // Before the fields go: the thread reads them.
    RequestStop();
    // wait returns only after the look-ups already under way finish, since the scan sees the stop
    // request only before each further one.
    wait();
}

void TPingThread::Execute() {
    {
        // Cleaned up whatever happens, before the last step.
        struct TWinsock {
            bool Started = false;
            // Only a successful WSAStartup is matched with WSACleanup, on any exit from the block,
            // including one by exception.
            ~TWinsock() {
                if (Started) {
                    WSACleanup();
                }
            }
        } winsock;
        WSADATA data;
        // Asks for Winsock 1.1. A failure raises an error, and ProcessDone below is then skipped,
        // leaving run to send the last step.
        if (WSAStartup(MAKEWORD(1, 1), &data) != 0) {
            DfxRaiseError("Unable to perform WSAStartup");
        }
        winsock.Started = true;
        TDfxAddressRange range;
        // A range that does not convert, such as one with a segment above 255, scans nothing, and
        // the worker simply ends.
        if (DfxParseAddressRange(FromAddress, ToAddress, range)) {
            TDfxHostScanEvents events;
            events.LookingUp = [this](uint32_t address) {
                // The status text names each address just before its look-up, in the order the
                // scan visits them.
                PostStatus(DfxFormat("Processing: <RED>\\\\%s</RED>", DfxDottedAddress(address)));
            };
            events.Found = [this](uint32_t address, const std::string& hostName) {
                // Runs on whichever scan thread got the answer; the sink only posts, so the table
                // is touched only on the dialog's thread.
                FRows(address, ProviderName, DomainName, DfxMachineNameOfHost(hostName));
            };
            DfxScanHostNames(range, FLookupsInFlight, StopRequest(), events);
        }
    }
    ProcessDone();
}

// ---- the segment fields ------------------------------------------------------------

TDfxSegmentEdit::TDfxSegmentEdit(QWidget* parent) : QLineEdit(QStringLiteral("0"), parent) {
    // Accepts up to three digits and also an empty field, which Value reads as 0. Values up to 999
    // pass here; only the range conversion rejects those above 255.
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this));
    setAlignment(Qt::AlignCenter);
    // Wide enough for four digits plus a 10-pixel margin.
    setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 10);
}

int TDfxSegmentEdit::Value() const {
    return text().toInt();
}

void TDfxSegmentEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A dot or Enter moves on to the next field, as when typing an address. The dot is never
    // inserted, and the accepted event does not reach the dialog's default button.
    if (typed == QLatin1String(".") || enter) {
        focusNextChild();
        event->accept();
        return;
    }
    // With three digits already present and nothing selected to replace, a further digit is
    // swallowed.
    if (typed.size() == 1 && typed[0].isDigit() && text().size() >= 3 && !hasSelectedText()) {
        event->accept(); // a fourth digit is dropped
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---- the dialog --------------------------------------------------------------------

TMachineAddMachinesViaIPRangeForm::TMachineAddMachinesViaIPRangeForm(QWidget* owner)
    : TBaseProcessedMachinesForm(owner) {
    setObjectName("MachineAddMachinesViaIPRangeForm");
    setWindowTitle("Add Machines via IP-Range");
    btClose->setText("&Cancel");

    // The field order fixes the indices AddRow writes: ID at 0, then Provider, Domain and Machine
    // at 1, 2 and 3.
    tbMachineData.AddField({"ID", "", 10, TFieldKind::AutoInc});
    tbMachineData.AddField({"ProviderName", "Provider", 60, TFieldKind::String, 60});
    tbMachineData.AddField({"DomainName", "Domain", 60, TFieldKind::String, 60});
    tbMachineData.AddField({"MachineName", "Machine", 60, TFieldKind::String, 60});
    tbMachineData.Open();
    // While attached, DataSetChanged keeps the record count in the status pane current.
    tbMachineData.AttachObserver(this);
    SetDataSource(&tbMachineData);
    dxDBGrid1->AddColumn("ProviderName", "Provider", 145);
    dxDBGrid1->AddColumn("DomainName", "Domain", 172);
    dxDBGrid1->AddColumn("MachineName", "Machine", 195);
    dxDBGrid1->SetKeyField("MachineName");
    dxDBGrid1->SetFlat(true);

    cbProvider = DfxNewNameComboBox(this, "cbProvider");
    cbDomain = DfxNewNameComboBox(this, "cbDomain");
    laFrom = new QLabel("From:", this);
    laFrom->setObjectName("laFrom");
    laTo = new QLabel("To:", this);
    laTo->setObjectName("laTo");
    FromPanel = NewAddressPanel("FromPanel", FFromSegments);
    ToPanel = NewAddressPanel("ToPanel", FToSegments);
    FromSegment1 = FFromSegments[0];
    FromSegment2 = FFromSegments[1];
    FromSegment3 = FFromSegments[2];
    FromSegment4 = FFromSegments[3];
    ToSegment1 = FToSegments[0];
    ToSegment2 = FToSegments[1];
    ToSegment3 = FToSegments[2];
    ToSegment4 = FToSegments[3];
    for (int i = 0; i < 4; ++i) {
        FFromSegments[static_cast<std::size_t>(i)]->setObjectName("FromSegment" +
                                                                  QString::number(i + 1));
        FToSegments[static_cast<std::size_t>(i)]->setObjectName("ToSegment" +
                                                                QString::number(i + 1));
    }
    laFrom->setBuddy(FromSegment1);
    laTo->setBuddy(ToSegment1);
    // The labels and panels stay disabled until ProviderDomainChanged finds both boxes filled. Get
    // Host Name(s) waits on SegmentChanged, and OK waits on SetBusy.
    laFrom->setEnabled(false);
    laTo->setEnabled(false);
    btGetHostNames = new QPushButton("Get Host Name(s)", this);
    btGetHostNames->setObjectName("btGetHostNames");
    // Not auto-default, so focusing it does not take the default role from OK.
    btGetHostNames->setAutoDefault(false);
    btGetHostNames->setEnabled(false);
    btOK = new QPushButton("OK", this);
    btOK->setObjectName("btOK");
    btOK->setDefault(true);
    btOK->setEnabled(false);

    auto* fields = new QGridLayout();
    fields->setHorizontalSpacing(12);
    fields->setVerticalSpacing(4);
    fields->addWidget(new QLabel("Provider", this), 0, 0);
    fields->addWidget(new QLabel("Domain/Workgroup", this), 0, 1);
    fields->addWidget(cbProvider, 1, 0);
    fields->addWidget(cbDomain, 1, 1);
    auto* range = new QHBoxLayout();
    range->setSpacing(6);
    range->addWidget(laFrom);
    range->addWidget(FromPanel);
    range->addSpacing(12);
    range->addWidget(laTo);
    range->addWidget(ToPanel);
    range->addStretch(1);
    range->addWidget(btGetHostNames);
    fields->addLayout(range, 2, 0, 1, 2);
    fields->setColumnStretch(0, 1);
    fields->setColumnStretch(1, 1);
    ClientArea()->addLayout(fields);
    // OK goes just before btClose, which stays last in the row.
    ButtonRow()->insertWidget(ButtonRow()->indexOf(btClose), btOK);

    QWidget* order[] = {cbProvider,     cbDomain,          FromSegment1, FromSegment2, FromSegment3,
                        FromSegment4,   ToSegment1,        ToSegment2,   ToSegment3,   ToSegment4,
                        btGetHostNames, dxDBGrid1->View(), btOK,         btClose};
    // Chains each widget to the next, so Tab walks the fields left to right, then the grid, then
    // OK and Cancel.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    FFirstFocus = cbProvider;
    resize(600, 460);

    for (QComboBox* box : {cbProvider, cbDomain}) {
        connect(box, &QComboBox::editTextChanged, this,
                &TMachineAddMachinesViaIPRangeForm::ProviderDomainChanged);
        connect(box, &QComboBox::currentIndexChanged, this,
                &TMachineAddMachinesViaIPRangeForm::ProviderDomainChanged);
    }
    for (auto* segments : {&FFromSegments, &FToSegments}) {
        for (TDfxSegmentEdit* segment : *segments) {
            connect(segment, &QLineEdit::textChanged, this,
                    &TMachineAddMachinesViaIPRangeForm::SegmentChanged);
        }
    }
    connect(btGetHostNames, &QPushButton::clicked, this,
            &TMachineAddMachinesViaIPRangeForm::btGetHostNamesClick);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    // Shows the empty table's count before any scan.
    ShowRecordCount();
}

TMachineAddMachinesViaIPRangeForm::~TMachineAddMachinesViaIPRangeForm() {
    // Pairs with AttachObserver in the constructor, so the table no longer calls back into a
    // dialog that is being destroyed.
    tbMachineData.DetachObserver(this);
}

QWidget*
TMachineAddMachinesViaIPRangeForm::NewAddressPanel(const char* name,
                                                   std::array<TDfxSegmentEdit*, 4>& segments) {
    auto* panel = new QWidget(this);
    panel->setObjectName(name);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // Four segment fields with a "." label between each pair; the array passed in is filled with
    // them, in order.
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) {
            row->addWidget(new QLabel(".", panel));
        }
        segments[i] = new TDfxSegmentEdit(panel);
        row->addWidget(segments[i]);
    }
    // The panel starts disabled; ProviderDomainChanged enables it.
    panel->setEnabled(false);
    return panel;
}

void TMachineAddMachinesViaIPRangeForm::InitFromTree(const QTreeWidget* tree,
                                                     const QTreeWidgetItem* startNode) {
    const int level = DfxFillFieldsFromTree(tree, startNode, cbProvider, cbDomain);
    // Level 0 from DfxFillFieldsFromTree starts focus at the domain box, and 1 or 2 at the first
    // From segment. Other levels keep the provider box.
    if (level == 0) {
        FFirstFocus = cbDomain;
    } else if (level == 1 || level == 2) {
        FFirstFocus = FromSegment1;
    }
}

void TMachineAddMachinesViaIPRangeForm::AddMachinesToTree(TDfxTreeView* tree) {
    // The grid is detached while the table is read, also should adding fail.
    struct TDetached {
        TDfxDataSet& Table;
        explicit TDetached(TDfxDataSet& table) : Table(table) { Table.DisableControls(); }
        ~TDetached() { Table.EnableControls(); }
    } detached(tbMachineData);
    std::vector<std::string> machines;
    // Rows are read in table order, which AddRow keeps in address order. A record without a value
    // adds an empty name.
    const int field = tbMachineData.FindField("MachineName");
    for (int r = 0; r < tbMachineData.RecordCount(); ++r) {
        machines.push_back(tbMachineData.RecordValue(r, field).value_or(""));
    }
    DfxAddMachinesToTree(tree, FromQt(cbProvider->currentText()), FromQt(cbDomain->currentText()),
                         machines);
}

void TMachineAddMachinesViaIPRangeForm::showEvent(QShowEvent* event) {
    TBaseProcessedMachinesForm::showEvent(event);
    // Focus is set after the base show so that it lands on a visible field.
    FFirstFocus->setFocus();
}

void TMachineAddMachinesViaIPRangeForm::AfterShown() {
    // Brings the range fields' enabled state in line with the boxes as InitFromTree left them,
    // whether or not a change signal fired.
    ProviderDomainChanged();
}

void TMachineAddMachinesViaIPRangeForm::ProviderDomainChanged() {
    const bool filled = DfxControlsFilled({cbProvider, cbDomain});
    for (QWidget* w : std::initializer_list<QWidget*>{laFrom, laTo, FromPanel, ToPanel}) {
        w->setEnabled(filled);
    }
}

void TMachineAddMachinesViaIPRangeForm::SegmentChanged() {
    auto sum = [](const std::array<TDfxSegmentEdit*, 4>& segments) {
        int total = 0;
        for (const TDfxSegmentEdit* s : segments) {
            total += s->Value();
        }
        return total;
    };
    // Never while a scan runs: one worker at a time.
    btGetHostNames->setEnabled(Worker() == nullptr && sum(FFromSegments) != 0 &&
                               sum(FToSegments) != 0);
}

void TMachineAddMachinesViaIPRangeForm::btGetHostNamesClick() {
    auto dotted = [](const std::array<TDfxSegmentEdit*, 4>& s) {
        return DfxFormat("%d.%d.%d.%d", s[0]->Value(), s[1]->Value(), s[2]->Value(), s[3]->Value());
    };
    const std::string fromAddress = dotted(FFromSegments);
    const std::string toAddress = dotted(FToSegments);
    TDfxAddressRange range;
    if (DfxParseAddressRange(fromAddress, toAddress, range) &&
        DfxAddressCount(range) > kConfirmAbove &&
        !DfxConfirmYesNo(DfxFormat("The range holds %u addresses. Looking up the names of "
                                   "so many can take hours. Scan them all?",
                                   DfxAddressCount(range)),
                         "", 0, nullptr, 0)) {
        return;
    }
    // The previous scan's rows and their addresses are cleared together, keeping FRowAddresses
    // index for index with the table.
    tbMachineData.EmptyTable();
    FRowAddresses.clear();
    btGetHostNames->setEnabled(false);
    StatusCancelPane->SetShowButton(true);
    // Besides the base's busy state, this disables OK and refreshes the count.
    SetBusy(true);
    // Every row comes before the worker's WM_PROCESS_DONE, and a next scan starts
    // only after that: the rows that arrive are this scan's.
    TPingRowSink rows = [handle = Handle()](uint32_t address, const std::string& provider,
                                            const std::string& domain, const std::string& machine) {
        handle->Post(std::make_unique<TPingRowMessage>(address, provider, domain, machine));
    };
    // ProcessThread owns the worker, which starts in its constructor. From now on Worker is
    // non-null, which keeps SegmentChanged from enabling the button again.
    ProcessThread = std::make_unique<TPingThread>(
        Handle(), fromAddress, toAddress, FromQt(cbProvider->currentText()),
        FromQt(cbDomain->currentText()), std::move(rows), DfxReadLookupsInFlight());
}

bool TMachineAddMachinesViaIPRangeForm::event(QEvent* event) {
    // Rows arrive here on the dialog's thread; other messages, WM_PROCESS_DONE among them, go to
    // the base.
    if (event->type() == TPingRowMessage::Type) {
        const auto* row = static_cast<TPingRowMessage*>(event);
        AddRow(row->Address, row->Provider, row->Domain, row->Machine);
        return true;
    }
    return TBaseProcessedMachinesForm::event(event);
}

void TMachineAddMachinesViaIPRangeForm::AddRow(uint32_t address, const std::string& provider,
                                               const std::string& domain,
                                               const std::string& machine) {
    // Answers come in any order; each row takes its address's place.
    const auto at = std::upper_bound(FRowAddresses.begin(), FRowAddresses.end(), address);
    tbMachineData.MoveTo(static_cast<int>(at - FRowAddresses.begin()));
    FRowAddresses.insert(at, address);
    tbMachineData.Insert();
    tbMachineData.SetValue(1, provider);
    tbMachineData.SetValue(2, domain);
    tbMachineData.SetValue(3, machine);
    tbMachineData.Post();
}

void TMachineAddMachinesViaIPRangeForm::SetBusy(bool busy) {
    TBaseProcessedMachinesForm::SetBusy(busy);
    // OK is usable only once the scan has stopped and left at least one row.
    btOK->setEnabled(!busy && tbMachineData.RecordCount() > 0);
    ShowRecordCount();
}

void TMachineAddMachinesViaIPRangeForm::DataSetChanged(TDataSetChange change, int) {
    // Value edits leave the count unchanged; any other change refreshes it.
    if (change != TDataSetChange::Update) {
        ShowRecordCount();
    }
}

void TMachineAddMachinesViaIPRangeForm::ShowRecordCount() {
    StatusCancelPane->SetCaption(ToQt(DfxFormat("%d Records", tbMachineData.RecordCount())));
}

bool ShowAddMachinesViaIPRangeDialog(
    const TDfxFormClass<TMachineAddMachinesViaIPRangeForm>& formClass, QWidget* owner,
    TDfxTreeView* tree, QTreeWidgetItem* startNode) {
    // The dialog is owned here and freed on return, and its base destructor asks a still-running
    // worker to stop.
    std::unique_ptr<TMachineAddMachinesViaIPRangeForm> dialog = formClass(owner);
    dialog->InitFromTree(tree, startNode);
    // Only an accepted dialog adds its rows to the tree; otherwise the function returns false.
    if (dialog->exec() != QDialog::Accepted) {
        return false;
    }
    dialog->AddMachinesToTree(tree);
    return true;
}
