// The shipped demonstration files: each one loads as a configuration file and
// holds a scope capture and a spectrum of its scene.
#include "AppFixture.h"
#include "InstrumentSuite.h"
#include "cls_DSO.h"
#include "cls_SpectAna.h"

#include <algorithm>

namespace {

// The frequency of the highest level of a spectrum.
double peakFrequency(const bw::SignalArray& spectrum)
{
    const auto top = std::max_element(spectrum.y.begin(), spectrum.y.end());
    return spectrum.x[static_cast<std::size_t>(top - spectrum.y.begin())];
}

TEST(DemonstrationFiles, EachShippedFileHoldsItsScopeCaptureAndSpectrum)
{
    struct Expected {
        const char* name;
        double minPeakToPeak, maxPeakToPeak; // volts
        double lowHz, highHz;                // the spectrum's highest level lies in this band
    } expected[] = {
        {"Dial Tone", 0.5, 2.0, 340, 450},       // 350 + 440 Hz
        {"Ringing", 8.0, 12.0, 15, 25},          // 20 Hz
        {"Busy Tone", 0.5, 2.0, 470, 630},       // 480 + 620 Hz
        {"DTMF Digits", 0.4, 2.0, 690, 1640},    // a row and a column tone
        {"Caller ID", 0.3, 1.0, 1100, 2400},     // 1200/2200 Hz FSK
        {"1 kHz Test Tone", 1.8, 2.2, 980, 1020},
        {"Mains Hum", 0.02, 0.2, 58, 62},        // 60 Hz
        {"Overloaded Ring", 10.0, 40.0, 15, 25}, // clipped 20 Hz
    };
    const QDir folder(QStringLiteral(BW_SOURCE_DIR "/data/DemoData"));
    const QStringList files = folder.entryList({QStringLiteral("*.dmd")}, QDir::Files, QDir::Name);
    EXPECT_EQ(files.size(), static_cast<qsizetype>(std::size(expected))) << files.join(u',').toStdString();

    bw::ui::ScriptedUi ui;
    bw::ui::ScopedService scope(ui);
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        const QString path = folder.filePath(QLatin1String(e.name) + QStringLiteral(".dmd"));
        ASSERT_TRUE(QFile::exists(path));
        bw::app::InstrumentSuite suite;
        QString error;
        ASSERT_TRUE(suite.LoadFromConfigurationFile(path, error, false)) << error.toStdString();

        const bw::SignalArray capture = suite.DSO().Full_Signal();
        ASSERT_GT(capture.size(), 1000u);
        EXPECT_GT(suite.DSO().ASignal().size(), 1000u) << "the displayed part of the capture";
        const auto [low, high] = std::minmax_element(capture.y.begin(), capture.y.end());
        EXPECT_GE(*high - *low, e.minPeakToPeak);
        EXPECT_LE(*high - *low, e.maxPeakToPeak);

        const bw::SignalArray spectrum = suite.Analyzer().SpectSignal();
        ASSERT_GT(spectrum.size(), 100u);
        const double peak = peakFrequency(spectrum);
        EXPECT_GE(peak, e.lowHz);
        EXPECT_LE(peak, e.highHz);
    }
    EXPECT_TRUE(ui.messages().empty());
}

} // namespace
