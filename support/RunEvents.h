#pragma once
// Waiting with the event loop running, for code that drives the program's objects
// from outside an event loop of its own (the demonstration-file writer, the tests,
// the benchmarks): queued calls, timers and what other processes write come in on
// every pass. A pass processes events for at most `eventsMs`, then sleeps `sleepMs`
// (0: not at all), which leaves the processor to a thread or process being waited on.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace bw {

struct EventPass {
    int eventsMs = 50;
    int sleepMs = 0;
};

inline void RunEventPass(const EventPass& pass)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, pass.eventsMs);
    if (pass.sleepMs > 0)
        QThread::msleep(static_cast<unsigned long>(pass.sleepMs));
}

// Runs events until done() or more than `ms` milliseconds have passed; returns done().
inline bool RunEventsUntil(const std::function<bool()>& done, qint64 ms, EventPass pass = {})
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        RunEventPass(pass);
    }
    return true;
}

// Runs events for `ms` milliseconds; at least one pass, so that a wait of 0 still
// delivers what is queued.
inline void RunEventsFor(qint64 ms, EventPass pass = {})
{
    QElapsedTimer timer;
    timer.start();
    do
        RunEventPass(pass);
    while (timer.elapsed() < ms);
}

} // namespace bw
