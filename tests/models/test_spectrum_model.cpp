// cls_SpectAna: band fitting, averaging, levels, cursors, band power, maximum and peak search.

#include "Fakes.h"
#include "KelmRecords.h"
#include "PackedArrayText.h"
#include "ScriptedUi.h"
#include "cls_SpectAna.h"
#include "fil_CfgFile.h"
#include "lMisc.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using bwtest::FakeUnit;
using bwtest::RecordingSpectrumView;

namespace {

constexpr std::int32_t kC31One = 0x00000000;  // 1.0
// Only the top bit is set. The level checks below show this word as the −250 dB floor with linear
// value 0.
constexpr std::int32_t kC31Zero = static_cast<std::int32_t>(0x80000000);

// The C31 word of 2^e (positive, fraction 0).
std::int32_t c31Pow2(int e)
{
    // Puts the low eight bits of e in the top byte and leaves the rest zero. c31Pow2(0) equals
    // kC31One, and c31Pow2(5) equals 0x05000000.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(e & 0xFF) << 24);
}

// Set up like the scope fixture: a scripted UI for the test's lifetime, a recording fake unit and
// view, and an analyzer with nothing linked.
struct SpectFixture : ::testing::Test {
    bw::ui::ScriptedUi ui;
    bw::ui::ScopedService scoped{ui};
    FakeUnit unit;
    RecordingSpectrumView view;
    cls_SpectAna ana;

    // A spectrum of n bins at 1 Hz apart from 1000 Hz (decimation 2048 / 78125 -> use
    // the bin width the unit gives) with the levels of the given powers of two.
    void feed(const std::vector<int>& exponents, int decrate = 1, double centre = 17000)
    {
        std::vector<std::int32_t> words;
        for (int e : exponents)
            words.push_back(c31Pow2(e));
        // Window type 0 and sequence number 1 are fixed for every fed spectrum.
        ana.NewWaveform(words, decrate, centre, 0, 1);
    }
    // Frequency of bin i, read from the spectrum's x axis.
    double binFreq(int i) const { return ana.SpectSignal().x[static_cast<std::size_t>(i)]; }
};

} // namespace

TEST_F(SpectFixture, SpanAndVerticalTablesChooseTheNearestEntry)
{
    struct Case {
        double hz;
        int index;
    };
    // 1000 Hz lands on index 5 (976.5625 Hz), and 40000 clamps to index 14. DecIndex and Decrate
    // always move together.
    for (const Case c : {Case{1000, 5}, Case{35000, 14}, Case{0, 0}, Case{40000, 14}}) {
        ana.SetHSpan(c.hz);
        EXPECT_EQ(ana.DecIndex(), c.index) << c.hz;
        EXPECT_EQ(ana.Decrate(), cls_SpectAna::DecimationRate(c.index));
    }
    ana.SetDecIndex(14);
    EXPECT_EQ(ana.HSpan(), 35000);
    EXPECT_EQ(ana.GetAllSpanSettings()[13], 19531.25);
    // 45 picks vertical index 2 and 0.5 picks index 0.
    ana.SetVSpan(45);
    EXPECT_EQ(ana.VSpanIndex(), 2);
    ana.SetVSpan(0.5);
    EXPECT_EQ(ana.VSpanIndex(), 0);
    ana.SetVSpanIndex(6);
    ana.SetDecIndex(15);
    EXPECT_EQ(ana.VSpanIndex(), 0);
    // Vertical index 6 and span index 15 are refused, leaving 0 and 14.
    EXPECT_EQ(ana.DecIndex(), 14);
}

