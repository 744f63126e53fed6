#pragma once
// The line decoding panel as the program runs it: a simulated NK-4630 on a
// private virtual bus playing one line scene, the communication object, the
// models, the line decoding model and its panel window. The test sets the scope
// up for the scene, runs it and drives the communication ticks itself.

#include "PrivateBus.h"
#include "RecordingHost.h"
#include "RunEvents.h"
#include "ScriptedUi.h"
#include "cls_DSO.h"
#include "cls_GeneralSettings.h"
#include "cls_KelmComm.h"
#include "cls_LineDecode.h"
#include "cls_SpectAna.h"
#include "frmLineDecode.h"

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace decodetest {

// How the scope is set up for a scene: its time base, trigger and record length.
struct ScopeSetup {
    int hSpanIndex = 9;  // 100 ms/div: captures of 1.2 s
    int trigSource = 0;  // Signal In
    int trigSlope = 1;
    double trigLevel = 0.1;
    bool longRecords = false;
};

class DecodeRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui_.setFallbackAnswer(bw::ui::Answer::No);
        ASSERT_TRUE(bus_.open());
        bwtest::LinkToComm(comm_, settings_, dso_, analyzer_);
        dso_.LinkSettings(&settings_);
        comm_.PauseUpdateTimer();
        panel_ = std::make_unique<frmLineDecode>(model_, host_);
        panel_->show(); // decoding runs while the panel is open
        events(20);
    }

    void TearDown() override
    {
        panel_.reset();
        comm_.TerminateCOMM();
        bus_.close();
    }

    // Puts a unit playing `scene` on the bus, connects, sets the scope up and runs it.
    void runScene(int scene, const ScopeSetup& setup)
    {
        nksim::SimulatorOptions o = bus_.unitOptions("SN110077");
        o.unit.powerUpValues = {{"Sim.Scene", scene}};
        std::string error;
        ASSERT_TRUE(bus_.startUnit(o, error)) << error;
        QString err;
        ASSERT_TRUE(comm_.InitializeComm(err)) << err.toStdString();
        comm_.PauseUpdateTimer();
        model_.SetLongRecords(setup.longRecords);
        dso_.SetTrigMode(1);
        dso_.SetTrigSource(setup.trigSource);
        dso_.SetTrigSlope(setup.trigSlope);
        dso_.SetTrigLevel(setup.trigLevel);
        dso_.SetTrigPosition(0);
        dso_.SetHSpanIndex(setup.hSpanIndex);
        dso_.SetRunStop(true);
        ASSERT_TRUE(dso_.RunStop());
    }

    static void events(int ms) { bw::RunEventsFor(ms, {.eventsMs = 10, .sleepMs = 2}); }

    // Runs the communication ticks until `done` or `seconds` have passed.
    bool pumpUntil(const std::function<bool()>& done, int seconds)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > seconds * 1000)
                return false;
            comm_.BackgroundTick();
            comm_.SystemUpdateTick();
            events(40);
        }
        return true;
    }

    // The entries of one kind whose event lies whole inside its capture.
    std::vector<bw::decode::DecodedEntry> whole(bw::decode::LineEvent::Kind kind) const
    {
        std::vector<bw::decode::DecodedEntry> out;
        for (int i = 0; i < model_.Count(); ++i) {
            const auto& e = model_.Entry(i);
            if (e.event.kind == kind && !e.event.cutStart && !e.event.cutEnd)
                out.push_back(e);
        }
        return out;
    }

    bwtest::PrivateBus bus_;
    bw::ui::ScriptedUi ui_;
    bw::ui::ScopedService scoped_{ui_};
    cls_GeneralSettings settings_;
    cls_DSO dso_;
    cls_SpectAna analyzer_;
    cls_KelmComm comm_;
    bw::decode::cls_LineDecode model_{dso_};
    bwtest::RecordingHost host_;
    std::unique_ptr<frmLineDecode> panel_;
};

} // namespace decodetest
