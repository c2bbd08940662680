// For the benchmark programs that need widgets: they link qtbench, whose main
// runs the benchmarks inside a headless QApplication; and a measure of how long
// the window's thread goes without handling events.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace bench {

// How long the window's thread goes without handling a timer of 1 ms, from
// Start until `busy` no longer holds (events are handled meanwhile).
class WindowHoldUp {
public:
    WindowHoldUp() {
        tick_.setInterval(1);
        QObject::connect(&tick_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, sinceTick_.restart()); });
    }

    template <class Busy>
    void WaitWhile(Busy&& busy) {
        sinceTick_.start();
        tick_.start();
        while (busy()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            longest_ = std::max(longest_, sinceTick_.elapsed());
        }
        tick_.stop();
    }

    double LongestMs() const { return static_cast<double>(longest_); }

private:
    QElapsedTimer sinceTick_;
    qint64 longest_ = 0;
    QTimer tick_;
};

} // namespace bench
