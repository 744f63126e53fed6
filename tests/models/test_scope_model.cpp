// cls_DSO: setters and their unit traffic, spans, zoom, acquisition, measurements, cursors.

#include "Fakes.h"
#include "KelmRecords.h"
#include "ScopeSignal.h"
#include "ScriptedUi.h"
#include "cls_DSO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using bwtest::FakeUnit;
using bwtest::RecordingScopeView;

namespace {

// Each test gets a scripted UI installed for its lifetime through ScopedService, a fake unit that
// records what is sent, a recording view, and a scope model with no unit linked until connect() is
// called.
struct ScopeFixture : ::testing::Test {
    bw::ui::ScriptedUi ui;
    bw::ui::ScopedService scoped{ui};
    FakeUnit unit;
    RecordingScopeView view;
    cls_DSO dso;

    // Links the fake unit, then clears its log and groups. Expectations therefore see only traffic
    // sent after linking, not whatever LinkCommObject sends itself.
    void connect()
    {
        dso.LinkCommObject(&unit);
        unit.log.clear();
        unit.groups.clear();
    }

    // The first HOP of each group sent, in order.
    QStringList groupHeads() const
    {
        // A group's first entry is either a query "?HOP" or an assignment "HOP=value", and both
        // reduce to the HOP name. For example, "DSO.HSpan=0.012" gives "DSO.HSpan".
        QStringList heads;
        for (const auto& g : unit.groups) {
            const QString& e = g.front();
            heads << (e.startsWith('?') ? e.mid(1) : e.section('=', 0, 0));
        }
        return heads;
    }
};

// Builds n samples of offset + amplitude·sin(2π·hz·i/rate). At 78125 samples per second and 1000
// Hz, one period is 78.125 samples.
std::vector<double> sine(int n, double rate, double hz, double amplitude, double offset = 0)
{
    std::vector<double> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = offset + amplitude * std::sin(2 * std::numbers::pi * hz * i / rate);
    return v;
}

} // namespace

// ---- spans and setters ------------------------------------------------------------------------

TEST_F(ScopeFixture, NearestSpanEntriesPreferTheLowerIndexOnTies)
{
    struct Case {
        double volts;
        int index;
    };
    // Each voltage must land on the nearest table entry, with the lower index winning a tie. 100 V
    // lies beyond index 0 and 0.01 V beyond index 7, so both clamp to the ends of the table.
    for (const Case c : {Case{7.5, 1}, Case{3, 3}, Case{100, 0}, Case{0.01, 7}}) {
        dso.SetVerticalSpan(c.volts);
        EXPECT_EQ(dso.VSpanIndex(), c.index) << c.volts;
    }
    // 0.003 s is nearer 0.002 than 0.005, so index 1 is chosen. The grid width is a tenth of the
    // span.
    dso.SetClosestHSpan(0.003);
    EXPECT_EQ(dso.HSpanIndex(), 1);
    EXPECT_DOUBLE_EQ(dso.HorizontalSpan(), 0.002);
    EXPECT_DOUBLE_EQ(dso.DisplayHGridWidth(), 0.0002);
}

TEST_F(ScopeFixture, IndexWritesOutsideTheTablesChangeAndSendNothing)
{
    connect();
    dso.LinkForm(&view);
    // Valid indices are set first. Then 12, -1 and 8 fall outside the tables, and neither the
    // stored index, the unit nor the view sees them.
    dso.SetHSpanIndex(4);
    dso.SetVSpanIndex(2);
    unit.log.clear();
    view.calls.clear();
    dso.SetHSpanIndex(12);
    dso.SetHSpanIndex(-1);
    dso.SetVSpanIndex(8);
    EXPECT_EQ(dso.HSpanIndex(), 4);
    EXPECT_EQ(dso.VSpanIndex(), 2);
    EXPECT_TRUE(unit.log.isEmpty());
    EXPECT_TRUE(view.calls.isEmpty());
}

TEST_F(ScopeFixture, TriggerPositionIsClampedBeforeItIsSent)
{
    connect();
    // Values above 1 and below 0 are clamped before sending. Each set is followed by a read-back
    // query, and the model keeps the read-back, here 0.
    dso.SetTrigPosition(1.5);
    dso.SetTrigPosition(-0.2);
    EXPECT_EQ(unit.log, QStringList({"DSO.TriggerPosition=1", "?DSO.TriggerPosition", "DSO.TriggerPosition=0",
                                     "?DSO.TriggerPosition"}));
    EXPECT_EQ(dso.TrigPosition(), 0);
}

