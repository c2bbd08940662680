// The splash picture shown when the program starts: it goes after 3 seconds,
// at a click, or at once when a dialog of the program shows, so that it never
// covers a message. The main window holds its start-up until it has gone.
#pragma once

#include "controls/DialogsDFX.h"

#include <QSplashScreen>

#include <cstdint>

class QTimer;

class TDfxSplash final : public QSplashScreen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDfxSplash)

public:
    static constexpr int64_t kShowMs = 3000;

    TDfxSplash();
    ~TDfxSplash() override;

    // Shows the picture and starts the 3 seconds, read from DfxClockNow.
    void Start();

signals:
    // The picture has gone.
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Tick();

    QTimer* FTimer;
    int64_t FShownAt = 0;
};
