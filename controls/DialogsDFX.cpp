/*
 * Builds, shows and answers the program's message dialog. The constructor measures the text,
 * button captions and check box with the dialog font, passes these measures to DfxMsgDialogLayout,
 * and places each child widget at the rectangle it returns. ShowTimedModal runs a local QEventLoop
 * that SetResult quits, with a 100 ms timer driving Tick for the count-down. DfxMessageDlg first
 * looks for a saved answer in the store, then takes a queued test answer from the seam, and only
 * then creates and shows a dialog, writing the answer back when the check box is ticked. The
 * clock, the caption-width cache and the seam are process-wide statics.
 */
#include "DialogsDFX.h"

#include "MsgDialogLayoutDfx.h"
#include "QtTextDfx.h"

#include "engine/RegIniFileDfx.h"
#include "platform/WinApi.h"
#include "support/FormatDfx.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

// Result is the mr code a click gives; mrNone, used for Help, means the click does not close the
// dialog.
struct ButtonKind {
    const char* Name;
    const char* Caption;
    int Result;
};

// The row index must equal the TMsgDlgBtn value, because the constructor tests bit `1u << kind`
// for row `kind`.
constexpr ButtonKind kButtons[] = {
    {"Yes", "&Yes", mrYes},
    {"No", "&No", mrNo},
    {"OK", "OK", mrOk},
    {"Cancel", "Cancel", mrCancel},
    {"Abort", "&Abort", mrAbort},
    {"Retry", "&Retry", mrRetry},
    {"Ignore", "&Ignore", mrIgnore},
    {"All", "&All", mrAll},
    {"NoToAll", "N&o to All", mrNoToAll},
    {"YesToAll", "Yes to &All", mrYesToAll},
    {"Help", "&Help", mrNone},
};
// Matches the 11 rows of kButtons and the 11 TMsgDlgBtn values; every button loop stops here.
constexpr int kButtonKinds = 11;
const char* const kSaveResponse = "&Save Response and don't display again";
const char* const kStoreSection = "Saved Dialog Responses";

// An empty std::function until SetClock assigns one; DfxClockNow tests it before calling.
TDfxClock& Clock() {
    static TDfxClock clock;
    return clock;
}

// Removes every '&', so "N&o to All" is measured as "No to All".
QString WithoutAccelerator(const char* caption) {
    QString text = QString::fromLatin1(caption);
    text.remove(QLatin1Char('&'));
    return text;
}

// Caption widths of each button kind, measured once for the process.
int CaptionWidth(int kind, const QFontMetrics& fm) {
    // The cache key is the kind alone, so later calls reuse whatever width the first font metrics
    // gave.
    static std::map<int, int> widths;
    auto it = widths.find(kind);
    if (it == widths.end()) {
        it = widths.emplace(kind, fm.horizontalAdvance(WithoutAccelerator(kButtons[kind].Caption)))
                 .first;
    }
    return it->second;
}

// mtCustom gives a null icon, which the constructor reads as having no icon, so no image label is
// made.
QIcon IconFor(TMsgDlgType type, const QStyle* style) {
    switch (type) {
    case TMsgDlgType::mtWarning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case TMsgDlgType::mtError:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case TMsgDlgType::mtInformation:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case TMsgDlgType::mtConfirmation:
        return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case TMsgDlgType::mtCustom:
        break;
    }
    return {};
}

// The system sound of each message type.
const char* SoundAlias(TMsgDlgType type) {
    // mtCustom falls through to ".Default".
    switch (type) {
    case TMsgDlgType::mtWarning:
        return "SystemExclamation";
    case TMsgDlgType::mtError:
        return "SystemHand";
    case TMsgDlgType::mtInformation:
        return "SystemAsterisk";
    case TMsgDlgType::mtConfirmation:
        return "SystemQuestion";
    case TMsgDlgType::mtCustom:
        break;
    }
    return ".Default";
}

// Plays without waiting; where the system has no sound for the alias, the
// application beep stands in.
void PlaySoundFor(TMsgDlgType type) {
    // SND_NODEFAULT makes the call fail rather than play the default sound for an alias with no
    // sound, so the beep runs instead.
    if (!sndPlaySoundA(SoundAlias(type), SND_ASYNC | SND_ALIAS | SND_NODEFAULT)) {
        QApplication::beep();
    }
}

