/*
 * Lets the dialogs that name a provider and a domain check whether their fields are filled, fill
 * their provider and domain combo boxes from the machine tree, and add machines under a provider
 * and domain node. They are also built from here: their combo boxes and their OK and Cancel row.
 * Names are matched through DfxNodeTextKey and DfxFindNodeByText, which fold only a to z. So the
 * lists offered and the tree's nodes treat "Office" and "OFFICE" as one name, while each list
 * keeps the first spelling it met.
 */
#include "MachineDialogsDfx.h"

#include "TreeViewDfx.h"

#include "controls/QtTextDfx.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTextEdit>

#include <stdexcept>

const char* const kDfxDefaultProvider = "Microsoft Windows Network";

namespace {

// Keeps names in the order first met; a later name whose folded key is already in Keys is dropped,
// so adding "Work" then "WORK" leaves only "Work".
struct TNameList {
    QStringList Names;
    QSet<QString> Keys;
    void Add(const QString& name) {
        if (!Keys.contains(DfxNodeTextKey(name))) {
            Keys.insert(DfxNodeTextKey(name));
            Names.append(name);
        }
    }
};

void SetFieldText(QComboBox* box, const std::string& text) {
    // Clearing the index first drops the entry that addItems selected, so the field ends up
    // showing exactly `text`, and stays empty when `text` is empty.
    box->setCurrentIndex(-1);
    box->setEditText(ToQt(text));
}

} // namespace

bool DfxControlsFilled(std::initializer_list<const QWidget*> controls) {
    for (const QWidget* control : controls) {
        bool filled = false;
        if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
            filled = !edit->text().isEmpty();
        } else if (const auto* memo = qobject_cast<const QPlainTextEdit*>(control)) {
            filled = !memo->document()->isEmpty();
        } else if (const auto* rich = qobject_cast<const QTextEdit*>(control)) {
            filled = !rich->document()->isEmpty();
        } else if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
            filled = !combo->currentText().isEmpty();
        } else if (const auto* list = qobject_cast<const QListView*>(control)) {
            // A list view without a model counts as not filled.
            filled = list->model() != nullptr && list->model()->rowCount(list->rootIndex()) > 0;
        } else {
            throw std::invalid_argument("Unsupported Control");
        }
        if (!filled) {
            return false;
        }
    }
    return true;
}

int DfxFillFieldsFromTree(const QTreeWidget* tree, const QTreeWidgetItem* startNode,
                          QComboBox* cbProvider, QComboBox* cbDomain) {
    std::string provider;
    std::string domain;
    // Stays -1 without a start node; a node deeper than level 2 leaves both texts empty but its
    // level is still returned.
    int level = -1;
    if (startNode != nullptr) {
        level = DfxNodeLevel(startNode);
        if (level == 0) {
            provider = DfxNodeText(startNode);
        } else if (level == 1) {
            domain = DfxNodeText(startNode);
            provider = DfxNodeText(startNode->parent());
        } else if (level == 2) {
            domain = DfxNodeText(startNode->parent());
            provider = DfxNodeText(startNode->parent()->parent());
        }
    }

    TNameList providers;
    TNameList domains;
    if (tree != nullptr) {
        // Only levels 0 and 1 are wanted here, since every node below level 0 goes into the domain
        // list; domains of all providers are pooled, each folded text once.
        DfxForEachNode(tree, 1, [&](QTreeWidgetItem* node, int l) {
            (l == 0 ? providers : domains).Add(node->text(0));
            return true;
        });
    }
    // Added last, and skipped when the tree already holds the default provider in any letter case.
    providers.Add(ToQt(kDfxDefaultProvider));

    // The lists first: a combo box that gets its first entry selects it.
    cbProvider->clear();
    cbProvider->addItems(providers.Names);
    cbDomain->clear();
    cbDomain->addItems(domains.Names);
    SetFieldText(cbProvider, provider);
    SetFieldText(cbDomain, domain);
    // The match goes by folded key, so the default entry is found even when it came from the tree
    // in another letter case.
    if (provider.empty()) {
        QString wanted = DfxNodeTextKey(ToQt(kDfxDefaultProvider));
        for (int i = 0; i < cbProvider->count(); ++i) {
            if (DfxNodeTextKey(cbProvider->itemText(i)) == wanted) {
                cbProvider->setCurrentIndex(i);
                break;
            }
        }
    }
    return level;
}

void DfxAddMachinesToTree(TDfxTreeView* tree, const std::string& provider,
                          const std::string& domain, const std::vector<std::string>& machines) {
    QTreeWidgetItem* providerNode = nullptr;
    // The provider is searched only among top-level nodes and made as a new top-level node when
    // missing; the domain is then searched only among that provider's children.
    if (!DfxFindNodeByText(tree, provider, 0, providerNode)) {
        providerNode = tree->AddNode(nullptr, provider);
    }
    QTreeWidgetItem* domainNode = nullptr;
    if (!DfxFindChildNodeByText(providerNode, domain, domainNode)) {
        domainNode = tree->AddNode(providerNode, domain);
    }
    // Repainting is suspended only after the provider and domain nodes exist, and is restored to
    // its former state when `lock` leaves scope.
    TDfxTreeUpdateLock lock(tree);
    // The names under the domain, as DfxFindChildNodeByText compares them, so
    // that a long list of names is checked quickly.
    QSet<QString> present;
    for (int i = 0; i < domainNode->childCount(); ++i) {
        present.insert(DfxNodeTextKey(domainNode->child(i)->text(0)));
    }
    for (const std::string& machine : machines) {
        const QString key = DfxNodeTextKey(ToQt(machine));
        if (machine.empty() || present.contains(key)) {
            continue;
        }
        // Recording the key as well makes a name repeated within `machines` in another case, such
        // as "pc1" and "PC1", add only its first spelling.
        present.insert(key);
        tree->AddNode(domainNode, machine);
    }
}

QComboBox* DfxNewNameComboBox(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    // Typed text stays in the edit field and never becomes an entry of the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setDuplicatesEnabled(true);
    return box;
}

void DfxAddOkCancelRow(QBoxLayout* layout, QDialog* dialog, const char* okCaption,
                       const char* cancelCaption, QPushButton*& btOK, QPushButton*& btCancel) {
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    btOK = new QPushButton(okCaption, dialog);
    btOK->setObjectName("btOK");
    btOK->setDefault(true);
    btOK->setEnabled(false);
    btCancel = new QPushButton(cancelCaption, dialog);
    btCancel->setObjectName("btCancel");
    row->addWidget(btOK);
    row->addWidget(btCancel);
    layout->addLayout(row);
    // OK only closes the dialog as accepted; reading the fields is left to the caller.
    QObject::connect(btOK, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(btCancel, &QPushButton::clicked, dialog, &QDialog::reject);
}