TEST_F(SpectFixture, CentreFrequencyLimitsNarrowTheBand)
{
    ana.SetDecIndex(14);
    // A 10 Hz centre cannot hold the 35000 Hz span. The span narrows to index 0 (62.5 Hz) and the
    // centre rises to 62.5/2 = 31.25, so the band starts at 0.
    ana.SetCenterFreq(10);
    EXPECT_EQ(ana.CenterFreq(), 31.25);
    EXPECT_EQ(ana.DecIndex(), 0);
    EXPECT_EQ(ana.HSpan(), 62.5);

    ana.SetDecIndex(10);
    // Near the top, the centre comes down to 34968.75 so the band ends at or below 35000.
    ana.SetCenterFreq(34950);
    EXPECT_EQ(ana.CenterFreq(), 34968.75);
    EXPECT_LE(ana.CenterFreq() + ana.HSpan() / 2, 35000);

    ana.SetCenterFreq(17000);
    ana.SetDecIndex(14); // the wide span pushes the centre to the middle of the band
    EXPECT_EQ(ana.CenterFreq(), 17500);
}

TEST_F(SpectFixture, AveragingOffKeepsTheCountOnTheUnitButNotOffline)
{
    ana.SetAverageEnable(true);
    ana.SetAverageN(16);
    EXPECT_EQ(ana.AverageN(), 16);
    ana.SetAverageEnable(false);
    // Disabling averaging sets the count to 1. Offline, nothing remembers 16.
    EXPECT_EQ(ana.AverageN(), 1);
    ana.SetAverageEnable(true);
    EXPECT_EQ(ana.AverageN(), 1); // offline the count was lost

    ana.LinkCommObject(&unit);
    ana.SetAverageN(8);
    unit.log.clear();
    ana.SetAverageEnable(false);
    // With a unit, disabling sends N=1 and re-enabling sends 8 again, each followed by its
    // read-back query.
    ana.SetAverageEnable(true);
    EXPECT_EQ(unit.log, QStringList({"Spect.AverageN=1", "?Spect.AverageN", "Spect.AverageN=8", "?Spect.AverageN"}));
    EXPECT_EQ(ana.AverageN(), 8);
}

TEST_F(SpectFixture, StartingNeedsAUnitAndEveryUploadEndsStopped)
{
    // The start is refused without a unit.
    ana.SetEnable(true);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text,
              "You must connect to an NK-4630 before the spectrum analyzer can be started!");
    EXPECT_FALSE(ana.Enable());

    ana.LinkCommObject(&unit);
    ana.SetEnable(true);
    EXPECT_TRUE(ana.Enable());
    unit.log.clear();
    const auto before = unit.groups.size();
    // Every upload ends with Enable=0 and its query, so the analyzer is left stopped.
    ana.UpdateKelmWithSettings(true);
    EXPECT_FALSE(ana.Enable());
    EXPECT_EQ(unit.log.mid(unit.log.size() - 2), QStringList({"Spect.Enable=0", "?Spect.Enable"}));
    QStringList heads;
    for (auto g = unit.groups.begin() + before; g != unit.groups.end(); ++g)
        heads << g->front().section('=', 0, 0);
    // span index (its rate pulls the centre of 0 Hz into the band), rate, centre,
    // peak hold, window, averaging twice, and the analyzer stopped
    EXPECT_EQ(heads, QStringList({"Spect.DecRate", "Spect.CenterFreq", "Spect.ClearPeak", "Spect.ClearPeak",
                                  "Spect.DecRate", "Spect.ClearPeak", "Spect.CenterFreq", "Spect.ClearPeak",
                                  "Spect.PeakHold", "Spect.WindowType", "Spect.AverageN", "Spect.AverageN",
                                  "Spect.Enable"}));
}