// Messages may quote what a file held; a box shows the start of a very long one,
// since laying out megabytes of text would hold the window up for minutes.
constexpr std::size_t kMaxShownMessage = 2000;

QString ShownMessage(const std::string& message) {
    // A message of exactly 2000 bytes is shown whole; one of 5000 bytes shows its first 2000
    // followed by "...".
    if (message.size() <= kMaxShownMessage) {
        return ToQt(message);
    }
    return ToQt(message.substr(0, kMaxShownMessage)) + QStringLiteral("...");
}

QString CountDownCaption(const std::string& title, int seconds) {
    // For example, "Setup" and 7 give "Setup, time remaining: 7".
    return ToQt(DfxFormat("%s, time remaining: %d", title, seconds));
}

QRect ToQRect(const TDfxRect& r) {
    // TDfxRect holds width and height rather than right and bottom, so it maps straight onto
    // QRect(x, y, w, h).
    return {r.Left, r.Top, r.Width, r.Height};
}

// SetNextAnswer queues answers, which DfxMessageDlg takes from the front; messages records each
// message that got past the store check.
struct SeamState {
    std::deque<int> answers;
    std::vector<std::string> messages;
};
SeamState& Seam() {
    static SeamState seam;
    return seam;
}

} // namespace

TDfxMsgDialog::TDfxMsgDialog(QWidget* owner, const std::string& message, TMsgDlgType type,
                             TMsgDlgButtons buttons, int focusIndex, const std::string& caption,
                             uint32_t timeoutMs, bool hasStore, uint8_t flags)
    : QDialog(nullptr), DialogFlags(flags), FOwner(owner), FType(type), FTimeoutMs(timeoutMs) {
    // Owned by its caller, never by the owner window, which may go away while the
    // question is open; the owner only keeps the dialog above it (ShowTimedModal).
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint |
                   ((flags & DFX_DLG_TOPMOST) != 0 ? Qt::WindowStaysOnTopHint : Qt::Widget));
    setLayoutDirection(QGuiApplication::layoutDirection());
    setFont(QApplication::font("QMessageBox"));
    FTitle = caption.empty() ? FromQt(QGuiApplication::applicationDisplayName()) : caption;
    // The first title truncates the seconds, so 4500 ms shows 4; Tick later rounds to the nearest
    // second.
    setWindowTitle(HasCountDown() ? CountDownCaption(FTitle, static_cast<int>(timeoutMs / 1000))
                                  : ToQt(FTitle));

    const QFontMetrics fm(font());
    // With no primary screen, layout and centring use a 1024×768 rectangle.
    const QRect screen = QGuiApplication::primaryScreen() != nullptr
                             ? QGuiApplication::primaryScreen()->geometry()
                             : QRect(0, 0, 1024, 768);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QString text = ShownMessage(message);
    // Text wraps at half the screen width, which is 960 pixels on a 1920-wide screen; the zero
    // height lets boundingRect report the height it needs.
    const QRect textRect = fm.boundingRect(QRect(0, 0, screen.width() / 2, 0),
                                           Qt::TextWordWrap | Qt::TextExpandTabs, text);
    const QIcon icon = IconFor(type, style());

    TDfxMsgDialogMeasures m;
    // The average width of the 52 letters: a total advance of 364 pixels gives 7.
    m.CharWidth = fm.horizontalAdvance(letters) / 52;
    m.CharHeight = fm.boundingRect(letters).height();
    m.TextWidth = textRect.width();
    m.TextHeight = textRect.height();
    for (int kind = 0; kind < kButtonKinds; ++kind) {
        if ((buttons & (1u << kind)) != 0) {
            m.ButtonCaptionWidths.push_back(CaptionWidth(kind, fm));
        }
    }
    // Measured after setWindowTitle, so the count-down suffix is included.
    m.TitleWidth = fm.horizontalAdvance(windowTitle());
    m.CaptionButtonWidth = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    m.CheckBoxCaptionWidth = fm.horizontalAdvance(WithoutAccelerator(kSaveResponse));
    if (hasStore) {
        // A hidden, local probe: its size hint includes the indicator, so the wider of the hint
        // and the plain text width is kept.
        QCheckBox probe(QString::fromLatin1(kSaveResponse));
        probe.setFont(font());
        m.CheckBoxHeight = probe.sizeHint().height();
        m.CheckBoxCaptionWidth = std::max(m.CheckBoxCaptionWidth, probe.sizeHint().width());
    }
    m.HasIcon = !icon.isNull();
    m.HasStore = hasStore;
    const TDfxMsgDialogLayout layout = DfxMsgDialogLayout(m);
    // The client size comes entirely from the layout; the user cannot resize the dialog.
    setFixedSize(layout.ClientWidth, layout.ClientHeight);

    if (hasStore) {
        auto* bevel = new QFrame(this);
        bevel->setObjectName("Bevel");
        bevel->setFrameShape(QFrame::HLine);
        bevel->setFrameShadow(QFrame::Sunken);
        // A top-line bevel: only the upper edge of its rectangle is drawn.
        bevel->setGeometry(layout.Bevel.Left, layout.Bevel.Top, layout.Bevel.Width, 2);
        FCheckBox = new QCheckBox(QString::fromLatin1(kSaveResponse), this);
        FCheckBox->setObjectName("CheckBox");
        FCheckBox->setGeometry(ToQRect(layout.CheckBox));
    }
    if (m.HasIcon) {
        auto* image = new QLabel(this);
        image->setObjectName("Image");
        image->setPixmap(icon.pixmap(32, 32));
        image->setGeometry(ToQRect(layout.Icon));
    }
    auto* label = new QLabel(text, this);
    label->setObjectName("Message");
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setGeometry(ToQRect(layout.Message));

    // Enter answers the default button, Escape the cancel button.
    const TMsgDlgBtn defaultKind = (buttons & (1u << mbOK)) != 0    ? mbOK
                                   : (buttons & (1u << mbYes)) != 0 ? mbYes
                                                                    : mbRetry;
    const TMsgDlgBtn cancelKind = (buttons & (1u << mbCancel)) != 0 ? mbCancel
                                  : (buttons & (1u << mbNo)) != 0   ? mbNo
                                                                    : mbOK;
    int shown = 0;
    for (int kind = 0; kind < kButtonKinds; ++kind) {
        if ((buttons & (1u << kind)) == 0) {
            continue;
        }
        auto* button = new QPushButton(QString::fromLatin1(kButtons[kind].Caption), this);
        button->setObjectName(kButtons[kind].Name);
        // `shown` counts placed buttons, which indexes the layout's button rectangles in kButtons
        // order.
        button->setGeometry(ToQRect(layout.Buttons[static_cast<std::size_t>(shown)]));
        // A button that has the focus answers Enter, as on Windows.
        button->setDefault(kind == defaultKind);
        if (kind == cancelKind) {
            FCancelButton = button;
        }
        const int result = kButtons[kind].Result;
        // The Help button emits helpRequested and leaves the dialog open; every other button sets
        // its result, which ends the modal loop.
        connect(button, &QPushButton::clicked, this, [this, result] {
            if (result == mrNone) {
                emit helpRequested();
            } else {
                SetResult(result);
            }
        });
        // focusIndex counts shown buttons from 1: with OK and Cancel, 2 focuses Cancel, while 0 or
        // a number past the last button focuses none.
        if (++shown == focusIndex) {
            FFocusButton = button;
        }
    }
    // Centred on the screen here; DfxMessageDlg may move it over the active window afterwards.
    move(screen.center() - rect().center());
}