TEST_F(ScopeFixture, TheUnitsReadBackWinsAndSpansTravelWider)
{
    connect();
    // The fake unit answers every horizontal span with 0.0125, whatever was sent.
    unit.adjust["DSO.HSpan"] = [](double) { return 0.0125; };
    dso.SetHSpanIndex(3); // 0.01 s requested, sent as 0.012
    EXPECT_EQ(unit.log.front(), "DSO.HSpan=0.012");
    // The model divides the read-back by the same factor of 1.2 it multiplied by when sending,
    // giving about 0.0104 s. The index stays 3.
    EXPECT_NEAR(dso.HorizontalSpan(), 0.0125 / 1.2, 1e-9);
    EXPECT_EQ(dso.BGHSpanIndex(), 3);

    // The read-back rounds to a tenth, so 0.26 is kept as 0.3.
    unit.adjust["DSO.TriggerLevel"] = [](double v) { return std::round(v * 10) / 10; };
    dso.SetTrigLevel(0.26);
    EXPECT_NEAR(dso.TrigLevel(), 0.3, 1e-6);
}

TEST_F(ScopeFixture, AFailedGroupChangesNothing)
{
    connect();
    dso.LinkForm(&view);
    // From here every group fails. None of the three setters may change its value, show the
    // trigger line or call the view, and the unit's error reply is kept as LastError.
    unit.failGroups = true;
    dso.SetTrigSource(2);
    dso.SetTrigLevel(1.0);
    dso.SetTrigMode(0);
    EXPECT_EQ(dso.TrigSource(), 0);
    EXPECT_EQ(dso.TrigLevel(), 0);
    EXPECT_EQ(dso.TrigMode(), 1);
    EXPECT_FALSE(dso.ShowTrigLine());
    EXPECT_TRUE(view.calls.isEmpty());
    EXPECT_EQ(dso.LastError(), "ERRORRESPONSE=Err");
}

TEST_F(ScopeFixture, StartingNeedsAUnitStoppingDoesNot)
{
    // Without a unit, a start is refused with one message and RunStop stays false. Stopping shows
    // nothing.
    dso.SetRunStop(true);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "You must connect to an NK-4630 before the scope can be started!");
    EXPECT_EQ(ui.messages()[0].title, "Run Requires a Device Connection");
    EXPECT_FALSE(dso.RunStop());
    dso.SetRunStop(false);
    EXPECT_EQ(ui.messages().size(), 1u);

    connect();
    dso.SetRunStop(true); // a fresh start clears the old trace on the unit
    // A start sends the set, its read-back query and then a clear, in that order.
    EXPECT_EQ(unit.log, QStringList({"DSO.RunStop=1", "?DSO.RunStop", "DSO.Clear=1"}));
    EXPECT_TRUE(dso.RunStop());
}

TEST_F(ScopeFixture, TriggerLevelLineDisappearsOnTheFifthTick)
{
    dso.LinkForm(&view);
    // Setting the level updates the view and shows the line. Ticks then count down.
    dso.SetTrigLevel(0.5);
    EXPECT_TRUE(dso.ShowTrigLine());
    EXPECT_EQ(view.calls.mid(0, 2), QStringList({"TrigLevel:0.5", "ShowTrigLine:true"}));
    // Four ticks leave the line shown. The fifth hides it and tells the view.
    for (int tick = 1; tick <= 4; ++tick)
        dso.UpdateTick();
    EXPECT_TRUE(dso.ShowTrigLine());
    EXPECT_FALSE(view.calls.contains("ShowTrigLine:false"));
    dso.UpdateTick();
    EXPECT_FALSE(dso.ShowTrigLine());
    EXPECT_TRUE(view.calls.contains("ShowTrigLine:false"));
}

TEST_F(ScopeFixture, StateIsShownTriggeredForFiveTicksAfterAPacketUnlessStopped)
{
    connect();
    unit.values["DSO.State"] = 1;
    unit.values["DSO.RunStop"] = 1;
    // A new-capture packet makes the shown state 3 for five ticks, after which the unit's own
    // state 1 shows.
    dso.UpdateScopeSamples({0.1, 0.2}, 2, true, 0, 1);
    std::vector<int> shown;
    for (int tick = 0; tick < 6; ++tick) {
        dso.UpdateTick();
        shown.push_back(dso.State());
    }
    EXPECT_EQ(shown, std::vector<int>({3, 3, 3, 3, 3, 1}));
    EXPECT_TRUE(dso.RunStop());

    // A second packet starts another grace period. Once the unit reports 0, its state is shown at
    // once, and later states follow without waiting.
    dso.UpdateScopeSamples({0.1, 0.2}, 2, true, 0, 2);
    unit.values["DSO.State"] = 0;
    dso.UpdateTick();
    EXPECT_EQ(dso.State(), 0);
    unit.values["DSO.State"] = 2;
    dso.UpdateTick();
    EXPECT_EQ(dso.State(), 2); // the stop ended the grace period
}

