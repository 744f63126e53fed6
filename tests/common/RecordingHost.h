#pragma once
// The program around an instrument or tool window, recording what the window asks
// of it.

#include "InstrumentHost.h"

#include <QStringList>
#include <QWidget>

#include <functional>

namespace bwtest {

class RecordingHost : public bw::InstrumentHost {
public:
    QStringList calls;
    QList<QWidget*> moved; // the windows MoveDockedWindows was asked to place, in turn
    // What IsCommRunning answers: a connected unit unless the test says otherwise.
    std::function<bool()> commRunning = [] { return true; };

    void MoveDockedWindows(QWidget* window) override
    {
        calls << "MoveDockedWindows";
        moved << window;
    }
    void UnloadInstrument(QWidget*) override { calls << "UnloadInstrument"; }
    bool IsCommRunning() const override { return commRunning(); }
    void PauseUpdateTimer() override { calls << "PauseUpdateTimer"; }
    void ResumeUpdateTimer() override { calls << "ResumeUpdateTimer"; }
    void ShowFilterDialog() override { calls << "ShowFilterDialog"; }
    void ShowColourDialog() override { calls << "ShowColourDialog"; }
};

} // namespace bwtest
