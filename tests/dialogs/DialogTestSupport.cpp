/*
 * Sends synthetic key and focus events straight to widgets, and builds SimBench, a temporary
 * folder holding the ComData definition files and a virtual USB bus folder. That folder becomes
 * XDG_RUNTIME_DIR before the communication layer is initialised, and a simulated unit is served
 * from it in a background thread. The constructor must have set valid before startUnit is used.
 * The destructor shuts the layer down, stops the unit and restores the previous environment.
 */
#include "DialogTestSupport.h"

#include "Hwc.h"
#include "Simulator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

namespace dialogtest {

void pressKey(QWidget* widget, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

void typeText(QWidget* widget, const QString& text)
{
    // The key code is the upper-case character's code point, as Qt uses for letters, while the
    // event text keeps the character as typed, e.g. 'a' gives key 0x41 with text "a".
    for (const QChar c : text)
        pressKey(widget, c.toUpper().unicode(), QString(c));
}

void pressEnter(QWidget* widget)
{
    pressKey(widget, Qt::Key_Return, QStringLiteral("\r"));
}

void leave(QWidget* widget)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &out);
}

SimBench::SimBench() : previousRuntime_(qgetenv("XDG_RUNTIME_DIR"))
{
    // Any failed step returns with valid_ still false and the environment untouched.
    if (!dir_.isValid() || !QDir(dir_.path()).mkpath("ComData") || !QDir(dir_.path()).mkpath("nk4630-usb"))
        return;
    for (const QString file : {"A4630h0100m2.dat", "A4630h0200.dat"})
        if (!QFile::copy(QCoreApplication::applicationDirPath() + "/ComData/" + file, comData() + "/" + file))
            return;
    // Set before Hwc_Initialize so that the layer finds the private bus folder.
    qputenv("XDG_RUNTIME_DIR", dir_.path().toLocal8Bit());
    Hwc_Initialize();
    Hwc_SetComDataFolder(comData());
    valid_ = true;
}

SimBench::~SimBench()
{
    // The layer is shut down before the unit it talks to goes away.
    Hwc_Shutdown();
    stopUnit();
    // An empty earlier value counts as unset, so the variable is removed rather than set empty.
    if (previousRuntime_.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", previousRuntime_);
}

bool SimBench::startUnit(const std::string& serial)
{
    // The old unit is stopped and the log cleared, so commands() lists only the new unit's command
    // lines.
    stopUnit();
    {
        std::lock_guard lock(mutex_);
        commands_.clear();
    }
    nksim::SimulatorOptions o;
    o.unit.mode = 2;
    o.unit.serial = serial;
    // The trace is called from the simulator's background thread, hence the lock shared with
    // commands().
    o.unit.trace = [this](nksim::Port, const std::string& command, const std::string&) {
        std::lock_guard lock(mutex_);
        commands_ << QString::fromStdString(command);
    };
    o.busFolder = (dir_.path() + "/nk4630-usb").toStdString();
    sim_ = std::make_unique<nksim::Simulator>(o);
    std::string error;
    if (!sim_->open(error))
        return false;
    sim_->runInBackground();
    return true;
}

void SimBench::stopUnit()
{
    sim_.reset();
}

QStringList SimBench::commands() const
{
    std::lock_guard lock(mutex_);
    // A copy is taken under the lock, so the caller can read it while the unit keeps logging.
    return commands_;
}

} // namespace dialogtest