TEST_F(ScopeFixture, ModesOtherThanSingleTurnTheZoomWindowOff)
{
    // Mode 2, which TriggerDescription names Single, keeps the zoom window on. Mode 0 turns it
    // off.
    dso.SetTrigMode(2);
    dso.SetIsZoomWindowOn(true);
    dso.SetTrigMode(2);
    EXPECT_TRUE(dso.IsZoomWindowOn());
    dso.SetTrigMode(0);
    EXPECT_FALSE(dso.IsZoomWindowOn());
}

TEST_F(ScopeFixture, ZoomSetKeepsItsOwnSpansAndCentre)
{
    // Index 5 (0.05 s) is the span outside the zoom. It comes back when the zoom window closes.
    dso.SetHSpanIndex(5);
    dso.SetTrigMode(2);
    dso.SetIsZoomWindowOn(true);
    dso.SetHSpanIndex(4); // 0.02 s zoomed, the centre stays
    dso.SetXPos(0.01);
    // Narrowing keeps the window centre. The centre is 0.01 + 0.02/2 = 0.02, so the new start is
    // 0.02 − 0.005/2 = 0.0175.
    dso.SetHSpanIndex(2);
    EXPECT_NEAR(dso.XPos(), 0.01 + 0.01 - 0.0025, 1e-12);
    EXPECT_DOUBLE_EQ(dso.ZoomWindowWidth(), 0.005);
    dso.SetIsZoomWindowOn(false);
    EXPECT_EQ(dso.HSpanIndex(), 5);
    EXPECT_DOUBLE_EQ(dso.HorizontalSpan(), 0.05);
}

TEST_F(ScopeFixture, UploadSendsTheSettingsInTheirFixedOrder)
{
    connect();
    dso.UpdateKelmWithSettings(true);
    // The fixed order repeats span, window-start and trigger-position groups, and the upload
    // leaves the scope stopped.
    EXPECT_EQ(groupHeads(),
              QStringList({"DSO.Clear", "DSO.WindowStart", "DSO.HSpan", "DSO.WindowStart", "DSO.TriggerPosition",
                           "DSO.TriggerLevel", "DSO.TriggerMode", "DSO.WindowStart", "DSO.TriggerSlope",
                           "DSO.TriggerSource", "DSO.RunStop", "DSO.HSpan", "DSO.HSpan", "DSO.TriggerPosition",
                           "DSO.WindowStart", "DSO.TriggerPosition"}));
    EXPECT_FALSE(dso.RunStop());
}

TEST_F(ScopeFixture, UploadWhileRunningSkipsTheEarlyWindowRequests)
{
    connect();
    // The fake reports running so the start succeeds. The groups are then cleared, so only the
    // upload's groups are counted.
    unit.values["DSO.RunStop"] = 1;
    dso.SetRunStop(true);
    unit.groups.clear();
    dso.UpdateKelmWithSettings(false);
    const QStringList heads = groupHeads();
    // An upload while running begins directly with span, position and level, and still ends
    // stopped.
    EXPECT_EQ(heads.mid(0, 3), QStringList({"DSO.HSpan", "DSO.TriggerPosition", "DSO.TriggerLevel"}));
    EXPECT_FALSE(dso.RunStop());
}

// ---- acquisition --------------------------------------------------------------------------------------