TEST_F(SpectFixture, PeakHoldGroupClearsAndFailedGroupsChangeNothing)
{
    ana.LinkCommObject(&unit);
    ana.LinkForm(&view);
    ana.SetPeakHoldOn(true);
    // Peak hold sends the set, its query, then ClearPeak=1.
    EXPECT_EQ(unit.log, QStringList({"Spect.PeakHold=1", "?Spect.PeakHold", "Spect.ClearPeak=1"}));
    EXPECT_TRUE(ana.PeakHoldOn());
    // From here every group fails. None of the three setters may change its value or tell the
    // view.
    unit.failGroups = true;
    view.calls.clear();
    ana.SetPeakHoldOn(false);
    ana.SetFFTWindowType(2);
    ana.SetCenterFreq(5000);
    EXPECT_TRUE(ana.PeakHoldOn());
    EXPECT_EQ(ana.FFTWindowType(), 0);
    EXPECT_EQ(ana.CenterFreq(), 0);
    EXPECT_FALSE(view.calls.contains("PeakHoldOn:false"));
}

TEST_F(SpectFixture, LevelsInDbvAndTheLinearTable)
{
    // The 1.0 bin shows 20·log10(√0.5) ≈ −3.0103 dBV, and the zero bin shows the floor of −250
    // with linear value 0. Window type 0 applies no correction, just like the unknown type 7
    // further down.
    ana.NewWaveform({kC31One, kC31Zero}, 1, 17000, 0, 4);
    const auto s = ana.SpectSignal();
    EXPECT_NEAR(s.y[0], -3.0103, 1e-4);
    EXPECT_NEAR(ana.LinearSignal()[0], 0.35355, 1e-5);
    EXPECT_EQ(s.y[1], -250);
    EXPECT_EQ(ana.LinearSignal()[1], 0);
    EXPECT_NEAR(ana.AverageLevel(), 3 + (-3.0103) / 2, 1e-4); // every bin counts in the mean
    // Two 32-bit words make 8 bytes.
    EXPECT_EQ(ana.BytesXFered(), 8);
    EXPECT_EQ(ana.LastSeqNum(), 4);

    ana.NewWaveform({kC31One}, 1, 17000, 1, 5); // Blackman factors
    // Blackman (type 1) scales the dB value by 2.3810977116233 and the linear table by
    // 1.8119587415.
    EXPECT_NEAR(ana.SpectSignal().y[0], 20 * std::log10(2.3810977116233 * std::sqrt(0.5)), 1e-9);
    EXPECT_NEAR(ana.LinearSignal()[0], 1.8119587415 * std::sqrt(1.0 / 8), 1e-12);
    ana.NewWaveform({kC31One}, 1, 17000, 7, 6); // unknown window type: no correction
    EXPECT_NEAR(ana.SpectSignal().y[0], -3.0103, 1e-4);
    EXPECT_EQ(ana.PacketsRX(), 3);
}

TEST_F(SpectFixture, FrequencyAxisOfAFullRateSpectrum)
{
    ana.NewWaveform(std::vector<std::int32_t>(512, kC31One), 1, 17000, 0, 0);
    // At rate 1 the bin width is 78125/2048 = 38.14697265625. The axis starts 256 bins below the
    // centre: 256·38.14697265625 = 9765.625.
    EXPECT_DOUBLE_EQ(ana.BinWidth(), 38.14697265625);
    EXPECT_DOUBLE_EQ(binFreq(0), 17000 - 9765.625);
    EXPECT_NEAR(binFreq(511), 17000 - 9765.625 + 511 * 38.14697265625, 1e-6);
}

TEST(SpectrumRecords, LayoutAndLengthRules)
{
    // seq 3, kind 1, Hanning, decimation 0x0102 = 258, centre 1700000 / 100 Hz, one word
    const QByteArray payload = QByteArray::fromHex("030102" "0201" "A0F01900" "00000005");
    bw::SpectrumRecord r;
    ASSERT_EQ(bw::DecodeSpectrumRecord(payload, r), bw::RecordCheck::Ok);
    EXPECT_EQ(r.seqNum, 3);
    EXPECT_EQ(r.windowType, 2);
    EXPECT_EQ(r.decrate, 258);
    EXPECT_DOUBLE_EQ(r.centerFreq, 17000);
    EXPECT_EQ(r.words, std::vector<std::int32_t>({0x05000000}));

    // Payloads cut to 12 or 6 bytes fail on length, while 9 bytes count as an empty record, and so
    // does a zero decimation rate.
    EXPECT_EQ(bw::DecodeSpectrumRecord(payload.left(12), r), bw::RecordCheck::BadLength);
    EXPECT_EQ(bw::DecodeSpectrumRecord(payload.left(6), r), bw::RecordCheck::BadLength);
    EXPECT_EQ(bw::DecodeSpectrumRecord(payload.left(9), r), bw::RecordCheck::Empty);
    EXPECT_EQ(bw::DecodeSpectrumRecord(QByteArray::fromHex("0301020000A0F0190000000005"), r),
              bw::RecordCheck::Empty); // decimation rate 0
}

