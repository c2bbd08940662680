// How long the window's thread is held up at most while work goes on: the
// longest gap between the ticks of a 1 ms timer, which ticks whenever the
// thread is free to handle events.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace bench {

class WindowThreadMeter {
public:
    WindowThreadMeter() {
        tick_.setInterval(1);
        QObject::connect(&tick_, &QTimer::timeout, &tick_,
                         [this] { longest_ = std::max(longest_, sinceTick_.restart()); });
    }

    // Handles events until `done` holds; returns the longest gap in milliseconds.
    template <class Done>
    qint64 HandleEventsUntil(Done done) {
        longest_ = 0;
        sinceTick_.start();
        tick_.start();
        while (!done()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            longest_ = std::max(longest_, sinceTick_.elapsed());
        }
        tick_.stop();
        return longest_;
    }

private:
    QTimer tick_;
    QElapsedTimer sinceTick_;
    qint64 longest_ = 0;
};

} // namespace bench