TEST_F(ScopeFixture, DecimatedRecordFromBytes)
{
    const QByteArray payload = QByteArray::fromHex("00000002011000000000" "64FF9C");
    bw::ScopeRecord record;
    // Ok means the payload length was accepted and every field below was filled.
    ASSERT_EQ(bw::DecodeScopeRecord(payload, record), bw::RecordCheck::Ok);
    EXPECT_EQ(record.seqNum, 0);
    EXPECT_EQ(record.decrate, 2);
    EXPECT_TRUE(record.isNewCapture);
    EXPECT_EQ(record.trigIdx, 16);
    ASSERT_EQ(record.volts.size(), 2u);
    EXPECT_DOUBLE_EQ(record.volts[0], 0.018990263601922);
    EXPECT_DOUBLE_EQ(record.volts[1], -0.018990263601922);

    dso.UpdateScopeSamples(record.volts, record.decrate, record.isNewCapture, record.trigIdx, record.seqNum);
    // Decimation 2 halves 78125 to 39062.5. The trigger time counts trigIdx on the undecimated
    // clock: 16/78125 = 0.0002048 s.
    EXPECT_DOUBLE_EQ(dso.SignalSRate(), 39062.5);
    EXPECT_DOUBLE_EQ(dso.TriggerTime(), 0.0002048);
    const auto s = dso.ASignal();
    ASSERT_EQ(s.size(), 2u);
    // The time axis starts at minus the trigger time and steps by one decimated sample period,
    // 1/39062.5 s.
    EXPECT_DOUBLE_EQ(s.x[0], -0.0002048);
    EXPECT_DOUBLE_EQ(s.x[1], -0.0002048 + 1 / 39062.5);
    EXPECT_EQ(dso.Full_Signal(), s);
    EXPECT_DOUBLE_EQ(dso.FullSignalMax(), 0.018990263601922);
    EXPECT_EQ(dso.BytesXFered(), 8);
    EXPECT_EQ(dso.PacketsRX(), 1);
}

TEST(ScopeRecords, SampleExtremesAndLengthChecks)
{
    bw::ScopeRecord r;
    ASSERT_EQ(bw::DecodeScopeRecord(QByteArray::fromHex("070000010000000000" "80007FFF"), r), bw::RecordCheck::Ok);
    // The two extremes of the sample range map to about −6.2227 V and +6.2225 V.
    EXPECT_NEAR(r.volts[0], -6.2227, 1e-4);
    EXPECT_NEAR(r.volts[1], 6.2225, 1e-4);
    EXPECT_EQ(r.seqNum, 7);
    // odd sample bytes, and payloads without a whole sample
    for (const char* hex : {"000000010000000000" "010203", "000000010000000000", "00000001"})
        EXPECT_EQ(bw::DecodeScopeRecord(QByteArray::fromHex(hex), r), bw::RecordCheck::BadLength) << hex;
    // little-endian trigger index, big-endian decimation rate
    ASSERT_EQ(bw::DecodeScopeRecord(QByteArray::fromHex("00000100" "00" "FEFFFFFF" "0000"), r), bw::RecordCheck::Ok);
    EXPECT_EQ(r.decrate, 256);
    EXPECT_EQ(r.trigIdx, -2);
}

TEST_F(ScopeFixture, FullRateRecordsAreInterpolatedByFour)
{
    // Full-rate records are interpolated by four. The rate becomes 78125·4 = 312500 and the packet
    // size 100·4 = 400, while the shown signal holds 393 points.
    dso.UpdateScopeSamples(std::vector<double>(100, 0.5), 1, true, 0, 3);
    EXPECT_EQ(dso.ASignal().size(), 393u);
    EXPECT_DOUBLE_EQ(dso.SignalSRate(), 312500);
    EXPECT_DOUBLE_EQ(dso.FullSignalSRate(), 312500);
    EXPECT_EQ(dso.LastPacketSize(), 400);
}

TEST_F(ScopeFixture, TriggerInstantIsRefinedBetweenTheSamplesAroundTheLevel)
{
    struct Case {
        double before, at;
        double expected;
    };
    // With the default trigger level of 0, the step from −0.1 to 0.3 crosses a quarter of the way
    // (0.1/0.4 = 0.25), giving 9.25/78125. Equal samples, or two samples above the level, give no
    // refinement and 10/78125.
    for (const Case c : {Case{-0.1, 0.3, 9.25 / 78125}, Case{0.2, 0.2, 10 / 78125.0}, Case{0.2, 0.4, 10 / 78125.0}}) {
        std::vector<double> v(20, 0.0);
        v[9] = c.before;
        v[10] = c.at;
        cls_DSO fresh;
        fresh.UpdateScopeSamples(v, 1, true, 10, 0);
        EXPECT_NEAR(fresh.TriggerTime(), c.expected, 1e-15) << c.before << " " << c.at;
    }
    cls_DSO decimated; // decimated records are never refined
    std::vector<double> v(20, 0.0);
    v[9] = -0.1;
    v[10] = 0.3;
    decimated.UpdateScopeSamples(v, 2, true, 10, 0);
    EXPECT_DOUBLE_EQ(decimated.TriggerTime(), 10 / 78125.0);
}

