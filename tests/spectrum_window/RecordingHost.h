#pragma once
// The program around an instrument window, recording what the window asks of it.

#include "InstrumentHost.h"

#include <QStringList>
#include <QWidget>

namespace bwtest {

class RecordingHost : public bw::InstrumentHost {
public:
    QStringList calls;
    bool commRunning = true;

    void MoveDockedWindows(QWidget*) override { calls << "MoveDockedWindows"; }
    void UnloadInstrument(QWidget*) override { calls << "UnloadInstrument"; }
    bool IsCommRunning() const override { return commRunning; }
    void PauseUpdateTimer() override { calls << "PauseUpdateTimer"; }
    void ResumeUpdateTimer() override { calls << "ResumeUpdateTimer"; }
    void ShowFilterDialog() override { calls << "ShowFilterDialog"; }
    void ShowColourDialog() override { calls << "ShowColourDialog"; }
};

} // namespace bwtest