TEST_F(SpectFixture, ClearedSpectrumShowsNoReadings)
{
    ana.NewWaveform({kC31One, kC31One}, 1, 17000, 0, 0);
    ana.ClearSpectrum();
    ana.CalculateCursorValues();
    // After a clear, a cursor level of 100 marks no reading. The bin width becomes −1 and the
    // centre stays 17000.
    EXPECT_EQ(ana.CursorALevel(), 100);
    EXPECT_EQ(ana.CursorBLevel(), 100);
    const auto t = ana.GetCursorTexts();
    EXPECT_EQ(t.cursorA, "A: -- dBV  @ 0 Hz");
    EXPECT_EQ(t.cursorB, "B: -- dBV  @ 0 Hz");
    EXPECT_EQ(t.levelDifference, "V = -- dB");
    EXPECT_EQ(t.bandPower, "Vab= -- ");
    EXPECT_EQ(t.maximum, "Max: --");
    EXPECT_EQ(ana.BinWidth(), -1);
    EXPECT_EQ(ana.SignalCenter(), 17000);
}

TEST_F(SpectFixture, CursorsReadTheBinWithinHalfABin)
{
    ana.SetDecIndex(14);
    ana.SetCenterFreq(17000);
    feed({0, 1, 2, 3, 4, 5, 6, 7});
    const double bin = ana.BinWidth();
    ana.SetCursorAFreq(binFreq(2) + bin / 2); // exactly between bins 2 and 3: the higher one
    ana.SetCursorBFreq(binFreq(5) - bin / 4);
    EXPECT_TRUE(ana.CursorValid(0));
    EXPECT_EQ(ana.CursorALevel(), ana.SpectSignal().y[3]);
    EXPECT_EQ(ana.CursorBLevel(), ana.SpectSignal().y[5]);
    const auto t = ana.GetCursorTexts();
    EXPECT_TRUE(t.cursorA.startsWith("A: " + lMisc_FormatInvariant(ana.SpectSignal().y[3], "0.0") + " dBV  @ "));
    EXPECT_EQ(t.levelDifference, "V =" + lMisc_FormatInvariant(std::abs(ana.CursorALevel() - ana.CursorBLevel()), "0.0")
                                     + " dB");

    // One bin past the last bin is invalid. Cursor 2 does not exist.
    ana.SetCursorBFreq(binFreq(7) + bin); // beyond the last bin
    EXPECT_FALSE(ana.CursorValid(1));
    EXPECT_FALSE(ana.CursorValid(2));
}