TEST_F(ScopeFixture, WindowDataBeforeAnyCaptureIsPlacedByTheTriggerPosition)
{
    // With a 10 ms span and trigger position 0.5, window data (not a new capture) start at
    // −0.5·0.01 = −0.005 s.
    dso.SetHSpanIndex(3);
    dso.SetTrigPosition(0.5);
    dso.UpdateScopeSamples({1, 2, 3}, 2, false, 0, 0);
    EXPECT_DOUBLE_EQ(dso.ASignal().x[0], -0.005);
    EXPECT_EQ(dso.Full_Signal().size(), 1u); // window data leave the full signal alone
}

TEST_F(ScopeFixture, TooShortFullRateRecordIsDroppedSilently)
{
    // Two full-rate samples, an empty record and a zero rate are each dropped without a message.
    // All three still count as packets, and the sequence number advances to 7, but the signal
    // keeps its single initial point.
    dso.UpdateScopeSamples({0.1, 0.2}, 1, true, 0, 5);
    dso.UpdateScopeSamples({}, 2, true, 0, 6);
    dso.UpdateScopeSamples({0.1, 0.2}, 0, true, 0, 7); // no decimation rate, no time base
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(dso.ASignal().size(), 1u);
    EXPECT_EQ(dso.PacketsRX(), 3);
    EXPECT_EQ(dso.LastSeqNum(), 7);
}

TEST_F(ScopeFixture, TurningZoomOffShowsTheFullSignalAtOnce)
{
    dso.SetTrigMode(2);
    // A four-sample full capture at rate 2, then zoom window data at rate 4. The two signals
    // differ until the zoom window closes.
    dso.UpdateScopeSamples({1, 2, 3, 4}, 2, true, 0, 0);
    dso.SetIsZoomWindowOn(true);
    dso.UpdateScopeSamples({5, 6}, 4, false, 0, 1);
    EXPECT_NE(dso.ASignal(), dso.Full_Signal());
    dso.SetIsZoomWindowOn(false);
    EXPECT_EQ(dso.ASignal(), dso.Full_Signal());
    EXPECT_DOUBLE_EQ(dso.SignalSRate(), 39062.5);
}

TEST_F(ScopeFixture, ZoomInPicksTheSpansThatHoldTheRectangle)
{
    // The rectangle is 0.0013 s wide, which fits index 1 (0.002 s). XPos centres it: (0.001 +
    // 0.0023)/2 − 0.002/2 = 0.00065. YPos is the vertical midpoint, 0.275.
    dso.ZoomIn(0.001, 0.0023, 0.1, 0.45);
    EXPECT_EQ(dso.HSpanIndex(), 1);
    EXPECT_EQ(dso.VSpanIndex(), 5);
    EXPECT_NEAR(dso.XPos(), 0.001 - 0.00035, 1e-12);
    EXPECT_NEAR(dso.YPos(), 0.275, 1e-12);

    dso.ZoomIn(-1, 4, 0, 20); // exactly the 5 s span; no vertical span holds 20 V
    // Index 11 is the 5 s span.
    EXPECT_EQ(dso.HSpanIndex(), 11);
    EXPECT_DOUBLE_EQ(dso.HorizontalSpan(), 5);
    EXPECT_EQ(dso.VSpanIndex(), 5);
}

TEST_F(ScopeFixture, ZoomOutStopsAtTheLargestSpans)
{
    dso.SetHSpanIndex(3);
    dso.SetVSpanIndex(2);
    // Each span steps one entry wider: horizontal 3→4, and vertical 2→1, since lower vertical
    // indices hold larger spans. The given point becomes the centre: 0.02 − 0.02/2 = 0.01.
    dso.ZoomOut(0.02, 0.5);
    EXPECT_EQ(dso.HSpanIndex(), 4);
    EXPECT_EQ(dso.VSpanIndex(), 1);
    EXPECT_NEAR(dso.XPos(), 0.01, 1e-12);
    EXPECT_DOUBLE_EQ(dso.YPos(), 0.5);

    dso.SetHSpanIndex(11);
    dso.SetVSpanIndex(0);
    // At horizontal index 11 and vertical index 0, nothing widens further.
    dso.ZoomOut(0, 0);
    EXPECT_EQ(dso.HSpanIndex(), 11);
    EXPECT_EQ(dso.VSpanIndex(), 0);
    EXPECT_DOUBLE_EQ(dso.VerticalSpan(), 15);
}

// ---- measurements and cursors ------------------------------------------------------------------------

