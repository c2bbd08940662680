/*
 * A modal dialog that collects a provider, a domain or workgroup and a list of machine names, one
 * per line, and hands them to DfxAddMachinesToTree. ShowAddMachinesDialog builds it through the
 * given form class and prefills the two combo boxes from the tree node with InitFromTree. It adds
 * the machines only when the dialog is accepted. Every edit of the three fields re-evaluates the
 * OK button through ControlsChanged, and the memo capitalises typed letters on their way in.
 */
#include "MachineAddMachinesFrm.h"

#include "MachineDialogsDfx.h"
#include "TreeViewDfx.h"

#include "controls/QtTextDfx.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A memo that turns typed letters a to z into capitals, as machine names are
// written, whether they come from the keyboard or an input method; pasted text
// stays as it is.
class TCapitalsMemo final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const QString text = event->text();
        // Only a single typed lowercase ASCII letter is rewritten. A copy of the event carries the
        // text passed through DfxNodeTextKey, with the key, modifiers, repeat flag and count
        // unchanged.
        if (text.size() == 1 && text[0] >= QLatin1Char('a') && text[0] <= QLatin1Char('z')) {
            QKeyEvent upper(event->type(), event->key(), event->modifiers(), DfxNodeTextKey(text),
                            event->isAutoRepeat(), static_cast<quint16>(event->count()));
            QPlainTextEdit::keyPressEvent(&upper);
            // The copy is the event the memo handled, so its acceptance is reported back on the
            // original event.
            event->setAccepted(upper.isAccepted());
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
    void inputMethodEvent(QInputMethodEvent* event) override {
        // Events that carry only preedit text pass through untouched; only committed text is
        // converted.
        if (event->commitString().isEmpty()) {
            QPlainTextEdit::inputMethodEvent(event);
            return;
        }
        // The rebuilt event keeps the preedit string, its attributes and the replacement range, so
        // a composition in progress behaves as before.
        QInputMethodEvent upper(event->preeditString(), event->attributes());
        upper.setCommitString(DfxNodeTextKey(event->commitString()), event->replacementStart(),
                              event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&upper);
        event->setAccepted(upper.isAccepted());
    }
};

} // namespace

TMachineAddMachinesForm::TMachineAddMachinesForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("MachineAddMachinesForm");
    setWindowTitle("Add Machine(s)");

    auto* layout = new QVBoxLayout(this);
    // The dialog takes exactly the size its fixed-size contents need, in keeping with the
    // fixed-size window hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setSpacing(4);
    cbProvider = DfxNewNameComboBox(this, "cbProvider");
    cbDomain = DfxNewNameComboBox(this, "cbDomain");
    Memo1 = new TCapitalsMemo(this);
    Memo1->setObjectName("Memo1");
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setTabChangesFocus(true);
    Memo1->setFixedSize(280, 150);
    cbProvider->setFixedWidth(280);
    cbDomain->setFixedWidth(280);

    auto* lblProvider = new QLabel("Provider", this);
    auto* lblDomain = new QLabel("Domain/Workgroup", this);
    auto* lblMachines = new QLabel("Enter names for the new Machine(s)", this);
    layout->addWidget(lblProvider);
    layout->addWidget(cbProvider);
    layout->addSpacing(6);
    layout->addWidget(lblDomain);
    layout->addWidget(cbDomain);
    layout->addSpacing(6);
    layout->addWidget(lblMachines);
    layout->addWidget(Memo1);
    layout->addSpacing(6);

    DfxAddOkCancelRow(layout, this, "OK", "Cancel", btOK, btCancel);
    setTabOrder(cbProvider, cbDomain);
    setTabOrder(cbDomain, Memo1);
    setTabOrder(Memo1, btOK);
    setTabOrder(btOK, btCancel);
    // Where focus lands on showing, unless InitFromTree picks another field.
    FFirstFocus = cbProvider;

    // A typed edit and a pick from the list both re-evaluate the OK button.
    for (QComboBox* box : {cbProvider, cbDomain}) {
        connect(box, &QComboBox::editTextChanged, this, &TMachineAddMachinesForm::ControlsChanged);
        connect(box, &QComboBox::currentIndexChanged, this,
                &TMachineAddMachinesForm::ControlsChanged);
    }
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TMachineAddMachinesForm::ControlsChanged);
}

TMachineAddMachinesForm::~TMachineAddMachinesForm() = default;

void TMachineAddMachinesForm::InitFromTree(const QTreeWidget* tree,
                                           const QTreeWidgetItem* startNode) {
    int level = DfxFillFieldsFromTree(tree, startNode, cbProvider, cbDomain);
    // The level DfxFillFieldsFromTree returns picks the first focused field: 0 the domain box, 1
    // or 2 the memo. Any other level leaves the provider box.
    if (level == 0) {
        FFirstFocus = cbDomain;
    } else if (level == 1 || level == 2) {
        FFirstFocus = Memo1;
    }
}

void TMachineAddMachinesForm::AddMachinesToTree(TDfxTreeView* tree) {
    QString text = Memo1->toPlainText();
    // CRLF is replaced before a lone CR so that one Windows line break counts once; after both
    // steps every line ends in LF.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::vector<std::string> machines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Lines made only of blanks are dropped, but kept lines go in untrimmed, surrounding
        // spaces included.
        if (!line.trimmed().isEmpty()) {
            machines.push_back(FromQt(line));
        }
    }
    DfxAddMachinesToTree(tree, FromQt(cbProvider->currentText()), FromQt(cbDomain->currentText()),
                         machines);
}

void TMachineAddMachinesForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus is set after the base show so that it goes to a visible widget.
    FFirstFocus->setFocus();
}

void TMachineAddMachinesForm::ControlsChanged() {
    // OK is enabled only while DfxControlsFilled reports the memo and both boxes filled.
    btOK->setEnabled(DfxControlsFilled({Memo1, cbProvider, cbDomain}));
}

bool ShowAddMachinesDialog(const TDfxFormClass<TMachineAddMachinesForm>& formClass, QWidget* owner,
                           TDfxTreeView* tree, QTreeWidgetItem* startNode) {
    // The dialog is owned here and freed on return, whatever exec returns.
    std::unique_ptr<TMachineAddMachinesForm> dialog = formClass(owner);
    dialog->InitFromTree(tree, startNode);
    // Rejecting or closing adds nothing and returns false; the tree changes only on Accepted.
    if (dialog->exec() != QDialog::Accepted) {
        return false;
    }
    dialog->AddMachinesToTree(tree);
    return true;
}
