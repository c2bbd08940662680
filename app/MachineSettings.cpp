/*
 * Builds the settings dialog, loads its values from the registry once at construction, and writes
 * them back on OK. Each time the dialog is shown it snapshots the widget values; Cancel and Escape
 * restore that snapshot before rejecting, so the widgets keep the values last loaded or accepted.
 * The TRegIniFile opened in FormCreate is reused by OK, which opens one itself when FormCreate did
 * not get that far. Registry failures are reported with a message, and a failed write still
 * accepts the dialog.
 */
#include "MachineSettings.h"

#include "SettingsStore.h"

#include "controls/DialogsDFX.h"
#include "controls/EditFieldsDfx.h"
#include "engine/RegIniFileDfx.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The banner across the top: white bold text on dark blue; autoFillBackground is what makes the
// Window colour paint.
QLabel* Header(const QString& text, QWidget* parent) {
    auto* header = new QLabel(text, parent);
    header->setAutoFillBackground(true);
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 160));
    pal.setColor(QPalette::WindowText, Qt::white);
    header->setPalette(pal);
    QFont font = header->font();
    font.setBold(true);
    header->setFont(font);
    header->setContentsMargins(8, 4, 8, 4);
    return header;
}

} // namespace

// Every child is created in the initializer list, parented to the dialog so Qt deletes it with the
// dialog.
TFrmSettings::TFrmSettings(QWidget* owner)
    : QDialog(owner), edDefaultEnum(new TFilenameEdit(this)), lblInformation(new QLabel(this)),
      DefaultDirectoryEdit(new TDirectoryEdit(this)), cbAbortOnFailure(new QCheckBox(this)),
      seMachinesAtOnce(new QSpinBox(this)), seGiveUpAfter(new QSpinBox(this)),
      btnOk(new QPushButton(this)), btnCancel(new QPushButton(this)) {
    setObjectName("FrmSettings");
    setWindowTitle("Settings");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    edDefaultEnum->setObjectName("edDefaultEnum");
    // The filter is in description|pattern form.
    edDefaultEnum->SetFilter("Enumerate Data|*.dat");
    edDefaultEnum->SetDefaultExt("dat");
    edDefaultEnum->SetDialogTitle("Default enum file on startup");
    lblInformation->setObjectName("lblInformation");
    lblInformation->setText("If you see a quotation mark, remember to remove it both left/right");
    QPalette red = lblInformation->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblInformation->setPalette(red);
    QFont underlined = lblInformation->font();
    underlined.setUnderline(true);
    lblInformation->setFont(underlined);
    DefaultDirectoryEdit->setObjectName("DefaultDirectoryEdit");
    DefaultDirectoryEdit->SetDialogTitle(
        "Default folder name to use when Backup / Restore Favorites");
    cbAbortOnFailure->setObjectName("cbAbortOnFailure");
    cbAbortOnFailure->setText("Abort on Failure");
    seMachinesAtOnce->setObjectName("seMachinesAtOnce");
    seMachinesAtOnce->setRange(1, kMaxMachinesAtOnce);
    seGiveUpAfter->setObjectName("seGiveUpAfter");
    seGiveUpAfter->setRange(0, kMaxGiveUpSeconds);
    // The special text replaces the display of the minimum, so 0 shows as "never" while value()
    // still returns 0.
    seGiveUpAfter->setSpecialValueText("never");
    btnOk->setObjectName("btnOk");
    btnOk->setText("&OK");
    btnOk->setDefault(true);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setText("&Cancel");

    auto* layout = new QVBoxLayout(this);
    // No side or top margin, so the banner spans the whole width; the body below gets its own
    // margins.
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(Header("Settings Form", this));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 6, 12, 0);
    body->addWidget(new QLabel("Default enum file on startup", this));
    body->addWidget(edDefaultEnum);
    body->addWidget(lblInformation);
    body->addSpacing(6);
    body->addWidget(new QLabel("Default folder name to use when Backup / Restore Favorites", this));
    body->addWidget(DefaultDirectoryEdit);
    auto* frame = new QGroupBox(this);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(cbAbortOnFailure);
    auto* scale = new QFormLayout;
    scale->addRow("Machines at once", seMachinesAtOnce);
    scale->addRow("Give up on a machine after (seconds)", seGiveUpAfter);
    frameLayout->addLayout(scale);
    body->addSpacing(6);
    body->addWidget(frame);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    body->addSpacing(6);
    body->addLayout(buttons);
    layout->addLayout(body);
    setMinimumWidth(430);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOk, &QPushButton::clicked, this, &TFrmSettings::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFrmSettings::btnCancelClick);
    // Runs after the spin box ranges are set, so loaded numbers are clamped into them.
    FormCreate();
}