TDfxMsgDialog::~TDfxMsgDialog() = default;

// Milliseconds since the steady clock's epoch unless SetClock installed another clock; Tick and
// the deadline both read it.
int64_t DfxClockNow() {
    if (Clock()) {
        return Clock()();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TDfxMsgDialog::SetClock(TDfxClock clock) {
    Clock() = std::move(clock);
}

bool TDfxMsgDialog::HasCountDown() const {
    // Both 0 and 0xFFFFFFFF mean no count-down, so no ticker starts and the title carries no
    // suffix.
    return FTimeoutMs != 0 && FTimeoutMs != 0xFFFFFFFFu;
}

bool TDfxMsgDialog::SaveResponseChecked() const {
    return FCheckBox != nullptr && FCheckBox->isChecked();
}

void TDfxMsgDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Done at show time, so the chosen button both takes the focus and answers Enter.
    if (FFocusButton != nullptr) {
        FFocusButton->setFocus();
        FFocusButton->setDefault(true);
    }
}

void TDfxMsgDialog::reject() {
    // Escape goes through the cancel button's click, so it gives that button's result; with no
    // cancel button it does nothing.
    if (FCancelButton != nullptr) {
        FCancelButton->click();
    }
}

void TDfxMsgDialog::closeEvent(QCloseEvent* event) {
    // Ignored even while modal; the loop's quit ends the dialog instead.
    event->ignore(); // the dialog goes away only with a result
    if (FModal) {
        SetResult(mrCancel); // the close box cancels, whichever buttons are shown
    }
}

void TDfxMsgDialog::SetResult(int result) {
    FResult = result;
    // mrNone never quits the loop, and nothing quits when no loop is running.
    if (FLoop != nullptr && result != mrNone) {
        FLoop->quit();
    }
}

void TDfxMsgDialog::Tick() {
    // Stops once any result is set, so a late tick cannot overwrite a button's answer.
    if (!HasCountDown() || FResult != mrNone) {
        return;
    }
    const int64_t remaining = FDeadline - DfxClockNow();
    if (remaining <= 0) {
        // When the count-down runs out, the dialog answers mrIgnore.
        SetResult(mrIgnore);
        return;
    }
    // Rounds to the nearest second: 2499 ms gives 2 and 2500 gives 3; the title changes only when
    // the second changes and stays above 0.
    const int seconds = static_cast<int>((remaining + 500) / 1000);
    if (seconds != FShownSeconds && seconds > 0) {
        setWindowTitle(CountDownCaption(FTitle, seconds));
        FShownSeconds = seconds;
    }
}

int TDfxMsgDialog::ShowTimedModal() {
    if (isVisible() || !isEnabled() || FModal) {
        throw std::logic_error("Cannot make a visible window modal");
    }
    // Remembered before this dialog shows and becomes the active window.
    QPointer<QWidget> previous = QApplication::activeWindow();
    if (FOwner != nullptr && FOwner->window()->windowHandle() != nullptr) {
        // create() supplies a window handle so the transient parent can keep the dialog above its
        // owner window.
        create();
        windowHandle()->setTransientParent(FOwner->window()->windowHandle());
    }
    FModal = true;
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    setWindowModality(Qt::ApplicationModal);
    // Put back on every path, an exception in the loop included.
    struct Restore {
        TDfxMsgDialog* dialog;
        QPointer<QWidget> previous;
        ~Restore() {
            // Read before hide(); the previous window is reactivated only if this dialog held the
            // activation.
            bool wasActive = QApplication::activeWindow() == dialog;
            dialog->hide();
            QGuiApplication::restoreOverrideCursor();
            if (previous != nullptr && wasActive) {
                previous->activateWindow();
            }
            dialog->FModal = false;
            dialog->FLoop = nullptr;
        }
    } restore{this, previous};

    PlaySoundFor(FType);
    show();
    if ((DialogFlags & DFX_DLG_FOREGROUND) != 0 && previous == nullptr) {
        raise();
        activateWindow();
    }
    // The deadline uses the same clock that Tick reads.
    FDeadline = DfxClockNow() + FTimeoutMs;
    FResult = mrNone;
    FShownSeconds = 0;
    // Returns before the loop starts; Restore still hides the dialog and restores the cursor.
    if (QCoreApplication::closingDown()) {
        return mrCancel;
    }
    QEventLoop loop;
    FLoop = &loop;
    // The count-down is checked a few times a second; the loop otherwise sleeps.
    QTimer ticker;
    ticker.setInterval(100);
    // Connected even without a count-down, but started only with one.
    connect(&ticker, &QTimer::timeout, this, &TDfxMsgDialog::Tick);
    if (HasCountDown()) {
        ticker.start();
    }
    loop.exec();
    if (FResult == mrNone) {
        FResult = mrCancel; // the program is ending: the loop was told to quit
    }
    return FResult;
}

std::unique_ptr<TDfxMsgDialog> CreateDfxMsgDialog(QWidget* owner, const std::string& message,
                                                  TMsgDlgType type, TMsgDlgButtons buttons,
                                                  int focusIndex, const std::string& caption,
                                                  uint32_t timeoutMs, bool hasStore,
                                                  uint8_t flags) {
    return std::make_unique<TDfxMsgDialog>(owner, message, type, buttons, focusIndex, caption,
                                           timeoutMs, hasStore, flags);
}

int DfxMessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons,
                  int focusIndex, const std::string& caption, uint32_t timeoutMs,
                  TRegIniFile* store, uint8_t flags) {
    if (store != nullptr) {
        // With no saved value, ReadInteger gives the default -1; any value of 0 or more is
        // returned without asking.
        int saved = -1;
        try {
            saved = store->ReadInteger(kStoreSection, caption, -1);
        } catch (const std::exception&) {
            saved = -1; // an unreadable answer is asked again
        }
        if (saved >= 0) {
            QApplication::beep();
            return saved;
        }
    }
    SeamState& seam = Seam();
    // Recorded before the queued answer is taken, so Messages also lists questions the seam
    // answered.
    seam.messages.push_back(message);
    if (!seam.answers.empty()) {
        int answer = seam.answers.front();
        seam.answers.pop_front();
        return answer;
    }
    // The remembered window comes back to the front on every path; it may have
    // gone away meanwhile.
    struct Reactivate {
        QPointer<QWidget> window;
        ~Reactivate() {
            if (window != nullptr) {
                window->activateWindow();
            }
        }
    } active{QApplication::activeWindow()};
    std::unique_ptr<TDfxMsgDialog> dialog =
        CreateDfxMsgDialog(active.window, message, type, buttons, focusIndex, caption, timeoutMs,
                           store != nullptr, flags);
    if (active.window != nullptr) {
        // Replaces the screen centring with centring over the owner's frame.
        dialog->move(active.window->frameGeometry().center() - dialog->rect().center());
    }
    int result = dialog->ShowTimedModal();
    if (store != nullptr && dialog->SaveResponseChecked()) {
        // Whatever result ends the dialog is stored, including mrCancel from the close box or
        // mrIgnore from a count-down.
        store->WriteInteger(kStoreSection, caption, result);
    }
    return result;
}