TEST_F(SpectFixture, BandPowerOfASingleBinNeedsAWholeBinPosition)
{
    ana.SetDecIndex(14);
    ana.SetCenterFreq(17000);
    feed({0, 1, 2, 3, 4, 5});
    ana.SetCursorAFreq(binFreq(2));
    ana.SetCursorBFreq(binFreq(2));
    // With both cursors on bin 2, the band power equals that bin's linear value.
    EXPECT_DOUBLE_EQ(ana.CursorDiffPower(), ana.LinearSignal()[2]);
    const double off = binFreq(2) + ana.BinWidth() / 4;
    ana.SetCursorAFreq(off);
    ana.SetCursorBFreq(off);
    // −1 marks no result, shown as dashes.
    EXPECT_EQ(ana.CursorDiffPower(), -1);
    EXPECT_EQ(ana.GetCursorTexts().bandPower, "Vab= -- ");

    ana.SetCursorAFreq(binFreq(4));
    ana.SetCursorBFreq(binFreq(1));
    double sum = 0;
    for (int i = 1; i <= 4; ++i)
        sum += ana.LinearSignal()[static_cast<std::size_t>(i)] * ana.LinearSignal()[static_cast<std::size_t>(i)];
    // Cursor order does not matter. Bins 1 through 4 are included at both ends, and the power is
    // the square root of their summed squares.
    EXPECT_NEAR(ana.CursorDiffPower(), std::sqrt(sum), 1e-12);
}

TEST_F(SpectFixture, MaximumOnlyInsideTheSetBand)
{
    ana.SetDecIndex(14);
    ana.SetCenterFreq(17000);
    feed({0, 9, 1, 1}, 1, 17000);
    // Bin 1, at 2^9, is the highest.
    EXPECT_EQ(ana.MaxFreq(), binFreq(1));
    EXPECT_EQ(ana.GetCursorTexts().maximum, "Max: " + lMisc_FormatInvariant(ana.MaxLevel(), "0.0") + " dBV @"
                                                + lMisc_FormatInvariant(binFreq(1), "0") + " Hz");
    ana.SetDecIndex(0); // 62.5 Hz band around the centre: the bins lie outside it
    ana.SetCenterFreq(30000);
    ana.CalculateCursorValues();
    EXPECT_EQ(ana.GetCursorTexts().maximum, "Max: --");
}

TEST_F(SpectFixture, PeakSearchRules)
{
    // bins 0..15; peaks at 3 (low, under the threshold), 7 and 12; a plateau at 9/10
    //             0  1  2  3  4  5  6   7  8  9  10 11 12  13 14 15
    feed({0, 0, 0, 2, 0, 0, 0, 30, 0, 20, 20, 0, 25, 0, 0, 40});
    // Maps a bin index to its frequency.
    const auto at = [this](int i) { return binFreq(i); };
    struct Case {
        bool right;
        double from;
        double expected; // cursor frequency afterwards
    };
    const double bin = ana.BinWidth();
    const double last = ana.SpectSignal().x.back();
    const std::vector<Case> cases = {
        {true, at(0), at(7)},         // bin 3 lies at or below the average level
        {true, at(7), at(12)},        // the cursor's own neighbours are skipped; the plateau is no peak
        {true, at(12), at(12)},       // bin 15 is a last bin: never found
        {false, at(12), at(7)},
        {false, at(4), at(4)},        // starts at bin 2: nothing to the left
        {false, last + 50 * bin, at(12)}, // from beyond the table: starts at bin N - 3
        {true, at(0) - 50 * bin, at(7)},  // from before the table: starts at bin 2
    };
    // Each case places cursor A, searches in one direction and checks where the cursor ended up.
    for (const Case& c : cases) {
        ana.SetCursorAFreq(c.from);
        c.right ? ana.PeakFindRight(0) : ana.PeakFindLeft(0);
        EXPECT_DOUBLE_EQ(ana.CursorAFreq(), c.expected) << (c.right ? "right from " : "left from ") << c.from;
    }
    ana.SetCursorBFreq(at(0));
    // Cursor index 1 searches with B. Index 2 leaves both cursors where they are.
    ana.PeakFindRight(1);
    EXPECT_DOUBLE_EQ(ana.CursorBFreq(), at(7));
    ana.PeakFindRight(2); // no such cursor
    EXPECT_DOUBLE_EQ(ana.CursorBFreq(), at(7));
}