TEST_F(ScopeFixture, MeasuresAOneKilohertzSineWhateverItsOffset)
{
    dso.SetMeasurementsOn(true);
    for (double offset : {0.0, 2.0}) {
        // 1252 samples hold about 16 periods of 78.125 samples. With offset 2 there is no
        // crossing, so the frequency shows dashes, while Pk-Pk and RMS are unchanged, so the RMS
        // is taken about the mean.
        dso.UpdateScopeSamples(sine(1252, 78125, 1000, 1, offset), 1, true, 0, 0);
        EXPECT_EQ(dso.GetMeasurementText(0), offset == 0 ? "Freq: 1.000 kHz" : "Freq:  -- ") << offset;
        EXPECT_EQ(dso.GetMeasurementText(1), "Pk-Pk: 2.00 V");
        EXPECT_EQ(dso.GetMeasurementText(2), "RMS: 0.707 Vrms");
        if (offset == 0)
            EXPECT_EQ(dso.GetMeasurementText(3), "CycRMS: 0.707 Vrms");
    }
    // Index 4 has no measurement and gives empty text.
    EXPECT_EQ(dso.GetMeasurementText(4), "");
}

TEST_F(ScopeFixture, DecimatedAndFlatSignalsGiveDashes)
{
    dso.SetMeasurementsOn(true);
    // A decimated record gives dashes for all four readings.
    dso.UpdateScopeSamples(sine(1000, 39062.5, 1000, 1), 2, true, 0, 0);
    EXPECT_EQ(dso.GetMeasurementText(0), "Freq:  -- ");
    EXPECT_EQ(dso.GetMeasurementText(1), "Pk-Pk: -- ");
    EXPECT_EQ(dso.GetMeasurementText(2), "RMS: -- ");
    EXPECT_EQ(dso.GetMeasurementText(3), "CycRMS: -- ");

    // A flat full-rate signal gives an RMS of 0.000, and dashes for frequency and cycle RMS.
    dso.UpdateScopeSamples(std::vector<double>(200, 1.0), 1, true, 0, 1);
    EXPECT_EQ(dso.GetMeasurementText(0), "Freq:  -- ");
    EXPECT_EQ(dso.GetMeasurementText(2), "RMS: 0.000 Vrms");
    EXPECT_EQ(dso.GetMeasurementText(3), "CycRMS: -- ");
}

TEST(ScopeSignal, TwoCrossingsGiveAFrequencyButNoCycleRms)
{
    // low, then two rising crossings one period apart
    const std::vector<double> v = {0, -1, 1, -1, 1, -1};
    double result = 0;
    // Rising crossings between samples 1 and 2 and between 3 and 4 are two samples apart, so the
    // frequency is 100/2 = 50 Hz.
    ASSERT_TRUE(bw::scope::MeasureSignal(bw::scope::Frequency, v, 100, 0, 5, result));
    EXPECT_DOUBLE_EQ(result, 50);
    EXPECT_FALSE(bw::scope::MeasureSignal(bw::scope::CycleRms, v, 100, 0, 5, result));
    // A range ending at 6 runs past the last sample and fails. 99 is no measurement type.
    EXPECT_FALSE(bw::scope::MeasureSignal(bw::scope::Rms, v, 100, 2, 6, result));
    EXPECT_FALSE(bw::scope::MeasureSignal(99, v, 100, 0, 5, result));
}

TEST(ScopeSignal, MeanAndRmsWeighTheEdgeSamples)
{
    double mean = 0, rms = 0;
    ASSERT_TRUE(bw::scope::ComputeMeanAndRms({1, 3, 5}, 0.5, 2, mean, rms));
    // y(0.5) = 2 weighted 0.5 -> 1; then 3 and 5; n = round(1.5) = 2; the variance
    // comes out negative and the RMS is then 0
    EXPECT_DOUBLE_EQ(mean, 4.5);
    EXPECT_EQ(rms, 0);
    // whole positions: b - a + 1 samples summed, divided by b - a
    ASSERT_TRUE(bw::scope::ComputeMeanAndRms({0, 1, 0, 1, 0, 1, 0, 1, 0}, 1, 7, mean, rms));
    EXPECT_DOUBLE_EQ(mean, 4.0 / 6);
    EXPECT_NEAR(rms, std::sqrt(4.0 / 6 - 16.0 / 36), 1e-12);
    // Equal ends fail, and so does an end at 3, past the last index.
    EXPECT_FALSE(bw::scope::ComputeMeanAndRms({1, 3, 5}, 1, 1, mean, rms));
    EXPECT_FALSE(bw::scope::ComputeMeanAndRms({1, 3, 5}, 0, 3, mean, rms));
}

