// The line decoding panel's model on the scope model: captures decoded while the
// panel is open, with their time stamps; a kept capture shown again not listed
// twice; configuration data and a recording decoded with their source; cadences
// measured across captures; a bad message marked; the list as text.

#include "LineSynth.h"
#include "RecordingFile.h"
#include "ScriptedUi.h"
#include "cls_CaptureHistory.h"
#include "cls_DSO.h"
#include "cls_LineDecode.h"
#include "cls_SpectAna.h"
#include "fil_CfgFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace bw::decode;
using linesynth::Signal;

namespace {

class LineDecodeModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        model_.SetClock([this] { return now_ += 1000; });
        model_.SetActive(true);
    }

    // Hands a capture to the scope as the communication object does; returns it
    // as the scope keeps it.
    bw::ScopeCapture feed(const Signal& s, int decimation)
    {
        struct Last : bw::ScopeCaptureListener {
            bw::ScopeCapture capture;
            void ScopeCaptured(const bw::ScopeCapture& c, bw::CaptureOrigin) override { capture = c; }
        } last;
        dso_.AddCaptureListener(&last);
        dso_.UpdateScopeSamples(s.v, decimation, true, 100, 1);
        dso_.RemoveCaptureListener(&last);
        return last.capture;
    }

    QStringList titles() const
    {
        QStringList out;
        for (int i = 0; i < model_.Count(); ++i)
            out << model_.Entry(i).title;
        return out;
    }

    bw::ui::ScriptedUi ui_;
    bw::ui::ScopedService scoped_{ui_};
    cls_DSO dso_;
    cls_SpectAna analyzer_;
    cls_LineDecode model_{dso_};
    qint64 now_ = 1'700'000'000'000;
};

Signal dtmfCapture(char key, double start)
{
    Signal s(0.3, 78125.0 / 8);
    const auto at = std::string("123A456B789C*0#D").find(key);
    const double rows[4] = {697, 770, 852, 941}, columns[4] = {1209, 1336, 1477, 1633};
    s.tone(start, 0.1, rows[at / 4], 0.2);
    s.tone(start, 0.1, columns[at % 4], 0.25);
    s.noise(0.002);
    return s;
}

} // namespace

TEST_F(LineDecodeModel, DecodesLiveCapturesWhileOpenWithTimeStamps)
{
    model_.SetActive(false);
    feed(dtmfCapture('7', 0.1), 8);
    EXPECT_EQ(model_.Count(), 0);

    model_.SetActive(true);
    const bw::ScopeCapture shown = feed(dtmfCapture('9', 0.12), 8);
    ASSERT_EQ(model_.Count(), 1);
    const DecodedEntry& e = model_.Entry(0);
    EXPECT_EQ(e.title, "DTMF 9: 100 ms");
    EXPECT_EQ(e.source, "live");
    EXPECT_EQ(e.captureTimeMs, 1'700'000'001'000);
    EXPECT_NEAR(e.offset, 0.12, 0.002);
    EXPECT_NEAR(e.time, shown.TimeOf(0) + 0.12, 0.002); // on the scope's time axis
    EXPECT_TRUE(model_.CaptureStatus().endsWith("(live): 0.30 s at 9766 samples/s, 1 events"));

    // Shown again from the history it is not listed twice; another kept capture is.
    dso_.ShowCapture(shown);
    EXPECT_EQ(model_.Count(), 1);
    model_.SetShownTime([] { return qint64{1'700'000'123'000}; });
    bw::ScopeCapture other = shown;
    other.counts.assign(other.counts.size(), 0);
    const Signal five = dtmfCapture('5', 0.05);
    for (std::size_t i = 0; i < other.counts.size(); ++i)
        other.counts[i] = bw::ScopeCapture::CountOf(five.v[i]);
    dso_.ShowCapture(other);
    ASSERT_EQ(model_.Count(), 2);
    EXPECT_EQ(model_.Entry(1).title, "DTMF 5: 100 ms");
    EXPECT_EQ(model_.Entry(1).source, "history");
    EXPECT_EQ(model_.Entry(1).captureTimeMs, 1'700'000'123'000);
}

TEST_F(LineDecodeModel, MeasuresCadencesAcrossCapturesAndSaysWhatSpansThem)
{
    Signal first(6.0, 78125), second(6.0, 78125);
    first.tone(0.5, 2.0, 20, 5.0); // a whole burst, the pause cut by the end
    second.tone(0.0, 1.5, 20, 5.0); // the burst's end, a whole pause, the next burst cut
    second.tone(5.5, 0.5, 20, 5.0);
    feed(first.decimated(229), 229);
    EXPECT_EQ(model_.CadenceSummary(), QStringList({"Ringing 20.0 Hz: 2.00 s on, off not yet measured whole"}));
    feed(second.decimated(229), 229);
    EXPECT_EQ(model_.CadenceSummary(), QStringList({"Ringing 20.0 Hz: 2.00 s on, 4.00 s off"}));
    const QStringList t = titles();
    ASSERT_EQ(t.size(), 6) << t.join('\n').toStdString();
    EXPECT_TRUE(t[0].endsWith("(spans captures: began before this one)")); // the pause before the first burst
    EXPECT_TRUE(t[1].startsWith("Ringing: 20.0 Hz, 3.5") && t[1].endsWith(" V rms, 2.00 s on")) << t[1].toStdString();
    EXPECT_TRUE(t[2].startsWith("Ring pause: ≥ 3.") && t[2].endsWith("(spans captures: goes on after this one)"));
    EXPECT_TRUE(t[3].endsWith("s on (spans captures: began before this one)"));
    EXPECT_EQ(t[4], "Ring pause: 4.00 s");
    EXPECT_TRUE(t[5].endsWith("(spans captures: goes on after this one)"));
}