TEST_F(SpectFixture, SettingTextsChooseTheirUnitByTheRoundedLogarithm)
{
    ana.SetDecIndex(5); // 976.5625 Hz
    // Below 1000 Hz the text uses Hz with one decimal. 1953.125 Hz prints in kHz with three
    // decimals.
    EXPECT_EQ(ana.GetScaleTexts().span, "Span: 976.6 Hz");
    ana.SetDecIndex(7); // 1953.125 Hz
    EXPECT_EQ(ana.GetScaleTexts().span, "Span: 1.953 kHz");
    ana.SetDecIndex(0);
    ana.SetCenterFreq(999.9999); // log10 rounds to 3.000
    EXPECT_EQ(ana.GetScaleTexts().center, "Center: 1.000 kHz");
    ana.SetCenterFreq(500);
    EXPECT_EQ(ana.GetScaleTexts().center, "Center: 500.0 Hz");
    cls_SpectAna fresh; // centre 0
    // A centre of 0 prints as "0 Hz".
    EXPECT_EQ(fresh.GetScaleTexts().center, "Center: 0 Hz");

    ana.SetDecIndex(14); // rate 1
    EXPECT_EQ(ana.GetScaleTexts().sweep, "Sweep: 6.6 ms");
    // The average text appears only while averaging is on.
    EXPECT_EQ(ana.GetScaleTexts().average, "");
    ana.SetDecIndex(0); // rate 625
    ana.SetAverageEnable(true);
    ana.SetAverageN(10);
    EXPECT_EQ(ana.GetScaleTexts().sweep, "Sweep: 41.0 sec");
    EXPECT_EQ(ana.GetScaleTexts().average, "  (Average N=10)");

    ana.SetVref(-12.34);
    ana.SetVSpanIndex(3);
    // Vref shows one decimal, and vertical index 3 is 6.0 dB per division.
    EXPECT_EQ(ana.GetScaleTexts().vref, "Vref: -12.3 dBV");
    EXPECT_EQ(ana.GetScaleTexts().vscale, "VScale: 6.0 dB/Div");
}

TEST_F(SpectFixture, TypedSettingsGoThroughTheSettersLimits)
{
    struct Case {
        int index;
        const char* typed;
        std::function<double(cls_SpectAna&)> read;
        double expected;
    };
    // Boxes are 0 Vref, 1 dB per division, 2 centre, 3 span and 5 average count, while box 4
    // changes nothing here. Typed text goes through the setters' limits: "abc" reads as 0, which
    // is raised to 31.25 for the 62.5 Hz span left by the "50" case.
    const Case cases[] = {
        {1, "10", [](cls_SpectAna& a) { return a.VSpan(); }, 100},                       // 10 dB per division
        {1, "10", [](cls_SpectAna& a) { return double(a.VSpanIndex()); }, 4},
        {3, "50", [](cls_SpectAna& a) { return double(a.DecIndex()); }, 0},              // nearest span 62.5 Hz
        {2, "abc", [](cls_SpectAna& a) { return a.CenterFreq(); }, 31.25},              // not a number: 0, limited
        {0, " -20.5 ", [](cls_SpectAna& a) { return a.Vref(); }, -20.5},
        {0, "-20.5 dBV", [](cls_SpectAna& a) { return a.Vref(); }, 0},                  // a unit makes it no number
        {5, "12.5", [](cls_SpectAna& a) { return double(a.AverageN()); }, 12},          // halves to even
        {5, "13.5", [](cls_SpectAna& a) { return double(a.AverageN()); }, 14},
        {4, "99", [](cls_SpectAna& a) { return double(a.DecIndex()); }, 0},             // box 4 is never used
    };
    // Averaging is on so that box 5's count is taken.
    ana.SetAverageEnable(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in box " + std::to_string(c.index));
        ana.SetFromScaleEntry(c.index, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.read(ana), c.expected);
    }
}