bool DfxConfirmOkCancel(const std::string& message, const std::string& caption, uint32_t timeoutMs,
                        TRegIniFile* store, uint8_t flags) {
    // A focusIndex of 2 puts the focus on Cancel, so Enter does not confirm by accident.
    return DfxMessageDlg(message, TMsgDlgType::mtConfirmation, DfxButtons({mbOK, mbCancel}), 2,
                         caption, timeoutMs, store, flags) == mrOk;
}

bool DfxConfirmYesNo(const std::string& message, const std::string& caption, uint32_t timeoutMs,
                     TRegIniFile* store, uint8_t flags) {
    // A focusIndex of 2 puts the focus on No.
    return DfxMessageDlg(message, TMsgDlgType::mtConfirmation, DfxButtons({mbYes, mbNo}), 2,
                         caption, timeoutMs, store, flags) == mrYes;
}

void DfxShowMessage(TMsgDlgType type, const std::string& message) {
    // The empty caption makes the title the application display name; timeout 0 means the box
    // waits with no count-down.
    DfxMessageDlg(message, type, DfxButtons({mbOK}), 1, "", 0, nullptr, DFX_DLG_FOREGROUND);
}

void TDfxMessageSeam::SetNextAnswer(int result) {
    Seam().answers.push_back(result);
}

const std::string& TDfxMessageSeam::LastMessage() {
    // A static empty string, so the returned reference stays valid after the call.
    static const std::string none;
    const std::vector<std::string>& messages = Seam().messages;
    return messages.empty() ? none : messages.back();
}

const std::vector<std::string>& TDfxMessageSeam::Messages() {
    return Seam().messages;
}

int TDfxMessageSeam::AnswersLeft() {
    return static_cast<int>(Seam().answers.size());
}

void TDfxMessageSeam::Forget() {
    // Clears the queued answers and the recorded messages.
    Seam().answers.clear();
    Seam().messages.clear();
}
