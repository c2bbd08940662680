/*
 * A 50 ms timer compares the clock with the start time and closes the splash once kShowMs has
 * passed. An application-wide event filter closes it early when any dialog shows. Every way out
 * ends in hideEvent, which stops the timer, drops the filter and emits finished exactly there.
 */
#include "SplashDfx.h"

#include "PicturesDfx.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QTimer>

namespace {

qreal ScreenPixelRatio() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the picture is drawn at ratio 1.0.
    return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

} // namespace

TDfxSplash::TDfxSplash()
    : QSplashScreen(DfxSplashPicture(ScreenPixelRatio())), FTimer(new QTimer(this)) {
    setObjectName("Splash");
    FTimer->setInterval(50);
    connect(FTimer, &QTimer::timeout, this, &TDfxSplash::Tick);
}

TDfxSplash::~TDfxSplash() {
    // Drops the filter even if the splash is destroyed while still showing.
    qApp->removeEventFilter(this);
}

void TDfxSplash::Start() {
    FShownAt = DfxClockNow();
    qApp->installEventFilter(this);
    FTimer->start();
    show();
}

void TDfxSplash::Tick() {
    // For example, started at 1000 ms and ticking at 4010 ms gives 3010 >= 3000, so it closes; the
    // closing therefore comes at most one 50 ms tick late.
    if (DfxClockNow() - FShownAt >= kShowMs) {
        close();
    }
}

void TDfxSplash::hideEvent(QHideEvent* event) {
    QSplashScreen::hideEvent(event);
    FTimer->stop();
    qApp->removeEventFilter(this);
    emit finished(); // also after a click, which hides the picture by itself
}

bool TDfxSplash::eventFilter(QObject* watched, QEvent* event) {
    // Only a QDialog being shown closes the splash; other windows showing leave it up.
    if (event->type() == QEvent::Show && qobject_cast<QDialog*>(watched) != nullptr) {
        close(); // a question or message comes first
    }
    // The event is passed on unchanged, so the dialog still shows normally.
    return QSplashScreen::eventFilter(watched, event);
}
