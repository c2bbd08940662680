/*
 * Tip of the Day dialog that builds its own widgets and keeps a history of the tips shown since it
 * last opened. Each showing starts the history over with one random tip. "Next" either moves
 * forward in the history or appends a fresh tip different from the current one, and "Previous"
 * steps back. Show is the one place that updates the label and the Previous button. The random
 * source is one static shared by every instance, and SetRandom can replace it.
 */
#include "TipOfDayFrm.h"

#include "SettingsStore.h"
#include "TipsDfx.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <random>

namespace {

// A function-local static, so every dialog and SetRandom share one source.
TDfxRandom& Random() {
    static TDfxRandom random;
    return random;
}

int RandomBelow(int count) {
    // A set function is used, with its result reduced modulo count; an empty one falls back to the
    // engine below.
    if (Random()) {
        return Random()(count) % count;
    }
    // The engine is seeded once from std::random_device on first use.
    static std::mt19937 engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, count - 1)(engine);
}

} // namespace

TFrmTipOfDay::TFrmTipOfDay(QWidget* owner)
    : QDialog(owner), lblHeading(new QLabel("Did you know...", this)), lblTip(new QLabel(this)),
      cbShowNextTime(new QCheckBox("&Show this dialog box next time", this)),
      btPreviousTip(new QPushButton("&Previous tip", this)),
      btNextTip(new QPushButton("&Next tip", this)), btClose(new QPushButton("&Close", this)) {
    setObjectName("FrmTipOfDay");
    setWindowTitle("Tip of the Day");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    lblHeading->setObjectName("lblHeading");
    QFont heading = lblHeading->font();
    // The heading is 1.6 times the label's own point size, bold and italic.
    heading.setPointSizeF(heading.pointSizeF() * 1.6);
    heading.setBold(true);
    heading.setItalic(true);
    lblHeading->setFont(heading);
    lblTip->setObjectName("lblTip");
    lblTip->setTextFormat(Qt::RichText);
    lblTip->setWordWrap(true);
    lblTip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTip->setMinimumSize(380, 90);
    cbShowNextTime->setObjectName("cbShowNextTime");
    btPreviousTip->setObjectName("btPreviousTip");
    btNextTip->setObjectName("btNextTip");
    btClose->setObjectName("btClose");
    // As the default button, Close is what Enter presses.
    btClose->setDefault(true);

    // The tip sits on a white page, as on a note.
    auto* page = new QWidget(this);
    page->setAutoFillBackground(true);
    QPalette white = page->palette();
    white.setColor(QPalette::Window, Qt::white);
    page->setPalette(white);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(16, 12, 16, 12);
    pageLayout->addWidget(lblHeading);
    pageLayout->addSpacing(8);
    pageLayout->addWidget(lblTip, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbShowNextTime);
    buttons->addStretch();
    buttons->addWidget(btPreviousTip);
    buttons->addWidget(btNextTip);
    buttons->addWidget(btClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(page, 1);
    layout->addLayout(buttons);
    setMinimumWidth(520);

    connect(btNextTip, &QPushButton::clicked, this, &TFrmTipOfDay::btNextTipClick);
    connect(btPreviousTip, &QPushButton::clicked, this, &TFrmTipOfDay::btPreviousTipClick);
    // Closing accepts the dialog, so exec() returns Accepted whichever tip is showing.
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    // Only a click stores the choice; the start-up sets the box without storing it.
    connect(cbShowNextTime, &QCheckBox::clicked, this,
            [](bool checked) { WriteShowTips(checked); });
}

TFrmTipOfDay::~TFrmTipOfDay() = default;

void TFrmTipOfDay::SetRandom(TDfxRandom random) {
    Random() = std::move(random);
}

void TFrmTipOfDay::SetShowAtStart(bool show) {
    cbShowNextTime->setChecked(show);
}

bool TFrmTipOfDay::ShowAtStart() const {
    return cbShowNextTime->isChecked();
}

void TFrmTipOfDay::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The history is reset at each showing, so "Previous" never reaches tips from an earlier
    // opening.
    FHistory.assign(1, RandomBelow(static_cast<int>(DfxTips().size())));
    Show(0);
    btClose->setFocus();
}

void TFrmTipOfDay::btNextTipClick() {
    // For example, with history {5, 2, 7} and position 1, Next shows tip 7 again without drawing a
    // new one.
    if (FShown + 1 < FHistory.size()) {
        Show(FShown + 1); // forward again through the tips seen
        return;
    }
    // Another tip than the one shown, so that the button always changes the tip.
    const int count = static_cast<int>(DfxTips().size());
    // Draws from one fewer than the count, then skips over the current tip. With 22 tips and tip 5
    // showing, a draw of 4 stays 4 and a draw of 5 becomes 6, so every other tip can come and the
    // current one never does.
    int tip = RandomBelow(count - 1);
    if (tip >= FHistory[FShown]) {
        ++tip;
    }
    // Only the current tip is excluded, so a tip seen earlier in the history can be appended
    // again.
    FHistory.push_back(tip);
    Show(FHistory.size() - 1);
}

void TFrmTipOfDay::btPreviousTipClick() {
    if (FShown > 0) {
        Show(FShown - 1);
    }
}

void TFrmTipOfDay::Show(std::size_t position) {
    FShown = position;
    lblTip->setText(DfxTipHtml(DfxTips()[static_cast<std::size_t>(FHistory[position])]));
    // Previous is disabled exactly at the first position of the history.
    btPreviousTip->setEnabled(FShown > 0);
}