TEST_F(LineDecodeModel, ABadMessageIsMarkedAndNeverShownAsValid)
{
    std::vector<std::uint8_t> message = linesynth::sampleMdmf();
    message[20] = '0'; // a digit of the number changed: "5551230567"
    Signal s(1.0, 78125);
    s.fsk(0.1, linesynth::callerIdBits(message), 1200, 2200, 0.25);
    s.noise(0.002);
    feed(s, 1);
    ASSERT_EQ(model_.Count(), 1);
    const DecodedEntry& e = model_.Entry(0);
    EXPECT_TRUE(e.bad);
    EXPECT_EQ(e.title, "Caller ID (Bell 202), MDMF call setup: CHECKSUM ERROR, not a valid message");
    EXPECT_TRUE(e.details.contains("Number: 5551230567"));

    const QString text = model_.Text();
    EXPECT_TRUE(text.contains("+0.100 s  Caller ID (Bell 202), MDMF call setup: CHECKSUM ERROR, not a valid message  "
                              "[live]\n"));
    EXPECT_TRUE(text.contains("Number: 5551230567\n"));
    EXPECT_TRUE(text.contains("Bytes: 80 21 01 08 31 32"));
}

TEST_F(LineDecodeModel, DecodesConfigurationDataAndRecordings)
{
    QTemporaryDir dir;
    // a configuration file whose scope data hold a digit
    cls_DSO other;
    other.UpdateScopeSamples(dtmfCapture('#', 0.1).v, 8, true, 10, 1);
    fil_CfgFile file;
    other.SaveSignalData(&file, "DSO_DATA");
    dso_.LoadSignalData(&file, "DSO_DATA");
    ASSERT_EQ(model_.Count(), 1);
    EXPECT_EQ(model_.Entry(0).event.digit, '#');
    EXPECT_NEAR(model_.Entry(0).event.Duration(), 0.1, 0.003);
    EXPECT_EQ(model_.Entry(0).source, "configuration");

    // a recording of two captures
    bw::capture::RecordingWriter writer;
    QString error;
    ASSERT_TRUE(writer.Open(dir.filePath("calls.nkrec"), 1, error));
    bw::capture::ScopeRecord record;
    for (char key : {'4', 'B'}) {
        const Signal s = dtmfCapture(key, 0.1);
        record.capture.decimation = 8;
        record.capture.counts.clear();
        for (double v : s.v)
            record.capture.counts.push_back(bw::ScopeCapture::CountOf(v));
        record.timeMs += 5000;
        ASSERT_TRUE(writer.Append(record, error));
    }
    writer.Close();
    QString message;
    ASSERT_TRUE(model_.DecodeRecording(dir.filePath("calls.nkrec"), message));
    EXPECT_TRUE(message.isEmpty());
    ASSERT_EQ(model_.Count(), 3);
    EXPECT_EQ(model_.Entry(2).title, "DTMF B: 100 ms");
    EXPECT_EQ(model_.Entry(2).source, "recording calls.nkrec");
    EXPECT_EQ(model_.Entry(2).captureTimeMs, 10000);

    EXPECT_FALSE(model_.DecodeRecording(dir.filePath("none.nkrec"), message));
    model_.Clear();
    EXPECT_EQ(model_.Count(), 0);
}

// Wired as the program wires them: a kept capture shown from the history (the
// panel opened after it arrived) carries the time it arrived, not the time of
// the capture shown before it.
TEST_F(LineDecodeModel, AKeptCaptureShownFromTheHistoryCarriesTheTimeItArrived)
{
    bw::capture::cls_CaptureHistory history(dso_, analyzer_);
    qint64 arrived = 1'700'000'500'000;
    history.SetClock([&arrived] { return arrived += 250; });
    model_.SetShownTime([&history] { return history.ShownSource(bw::capture::Instrument::Scope).timeMs; });
    model_.SetActive(false); // the panel is closed while they arrive
    feed(dtmfCapture('1', 0.1), 8);
    feed(dtmfCapture('2', 0.1), 8);

    model_.SetActive(true);
    history.StepOlder(bw::capture::Instrument::Scope); // the newest
    history.StepOlder(bw::capture::Instrument::Scope);
    EXPECT_EQ(titles(), QStringList({"DTMF 2: 100 ms", "DTMF 1: 100 ms"}));
    ASSERT_EQ(model_.Count(), 2);
    EXPECT_EQ(model_.Entry(0).captureTimeMs, 1'700'000'500'500);
    EXPECT_EQ(model_.Entry(1).captureTimeMs, 1'700'000'500'250);
    EXPECT_EQ(model_.Entry(1).source, "history");
}
