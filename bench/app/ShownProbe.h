#pragma once
// For the start-up benchmark: the moment the first window of a given kind is
// shown on the screen, painted. Prints "SHOWN <CLOCK_MONOTONIC nanoseconds>" on
// standard output and ends the process at once (its shutdown is not measured).

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <functional>
#include <unistd.h>

class ShownProbe : public QObject {
public:
    // `isTarget` tells the window whose showing counts.
    explicit ShownProbe(std::function<bool(QWidget*)> isTarget) : isTarget_(std::move(isTarget))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Expose)
            return false;
        auto* window = qobject_cast<QWindow*>(watched);
        if (!window || !window->isExposed())
            return false;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->windowHandle() == window && isTarget_(widget)) {
                // The window handles its exposure now (it paints and its pixels go
                // to the screen); the moment is right after.
                static_cast<QObject*>(window)->event(event);
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf("SHOWN %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                std::fflush(stdout);
                _exit(0);
            }
        }
        return false;
    }

private:
    std::function<bool(QWidget*)> isTarget_;
};
