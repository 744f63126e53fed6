#pragma once
// Shared pieces of the dialog tests: typing into a window as the keyboard does,
// a recording instrument host, and a simulated unit on a private USB bus with the
// communication layer set up to reach it.

#include "RecordingHost.h"
#include "ScriptedUi.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <mutex>
#include <ostream>
#include <string>

class QWidget;

namespace nksim {
class Simulator;
}

// Texts in failure messages as text, not as arrays of characters.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace dialogtest {

// Key presses for each character of `text` (as typed, one event per key).
void typeText(QWidget* widget, const QString& text);
void pressKey(QWidget* widget, int key, const QString& text = {});
void pressEnter(QWidget* widget);
// The keyboard focus leaves the widget.
void leave(QWidget* widget);

// The program around a dialog, with no unit connected.
struct OfflineHost : bwtest::RecordingHost {
    OfflineHost() { commRunning = [] { return false; }; }
};

// A private runtime folder (XDG_RUNTIME_DIR) with the virtual USB bus, the HOP
// definition files in its ComData folder, and the communication layer initialised
// to use them. Units are started and stopped by the test.
class SimBench {
public:
    SimBench();
    ~SimBench();
    SimBench(const SimBench&) = delete;
    SimBench& operator=(const SimBench&) = delete;

    // A fresh unit in mode 2 under this serial number, served in a background thread.
    bool startUnit(const std::string& serial = "SN110042");
    void stopUnit();
    // The command lines the current unit has received.
    QStringList commands() const;

    QString comData() const { return dir_.path() + "/ComData"; }
    bool valid() const { return valid_; }

private:
    QTemporaryDir dir_;
    QByteArray previousRuntime_;
    std::unique_ptr<nksim::Simulator> sim_;
    mutable std::mutex mutex_;
    QStringList commands_;
    bool valid_ = false;
};

} // namespace dialogtest
