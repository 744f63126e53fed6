// The simulated unit's DTMF, busy and ringing scenes end to end: the unit's
// records through the communication object into the scope model, decoded by the
// line decoding model into the panel. (The caller-ID scene runs under a real X
// server with a screenshot: e2e_line_decoder.cpp.)

#include "DecodeRig.h"

#include <QTreeWidget>

#include <set>

using bw::decode::LineEvent;
using decodetest::DecodeRig;

using LineScenes = DecodeRig;

TEST_F(LineScenes, DtmfDigitsInKeypadOrderWithTheirDurations)
{
    // 100 ms/div with long records: 1.2 s captures at 6510 samples/s.
    runScene(5, {9, 0, 1, 0.1, true});
    std::set<char> keys;
    ASSERT_TRUE(pumpUntil(
        [&] {
            keys.clear();
            for (const auto& e : whole(LineEvent::Dtmf))
                keys.insert(e.event.digit);
            return keys.size() >= 12;
        },
        30));
    const std::string keypad = "123A456B789C*0#D";
    const auto digits = whole(LineEvent::Dtmf);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const LineEvent& d = digits[i].event;
        SCOPED_TRACE(std::string("digit ") + d.digit);
        EXPECT_NE(keypad.find(d.digit), std::string::npos);
        EXPECT_NEAR(d.Duration(), 0.100, 0.005);
        EXPECT_NEAR(d.twistDb, 20 * std::log10(0.25 / 0.2), 0.7);
        // The next digit of the same capture is the next key, 200 ms on.
        if (i + 1 < digits.size() && digits[i + 1].captureTimeMs == digits[i].captureTimeMs) {
            EXPECT_EQ(keypad.find(digits[i + 1].event.digit), keypad.find(d.digit) + 1);
            EXPECT_NEAR(digits[i + 1].offset - digits[i].offset, 0.2, 0.003);
        }
    }
    EXPECT_EQ(panel_->List()->topLevelItemCount(), model_.Count());
}

TEST_F(LineScenes, BusyToneFromItsPairAndCadence)
{
    runScene(4, {9, 0, 1, 0.1, false}); // 1.2 s captures at 1698 samples/s
    ASSERT_TRUE(pumpUntil([&] { return whole(LineEvent::Tone).size() >= 2 && !whole(LineEvent::ToneGap).empty(); },
                          20));
    for (const auto& e : whole(LineEvent::Tone)) {
        EXPECT_EQ(e.event.tone, bw::decode::ToneKind::Busy);
        EXPECT_EQ(e.event.lowHz, 480);
        EXPECT_EQ(e.event.highHz, 620);
        EXPECT_NEAR(e.event.Duration(), 0.5, 0.01);
        EXPECT_TRUE(e.title.startsWith("Busy: 480 + 620 Hz, 0.50 s on"));
    }
    for (const auto& e : whole(LineEvent::ToneGap))
        EXPECT_NEAR(e.event.Duration(), 0.5, 0.01);
    EXPECT_EQ(model_.CadenceSummary(), QStringList({"Busy: 0.50 s on, 0.50 s off"}));
    EXPECT_TRUE(panel_->StatusText().contains("DTMF needs 3400 samples/s or more (this capture: 1698)"));
}

TEST_F(LineScenes, RingingFrequencyAndCadence)
{
    // 500 ms/div: 6 s captures. Triggered on the ringing (digital input A) rising,
    // a capture holds a whole burst; falling, a whole pause.
    runScene(3, {11, 1, 1, 0, false});
    ASSERT_TRUE(pumpUntil([&] { return !whole(LineEvent::Ring).empty(); }, 20));
    dso_.SetTrigSlope(-1);
    ASSERT_TRUE(pumpUntil([&] { return !whole(LineEvent::RingPause).empty(); }, 20));
    for (const auto& e : whole(LineEvent::Ring)) {
        EXPECT_NEAR(e.event.Duration(), 2.0, 0.02);
        EXPECT_NEAR(e.event.ringHz, 20, 0.3);
    }
    for (const auto& e : whole(LineEvent::RingPause))
        EXPECT_NEAR(e.event.Duration(), 4.0, 0.02);
    EXPECT_EQ(model_.CadenceSummary(), QStringList({"Ringing 20.0 Hz: 2.00 s on, 4.00 s off"}));
}