// The boxes read what is typed in the user's number format, so they open in it:
// pressing Enter on an untouched box keeps the setting, with a decimal comma too.
TEST_F(SpectFixture, EntryBoxesOpenWithTheSettingInTheUsersFormat)
{
    const QLocale previous;
    // A decimal-comma locale is set here and restored at the end.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ana.SetVref(-7.25);
    ana.SetVSpanIndex(2);
    ana.SetDecIndex(9);
    ana.SetCenterFreq(12000.4);
    // −7.25 shows with one decimal and a comma, "-7,3".
    EXPECT_EQ(ana.ScaleEntryText(0), "-7,3");
    EXPECT_EQ(ana.ScaleEntryText(1), "3,0");
    // 12000.4 shows with no decimals and no group separator.
    EXPECT_EQ(ana.ScaleEntryText(2), "12000"); // no grouping
    EXPECT_EQ(ana.ScaleEntryText(3), "3906");
    EXPECT_EQ(ana.ScaleEntryText(5), ""); // only while averaging
    EXPECT_EQ(ana.ScaleEntryText(4), "");
    // Feeding each shown text back keeps the setting up to its rounding: Vref becomes −7.3 and the
    // vertical index stays 2.
    ana.SetFromScaleEntry(0, ana.ScaleEntryText(0));
    EXPECT_NEAR(ana.Vref(), -7.3, 1e-6);
    ana.SetFromScaleEntry(1, ana.ScaleEntryText(1));
    EXPECT_EQ(ana.VSpanIndex(), 2);
    ana.SetAverageEnable(true);
    ana.SetAverageN(10);
    EXPECT_EQ(ana.ScaleEntryText(5), "10");
    QLocale::setDefault(previous);
}

TEST_F(SpectFixture, CentreKnobKeepsTheBandInsideTheRange)
{
    ana.SetDecIndex(9); // 3906.25 Hz
    // The centre is clamped to [span/2, 35000 − span/2]. The lower limit here is 3906.25/2 =
    // 1953.125.
    EXPECT_EQ(ana.CenterInBand(10), 3906.25 / 2);
    EXPECT_EQ(ana.CenterInBand(34900), 35000 - 3906.25 / 2);
    EXPECT_EQ(ana.CenterInBand(12000), 12000);
    ana.SetDecIndex(14); // the whole range: only its middle fits
    // At index 14 the span is 35000, so both limits are 17500.
    EXPECT_EQ(ana.CenterInBand(100), 17500);
}

// A loaded spectrum may hold bins of minus infinity dB (a silent input saved by
// another program): the readouts treat them as no reading, not as 0 dBV.
TEST_F(SpectFixture, ReadoutsOfSilentLoadedBinsShowNoReading)
{
    bw::SignalArray silent(8);
    for (std::size_t i = 0; i < silent.size(); ++i) {
        silent.x[i] = 1000 + 10.0 * static_cast<double>(i);
        silent.y[i] = -std::numeric_limits<double>::infinity();
    }
    // Eight bins 10 Hz apart from 1000 Hz, all minus infinity except bin 3 at −20.
    silent.y[3] = -20;
    fil_CfgFile file;
    file.ckelm_AddSection("SPECT_DATA");
    // The bin size is stored as 10 under type 3.
    file.cfg_InsertNewSetting("SPECT_DATA", "Signal_BinSize", 3, "10");
    file.cfg_InsertNewSetting("SPECT_DATA", "Signal", 4, bw::ArrayToHexText(silent));
    ana.LoadSignalData(&file, "SPECT_DATA");
    ana.SetCursorAFreq(1010);
    // Cursor A sits on bin 1 (1010 Hz, minus infinity) and cursor B on bin 3 (1030 Hz, −20).
    ana.SetCursorBFreq(1030);
    ASSERT_TRUE(std::isinf(ana.CursorALevel()));
    const auto texts = ana.GetCursorTexts();
    EXPECT_EQ(texts.cursorA, "A: -- dBV  @ 1010 Hz");
    EXPECT_EQ(texts.cursorB, "B: -20.0 dBV  @ 1030 Hz");
    EXPECT_EQ(texts.levelDifference, "V = -- dB");
}
