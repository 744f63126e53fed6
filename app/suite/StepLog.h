#pragma once
// A trace of the application object's wiring steps (start-up, configuration
// files, shutdown), each named by the call it makes. Nothing is recorded unless a
// recorder is installed; the tests install one to check the order of the steps.

#include <QString>

#include <functional>

namespace bw::app {

using StepRecorder = std::function<void(const QString& step)>;

// Installs the recorder (an empty one stops recording).
void setStepRecorder(StepRecorder recorder);

// Tells the installed recorder that `step` is about to run.
void recordStep(const char* step);
void recordStep(const QString& step);

} // namespace bw::app