TEST(ScopeSignal, InterpolationIsExactOnLowOrderPolynomials)
{
    std::vector<double> cubic(10);
    for (int i = 0; i < 10; ++i)
        cubic[static_cast<std::size_t>(i)] = i * i * i - 2.0 * i;
    // four or five points inside; a line at the first gap and a parabola at the last
    for (double x : {1.25, 4.75, 7.5})
        EXPECT_NEAR(bw::scope::InterpolateSample(cubic, x), x * x * x - 2 * x, 1e-9) << x;
    // cubic[0] = 0 and cubic[1] = −1, so a straight line gives −0.5 at 0.5.
    EXPECT_DOUBLE_EQ(bw::scope::InterpolateSample(cubic, 0.5), (0 + -1) / 2.0);
    // The parabola through 7, 8 and 9 (329, 496, 711) with weights −0.125, 0.75 and 0.375 gives
    // 597.5, not the cubic's 597.125.
    EXPECT_DOUBLE_EQ(bw::scope::InterpolateSample(cubic, 8.5), 597.5);
    // At a whole position the sample itself is returned: 27 − 6 = 21.
    EXPECT_DOUBLE_EQ(bw::scope::InterpolateSample(cubic, 3), 21);

    QString err = "kept";
    std::vector<double> out;
    // A zero old rate or a negative new rate fails with a message naming that rate.
    EXPECT_FALSE(bw::scope::ConvertWAVSampleRate(cubic, 0, 4, out, err));
    EXPECT_EQ(err, "Invalid sample rate  OldSampleRate in ConvertWAVSampleRate: 0");
    EXPECT_FALSE(bw::scope::ConvertWAVSampleRate(cubic, 1, -2, out, err));
    EXPECT_EQ(err, "Invalid sample rate NewSampleRate in ConvertWAVSampleRate: -2");
    err = "kept";
    // Two samples fail without writing err.
    EXPECT_FALSE(bw::scope::ConvertWAVSampleRate({1, 2}, 1, 4, out, err));
    EXPECT_EQ(err, "kept");
}

TEST(ScopeTexts, FrequencyAndTimeScales)
{
    // The switch from Hz to kHz falls between 998.8 and 998.9.
    EXPECT_EQ(cls_DSO::FrequencyText(998.8), "999 Hz");
    EXPECT_EQ(cls_DSO::FrequencyText(998.9), "0.999 kHz");
    EXPECT_EQ(cls_DSO::TimeText(0), "0 sec");
    EXPECT_EQ(cls_DSO::TimeText(2.5), "2.5 sec");
    // Times under a second switch to msec or usec with one decimal. Zero prints as "0 sec".
    EXPECT_EQ(cls_DSO::TimeText(-0.001), "-1.0 msec");
    EXPECT_EQ(cls_DSO::TimeText(0.00002), "20.0 usec");
}

TEST_F(ScopeFixture, CursorTextsForTimeAndLevelCursors)
{
    // a straight line: 0.875 V at 0 s falling 375 V/s
    const double rate = 39062.5;
    std::vector<double> v(200);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = 0.875 - 375 * static_cast<double>(i) / rate;
    // Decimation 2 spaces samples 1/39062.5 s apart, so the slope is 375 V per second of time.
    dso.UpdateScopeSamples(v, 2, true, 0, 0);
    dso.SetCursorMode(1);
    dso.SetCursorTime(0, 0.001);
    dso.SetCursorTime(1, 0.003);
    auto t = dso.GetCursorTexts();
    // 0.875 − 375·0.001 = 0.5 and 0.875 − 375·0.003 = −0.25, so the difference is 0.75 V. A 2 ms
    // gap gives 500 Hz.
    EXPECT_EQ(t.first, "A: 0.50 V  @ 1.0 msec");
    EXPECT_EQ(t.second, "B: -0.25 V @ 3.0 msec");
    EXPECT_EQ(t.difference, "V = 0.75 V");
    EXPECT_EQ(t.difference2, "T = 2.0 msec - (500 Hz)");
    EXPECT_TRUE(t.showDelta2);

    dso.SetCursorTime(1, 0.001);
    // Equal times give "0 sec" with no frequency.
    EXPECT_EQ(dso.GetCursorTexts().difference2, "T = 0 sec");
    dso.SetCursorTime(1, 1.0); // beyond the trace
    t = dso.GetCursorTexts();
    EXPECT_EQ(t.second, "B: -- V @ 1.0 sec");
    EXPECT_EQ(t.difference, "V = -- V");

    // Mode 2 switches to voltage cursors. The texts then carry no time and no second delta.
    dso.SetCursorMode(2);
    dso.SetCursorVoltage(0, 1.5);
    dso.SetCursorVoltage(1, -0.5);
    t = dso.GetCursorTexts();
    EXPECT_EQ(t.first, "A: 1.50 V");
    EXPECT_EQ(t.second, "B: -0.50 V");
    EXPECT_EQ(t.difference, "V = 2.00 V");
    EXPECT_TRUE(t.difference2.isEmpty());
    EXPECT_FALSE(t.showDelta2);
    EXPECT_DOUBLE_EQ(dso.CursorTime(0), 0.001); // the time cursors are kept
}

