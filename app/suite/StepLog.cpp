/*
 * Keeps one process-wide recorder and passes each named step to it while one is installed.
 */
#include "StepLog.h"

namespace bw::app {

namespace {
StepRecorder& recorder()
{
    static StepRecorder r;
    return r;
}
} // namespace

void setStepRecorder(StepRecorder r)
{
    recorder() = std::move(r);
}

void recordStep(const char* step)
{
    // An empty recorder is skipped, since calling an empty std::function would throw.
    if (recorder())
        recorder()(QString::fromLatin1(step));
}

void recordStep(const QString& step)
{
    if (recorder())
        recorder()(step);
}

} // namespace bw::app
