// The capture history: a ring bounded by the count, stepping back through it with
// the instrument stopped and its display holding the kept capture, what a unit
// may and may not do meanwhile, playback, and the preference in settings.dat.

#include "CaptureFixture.h"

#include "RunEvents.h"
#include "fil_CfgFile.h"

#include <QElapsedTimer>

using bw::capture::Instrument;
using capturetest::CaptureFixture;

namespace {

bool sameVolts(const bw::SignalArray& signal, const std::vector<double>& volts)
{
    if (signal.size() != volts.size())
        return false;
    for (std::size_t i = 0; i < volts.size(); ++i)
        if (std::abs(signal.y[i] - volts[i]) > 1e-12)
            return false;
    return true;
}

} // namespace

using History = CaptureFixture;

TEST_F(History, KeepsTheLastCapturesOfBothInstrumentsUpToTheCount)
{
    history_->SetCount(5);
    for (int k = 1; k <= 8; ++k) {
        feedScope(k);
        feedSpectrum(k);
    }
    ASSERT_EQ(history_->ScopeRing().size(), 5u);
    ASSERT_EQ(history_->SpectrumRing().size(), 5u);
    EXPECT_EQ(history_->ScopeRing().front().capture.counts.size(), 400u);
    EXPECT_EQ(history_->SpectrumRing().back().capture.centerFreq, 17008);
    EXPECT_EQ(history_->SpectrumRing().front().capture.centerFreq, 17004); // 1..3 dropped
    EXPECT_LT(history_->ScopeRing().front().timeMs, history_->ScopeRing().back().timeMs);

    history_->SetCount(2); // a smaller count drops the oldest at once
    EXPECT_EQ(history_->ScopeRing().size(), 2u);
    EXPECT_EQ(history_->Size(Instrument::Spectrum), 2);
    history_->SetCount(0);
    EXPECT_EQ(history_->Count(), 1);
}

TEST_F(History, StepsBackWithTheDisplayHoldingTheKeptCapture)
{
    std::vector<std::vector<double>> fed;
    for (int k = 1; k <= 4; ++k)
        fed.push_back(feedScope(k));
    EXPECT_FALSE(history_->InHistory(Instrument::Scope));

    history_->StepOlder(Instrument::Scope); // the newest first
    EXPECT_TRUE(history_->InHistory(Instrument::Scope));
    EXPECT_TRUE(dso_.IsShowingHistory());
    EXPECT_EQ(history_->Position(Instrument::Scope), 3);
    history_->StepOlder(Instrument::Scope);
    history_->StepOlder(Instrument::Scope);
    EXPECT_EQ(history_->Position(Instrument::Scope), 1);
    EXPECT_TRUE(sameVolts(dso_.Full_Signal(), fed[1]));
    EXPECT_TRUE(sameVolts(dso_.ASignal(), fed[1]));
    EXPECT_TRUE(history_->StateText(Instrument::Scope).startsWith("History 2/4  "));

    // A capture arriving meanwhile is kept but does not replace the display.
    const auto arriving = feedScope(9);
    EXPECT_EQ(history_->Size(Instrument::Scope), 5);
    EXPECT_TRUE(sameVolts(dso_.ASignal(), fed[1]));

    history_->StepNewer(Instrument::Scope);
    EXPECT_TRUE(sameVolts(dso_.ASignal(), fed[2]));
    EXPECT_EQ(history_->ShownSource(Instrument::Scope).text, "history capture 3 of 5");

    // Leaving the history: the next capture shows again.
    history_->Live(Instrument::Scope);
    EXPECT_FALSE(history_->InHistory(Instrument::Scope));
    EXPECT_FALSE(dso_.IsShowingHistory());
    const auto next = feedScope(10);
    EXPECT_TRUE(sameVolts(dso_.ASignal(), next));
    EXPECT_GT(scopeView_.changes, 0);
}