TEST_F(ScopeFixture, CursorIndexOutsideAOrB)
{
    dso.LinkForm(&view);
    // Index 5 reads 0 and index 2 is not a valid cursor.
    EXPECT_EQ(dso.CursorVoltage(5), 0);
    EXPECT_FALSE(dso.CursorValid(2));
    view.calls.clear();
    // A set with index 2 stores nothing but still recomputes the cursors once.
    dso.SetCursorTime(2, 1);
    EXPECT_EQ(dso.CursorTime(2), 0);
    EXPECT_EQ(view.count("UpdateCursors"), 1); // still recomputed
}

TEST(ScopeTexts, ScaleStateAndTriggerTexts)
{
    struct Scale {
        double division;
        bool volts;
        const char* text;
    };
    // The unit follows the size of a division: usec below a millisecond, ms from 0.001 s, mV below
    // 1 V, uV below 1 mV. Zero or negative divisions give empty text.
    for (const Scale c : {Scale{0.0005, false, "500.0 usec/div"}, Scale{0.001, false, "1.0 ms/div"},
                          Scale{0.5, false, "500.0 ms/div"}, Scale{1.5, true, "1.5 V/div"},
                          Scale{0.02, true, "20.0 mV/div"}, Scale{0.0002, true, "200.0 uV/div"},
                          Scale{0, true, ""}, Scale{-1, false, ""}})
        EXPECT_EQ(cls_DSO::ScaleText(c.division, c.volts), c.text) << c.division;

    EXPECT_EQ(cls_DSO::TriggerStateText(0, 1), "Stopped");
    // State 1 shows buffering time rounded to two decimals.
    EXPECT_EQ(cls_DSO::TriggerStateText(1, 0.125), "Buffering - 0.13 sec");
    EXPECT_EQ(cls_DSO::TriggerStateText(2, 0), "Trig?");
    EXPECT_EQ(cls_DSO::TriggerStateText(4, 0), "Trig'd");
    // An unknown state gives empty text.
    EXPECT_EQ(cls_DSO::TriggerStateText(5, 0), "");

    cls_DSO dso;
    // Defaults are Normal, rising edges and signal input. The spacing inside the text is fixed by
    // this check.
    EXPECT_EQ(dso.TriggerDescription(), "Normal -  Rising Edges -  Signal In ");
    dso.SetTrigMode(2);
    dso.SetTrigSlope(0);
    dso.SetTrigSource(1);
    EXPECT_EQ(dso.TriggerDescription(), "Single -  Both Edges -  Digital In A");
}

TEST_F(ScopeFixture, SourceButtonCyclesAndCentreBringsTheCursorsIntoView)
{
    connect();
    // Each press steps the source 0→1→2→0. Each step sends a set and a query, six HOPs in all.
    for (int expected : {1, 2, 0})
    {
        dso.CycleTrigSource();
        EXPECT_EQ(dso.TrigSource(), expected);
    }
    EXPECT_EQ(unit.hops(), QStringList({"DSO.TriggerSource", "DSO.TriggerSource", "DSO.TriggerSource",
                                        "DSO.TriggerSource", "DSO.TriggerSource", "DSO.TriggerSource"}));
    // Source 7 lies outside the cycle, so a press sends nothing.
    unit.values["DSO.TriggerSource"] = 7; // a source the unit made up: the button leaves it
    dso.SetTrigSource(7);
    unit.log.clear();
    dso.CycleTrigSource();
    EXPECT_TRUE(unit.log.isEmpty());

    cls_DSO offline;
    offline.SetHSpanIndex(3); // 10 ms
    offline.SetXPos(-0.002);
    offline.SetCursorTime(0, 5);
    offline.SetCursorTime(1, -5);
    // The cursors move to 30% and 60% of the span after XPos: −0.002 + 0.3·0.01 = 0.001 and −0.002
    // + 0.6·0.01 = 0.004.
    offline.CenterCursors();
    EXPECT_DOUBLE_EQ(offline.CursorTime(0), 0.001);
    EXPECT_DOUBLE_EQ(offline.CursorTime(1), 0.004);
}
