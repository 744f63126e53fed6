#pragma once
// A private virtual USB bus for the tests that run the program's objects against a
// simulated NK-4630: a temporary folder named in XDG_RUNTIME_DIR (the bus lies in
// it), the hardware layer started on a private copy of the definition files there,
// and the unit put on the bus when a test wants it. Include only where the
// simulator (nksim) is linked.

#include "Hwc.h"
#include "Simulator.h"
#include "UnitRig.h"

#include <QTemporaryDir>

#include <memory>
#include <string>

namespace bwtest {

class PrivateBus {
public:
    // Names the folder in XDG_RUNTIME_DIR and starts the hardware layer on it.
    bool open()
    {
        if (!runtime_.isValid())
            return false;
        previousRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
        return StartHardwareLayer(runtime_.path());
    }

    // Stops the hardware layer (after the communication object has ended), takes
    // the unit off the bus and gives XDG_RUNTIME_DIR its former value.
    void close()
    {
        Hwc_Shutdown();
        unit_.reset();
        if (previousRuntime_.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", previousRuntime_);
    }

    // The options of a mode-2 unit with this serial number on this bus.
    nksim::SimulatorOptions unitOptions(const std::string& serial) const
    {
        nksim::SimulatorOptions o;
        o.unit.mode = 2;
        o.unit.serial = serial;
        o.busFolder = (runtime_.path() + "/nk4630-usb").toStdString();
        return o;
    }

    // Puts a unit with `options` on the bus, running on a thread of its own; false
    // with the reason in `error` when it could not open.
    bool startUnit(const nksim::SimulatorOptions& options, std::string& error)
    {
        unit_ = std::make_unique<nksim::Simulator>(options);
        if (!unit_->open(error))
            return false;
        unit_->runInBackground();
        return true;
    }

    nksim::Simulator& unit() { return *unit_; }
    void removeUnit() { unit_.reset(); }

private:
    QTemporaryDir runtime_;
    QByteArray previousRuntime_;
    std::unique_ptr<nksim::Simulator> unit_;
};

} // namespace bwtest