TEST_F(History, ConnectedUnitIsStoppedAskedForNoWindowAndRunAgainOnLive)
{
    bwtest::FakeUnit unit;
    dso_.LinkCommObject(&unit);
    unit.values["DSO.RunStop"] = 1;
    dso_.SetRunStop(true);
    for (int k = 1; k <= 3; ++k)
        feedScope(k);

    unit.log.clear();
    history_->StepOlder(Instrument::Scope);
    EXPECT_FALSE(dso_.RunStop());
    // Stopping is all the unit hears: connected, the view keeps its own settings.
    EXPECT_EQ(unit.log, QStringList({"DSO.RunStop=0", "?DSO.RunStop"}));

    // Panning and zooming a kept capture ask the unit for nothing: it holds another one.
    unit.log.clear();
    dso_.SetXPos(dso_.XPos() + 0.001);
    dso_.RequestNewWindowData();
    dso_.ZoomOut(0, 0);
    EXPECT_FALSE(unit.hops().contains("DSO.WindowStart"));

    unit.log.clear();
    history_->Live(Instrument::Scope);
    EXPECT_TRUE(dso_.RunStop());
    EXPECT_TRUE(unit.log.contains("DSO.RunStop=1"));
    EXPECT_FALSE(history_->InHistory(Instrument::Scope));
    dso_.UnlinkCommObject();
}

TEST_F(History, RunningOrLoadingLeavesTheHistory)
{
    feedScope(1);
    feedSpectrum(1);
    history_->StepOlder(Instrument::Scope);
    history_->StepOlder(Instrument::Spectrum);
    ASSERT_TRUE(analyzer_.IsShowingHistory());

    dso_.ClearScopeTrace();
    analyzer_.ClearSpectrum();
    EXPECT_FALSE(history_->InHistory(Instrument::Scope));
    EXPECT_FALSE(history_->InHistory(Instrument::Spectrum));
    EXPECT_FALSE(analyzer_.IsShowingHistory());
}

TEST_F(History, OfflineTheKeptCapturesViewComesBack)
{
    dso_.SetHSpanIndex(3);
    dso_.SetVSpanIndex(2);
    feedScope(1);
    dso_.SetHSpanIndex(7);
    dso_.SetVSpanIndex(5);
    history_->StepOlder(Instrument::Scope);
    EXPECT_EQ(dso_.HSpanIndex(), 3);
    EXPECT_EQ(dso_.VSpanIndex(), 2);
    EXPECT_EQ(history_->ShownScopeSettings().hSpanIndex, 3);
}

TEST_F(History, PlaysForwardAtTheCapturesOwnPaceAndStopsAtTheNewest)
{
    for (int k = 1; k <= 4; ++k)
        feedScope(k); // 100 ms apart
    history_->ShowAt(Instrument::Scope, 1);
    history_->SetPlaying(Instrument::Scope, true);
    EXPECT_TRUE(history_->Playing(Instrument::Scope));
    EXPECT_EQ(history_->Position(Instrument::Scope), 1); // from the capture shown

    QElapsedTimer clock;
    clock.start();
    bw::RunEventsUntil([&] { return !history_->Playing(Instrument::Scope); }, 3000, {.eventsMs = 20});
    EXPECT_FALSE(history_->Playing(Instrument::Scope));
    EXPECT_EQ(history_->Position(Instrument::Scope), 3);
    EXPECT_GE(clock.elapsed(), 180); // two steps of 100 ms

    history_->SetPlaying(Instrument::Scope, true); // at the newest: again from the oldest
    EXPECT_EQ(history_->Position(Instrument::Scope), 0);
    history_->SetPlaying(Instrument::Scope, false);
    EXPECT_FALSE(history_->Playing(Instrument::Scope));
}

TEST_F(History, CountAndFolderAreKeptInSettingsDat)
{
    fil_CfgFile file;
    history_->SetCount(42);
    history_->SetRecordingFolder("/data/records");
    history_->SaveSettings(file);

    cls_DSO dso;
    cls_SpectAna analyzer;
    bw::capture::cls_CaptureHistory again(dso, analyzer);
    again.InitSettings(file);
    EXPECT_EQ(again.Count(), 42);
    EXPECT_EQ(again.RecordingFolder(), "/data/records");

    fil_CfgFile empty;
    again.InitSettings(empty);
    EXPECT_EQ(again.Count(), bw::capture::cls_CaptureHistory::kDefaultCount);
}