TFrmSettings::~TFrmSettings() = default;

void TFrmSettings::FormCreate() {
    // An exception leaves the fields read so far filled and the others at their defaults; close()
    // is then called while still inside the constructor, before the dialog has been shown.
    try {
        FRegIni = std::make_unique<TRegIniFile>(DFX_PROGRAM_KEY);
        edDefaultEnum->SetText(
            FRegIni->ReadString(DFX_SETTINGS_SECTION, DFX_DEFAULT_ENUM_FILE, ""));
        DefaultDirectoryEdit->SetText(
            FRegIni->ReadString(DFX_SETTINGS_SECTION, DFX_DEFAULT_FOLDER, ""));
        cbAbortOnFailure->setChecked(
            FRegIni->ReadBool(DFX_SETTINGS_SECTION, DFX_ABORT_ON_FAILURE, false));
        // A value out of range (set by hand) is brought into it.
        seMachinesAtOnce->setValue(
            FRegIni->ReadInteger(DFX_SETTINGS_SECTION, DFX_MACHINES_AT_ONCE, 1));
        // A stored 0 shows as "never"; a stored -5 is clamped to 0 and so also shows as "never".
        seGiveUpAfter->setValue(FRegIni->ReadInteger(DFX_SETTINGS_SECTION, DFX_GIVE_UP_AFTER, 0));
    } catch (const std::exception&) {
        DfxShowMessage(TMsgDlgType::mtError,
                       std::string("Unable to read settings from Registry\n") + DFX_SETTINGS_PLACE);
        close();
    }
}

void TFrmSettings::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The snapshot is taken on every show, not once, so Cancel returns to what this showing began
    // with, including values accepted at an earlier showing.
    FormShow();
}

void TFrmSettings::FormShow() {
    FShownEnumFile = edDefaultEnum->Text();
    FShownFolder = DefaultDirectoryEdit->Text();
    FShownAbortOnFailure = cbAbortOnFailure->isChecked();
    FShownMachinesAtOnce = seMachinesAtOnce->value();
    FShownGiveUpAfter = seGiveUpAfter->value();
}

// Without this, QDialog's own Escape handling would reject directly and skip the restore in
// btnCancelClick.
void TFrmSettings::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        btnCancel->click(); // Escape is the Cancel button, which puts the shown values back
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmSettings::btnOkClick() {
    try {
        // FRegIni is null only when FormCreate threw before or while constructing it; OK then
        // tries once more.
        if (!FRegIni) {
            FRegIni = std::make_unique<TRegIniFile>(DFX_PROGRAM_KEY);
        }
        // Values are written in this order; an exception stops at the failing write and leaves the
        // earlier ones written.
        FRegIni->WriteString(DFX_SETTINGS_SECTION, DFX_DEFAULT_ENUM_FILE, edDefaultEnum->Text());
        FRegIni->WriteString(DFX_SETTINGS_SECTION, DFX_DEFAULT_FOLDER,
                             DefaultDirectoryEdit->Text());
        FRegIni->WriteBool(DFX_SETTINGS_SECTION, DFX_ABORT_ON_FAILURE,
                           cbAbortOnFailure->isChecked());
        FRegIni->WriteInteger(DFX_SETTINGS_SECTION, DFX_MACHINES_AT_ONCE,
                              seMachinesAtOnce->value());
        FRegIni->WriteInteger(DFX_SETTINGS_SECTION, DFX_GIVE_UP_AFTER, seGiveUpAfter->value());
    } catch (const std::exception&) {
        DfxShowMessage(TMsgDlgType::mtError,
                       std::string("Error writing to Registry\n") + DFX_SETTINGS_PLACE);
    }
    // Accepts even after a write error, so the widgets keep the new values for this session
    // although the registry may lack them.
    accept();
}

void TFrmSettings::btnCancelClick() {
    // Only the widgets are set back; the registry is not touched on Cancel.
    edDefaultEnum->SetText(FShownEnumFile);
    DefaultDirectoryEdit->SetText(FShownFolder);
    cbAbortOnFailure->setChecked(FShownAbortOnFailure);
    seMachinesAtOnce->setValue(FShownMachinesAtOnce);
    seGiveUpAfter->setValue(FShownGiveUpAfter);
    reject();
}
