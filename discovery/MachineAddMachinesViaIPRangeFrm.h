// "Add Machines via IP-Range": the administrator names a provider and a domain
// or workgroup, enters a first and a last address, and "Get Host Name(s)" looks
// up the host name of every address of the range on a worker thread; each
// address with a name becomes a row, in address order. OK adds the machines of
// all rows to the machine tree under the provider and domain named then.
#pragma once

#include "BaseProcessedMachinesFrm.h"
#include "FormClassDfx.h"

#include "support/DataSetDfx.h"

#include <QLineEdit>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDfxTreeView;

// Where the scan hands a found row: called on the scan's threads.
using TPingRowSink =
    std::function<void(uint32_t address, const std::string& providerName,
                       const std::string& domainName, const std::string& machineName)>;

// The scan's worker: it starts at once, and reports each address it looks up
// (WM_PROCESS_STATUS) and each machine it finds (to `rows`).
class TPingThread final : public TBaseProcessThread {
    Q_OBJECT
public:
    TPingThread(TProcessWindowHandle notifyWindow, std::string fromAddress, std::string toAddress,
                std::string providerName, std::string domainName, TPingRowSink rows,
                int lookupsInFlight);
    ~TPingThread() override;

    const std::string FromAddress;
    const std::string ToAddress;
    const std::string ProviderName;
    const std::string DomainName;

protected:
    void Execute() override;

private:
    const TPingRowSink FRows;
    const int FLookupsInFlight;
};

// One segment of an address: up to three digits, "0" at first. "." and Enter
// move on to the next field; a fourth digit is dropped.
class TDfxSegmentEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit TDfxSegmentEdit(QWidget* parent);
    // The number shown; 0 for an empty field.
    int Value() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class TMachineAddMachinesViaIPRangeForm final : public TBaseProcessedMachinesForm,
                                                private IDfxDataSetObserver {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMachineAddMachinesViaIPRangeForm)

public:
    explicit TMachineAddMachinesViaIPRangeForm(QWidget* owner = nullptr);
    ~TMachineAddMachinesViaIPRangeForm() override;

    // As the other add-machines dialogs; a domain or machine start node puts
    // the focus into the first address.
    void InitFromTree(const QTreeWidget* tree, const QTreeWidgetItem* startNode);
    // The machines of all rows, in table order, under the provider and domain
    // the fields name now; each once, whatever its letter case.
    void AddMachinesToTree(TDfxTreeView* tree);

    QComboBox* cbProvider;
    QComboBox* cbDomain;
    QLabel* laFrom;
    QLabel* laTo;
    QWidget* FromPanel;
    QWidget* ToPanel;
    TDfxSegmentEdit* FromSegment1;
    TDfxSegmentEdit* FromSegment2;
    TDfxSegmentEdit* FromSegment3;
    TDfxSegmentEdit* FromSegment4;
    TDfxSegmentEdit* ToSegment1;
    TDfxSegmentEdit* ToSegment2;
    TDfxSegmentEdit* ToSegment3;
    TDfxSegmentEdit* ToSegment4;
    QPushButton* btGetHostNames;
    QPushButton* btOK;
    // The result: ID, ProviderName, DomainName, MachineName.
    TDfxDataSet tbMachineData;

protected:
    void AfterShown() override;
    void SetBusy(bool busy) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void DataSetChanging(TDataSetChange, int) override {}
    void DataSetChanged(TDataSetChange change, int record) override;
    void ProviderDomainChanged();
    void SegmentChanged();
    void btGetHostNamesClick();
    // A row found by the scan, put at its address's place.
    void AddRow(uint32_t address, const std::string& provider, const std::string& domain,
                const std::string& machine);
    void ShowRecordCount();
    QWidget* NewAddressPanel(const char* name, std::array<TDfxSegmentEdit*, 4>& segments);

    std::array<TDfxSegmentEdit*, 4> FFromSegments{};
    std::array<TDfxSegmentEdit*, 4> FToSegments{};
    std::vector<uint32_t> FRowAddresses; // each row's address, in table order
    QWidget* FFirstFocus;
};

// Shows the dialog made by `formClass`, owned by `owner`; true when confirmed
// with OK, the machines then being in the tree.
bool ShowAddMachinesViaIPRangeDialog(
    const TDfxFormClass<TMachineAddMachinesViaIPRangeForm>& formClass, QWidget* owner,
    TDfxTreeView* tree, QTreeWidgetItem* startNode);

// The "LookupsInFlight" setting (1 to 256, 32 when not set or unreadable).
int DfxReadLookupsInFlight();
