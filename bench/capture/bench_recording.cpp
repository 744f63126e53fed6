// Recording for an hour at the fastest record rate, simulated: the records of an
// hour are fed through both instrument models (as the communication object
// hands them over) as fast as this machine takes them, with the capture history
// keeping its ring and recording every capture to a file. The clock the history
// stamps them with runs at the record rate, so the file is the hour's file.
//
// The fastest record rate: the communication object asks each instrument for
// its data once a system update tick (150 ms); each tick brings an oscilloscope
// record of the long length (8192 samples) and a spectrum (1024 bins). That is
// 48000 records and about 470 MB an hour.
//
// Prints
//  - resident memory after the first simulated minute and at the end, and the
//    growth (bar: under 2 %);
//  - records written a second against records arriving a second (bar: >= 1),
//    wall-clock time of the whole path (the models, the ring, the file);
//  - the recorder's time to append a record against writing the same bytes with
//    a plain QFile write and flush, for information.
// The file is written next to the system's temporary files and removed.
//
//   bench_recording [--minutes N]   (60 unless told)

#include "BenchRun.h"
#include "RecordingFile.h"
#include "cls_CaptureHistory.h"
#include "cls_DSO.h"
#include "cls_SpectAna.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kTickMs = 150;
constexpr int kScopeSamples = 8192;
constexpr int kSpectrumBins = 1024;

void row(const char* what, double value, const char* bar, bool met)
{
    const char* verdict = bar[0] == '-' ? "" : met ? "met" : "MISSED";
    std::printf("%-52s %10.3f %10s  %s\n", what, value, bar, verdict);
    bwbench::appendRatioRow("bench_recording", what, value, bar, verdict);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int minutes = bwbench::minutesOption(argc, argv, 60, 2);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    cls_DSO dso;
    cls_SpectAna analyzer;
    bw::capture::cls_CaptureHistory history(dso, analyzer);
    qint64 now = 1'700'000'000'000;
    history.SetClock([&now] { return now; });
    QString error;
    if (!history.StartRecording(dir.filePath(QStringLiteral("hour.nkrec")), error)) {
        std::fprintf(stderr, "cannot record: %s\n", qPrintable(error));
        return 1;
    }

    // A few different records, as a line changes from tick to tick.
    std::vector<std::vector<double>> volts(8, std::vector<double>(kScopeSamples));
    std::vector<std::vector<std::int32_t>> words(8, std::vector<std::int32_t>(kSpectrumBins));
    for (std::size_t k = 0; k < volts.size(); ++k) {
        for (int i = 0; i < kScopeSamples; ++i)
            volts[k][static_cast<std::size_t>(i)] = ((i * 37 + static_cast<int>(k) * 911) % 4000 - 2000) * 1e-4;
        for (int i = 0; i < kSpectrumBins; ++i)
            words[k][static_cast<std::size_t>(i)] = static_cast<std::int32_t>(
                (static_cast<std::uint32_t>(-((i + static_cast<int>(k)) % 20)) << 24) | ((i * 1031u) & 0x7FFFFFu));
    }

    const int ticks = minutes * 60'000 / kTickMs;
    const int ticksPerMinute = 60'000 / kTickMs;
    long afterMinuteKb = 0, peakKb = 0;
    QElapsedTimer wall;
    wall.start();
    for (int t = 0; t < ticks; ++t) {
        now += kTickMs;
        const std::size_t k = static_cast<std::size_t>(t) % volts.size();
        dso.UpdateScopeSamples(volts[k], 12, true, kScopeSamples / 10, static_cast<std::uint8_t>(t));
        analyzer.NewWaveform(words[k], 4, 17000, 1, static_cast<std::uint8_t>(t));
        if (!history.IsRecording()) {
            std::fprintf(stderr, "the recording stopped after %d ticks\n", t);
            return 1;
        }
        if (t + 1 == ticksPerMinute)
            afterMinuteKb = bwbench::residentKb();
        if (t % 200 == 0)
            peakKb = std::max(peakKb, bwbench::residentKb());
    }
    const double seconds = static_cast<double>(wall.nsecsElapsed()) * 1e-9;
    const long endKb = bwbench::residentKb();
    peakKb = std::max(peakKb, endKb);
    const int records = history.RecordedCaptures();
    const qint64 bytes = history.RecordedBytes();
    history.StopRecording();

    // The recorder's append against a plain write and flush of the same bytes.
    const bw::capture::ScopeRecord sample = history.ScopeRing().back();
    const QByteArray body = bw::capture::ScopeRecordBody(sample);
    constexpr int kAppends = 2000;
    bw::capture::RecordingWriter writer;
    writer.Open(dir.filePath(QStringLiteral("writer.nkrec")), now, error);
    QElapsedTimer t1;
    t1.start();
    for (int i = 0; i < kAppends; ++i)
        writer.Append(sample, error);
    const double writerSeconds = static_cast<double>(t1.nsecsElapsed()) * 1e-9;
    writer.Close();
    QFile plain(dir.filePath(QStringLiteral("plain.bin")));
    plain.open(QIODevice::WriteOnly);
    const QByteArray framed = QByteArray(4, '\0') + body + QByteArray(4, '\0');
    QElapsedTimer t2;
    t2.start();
    for (int i = 0; i < kAppends; ++i) {
        plain.write(framed);
        plain.flush();
    }
    const double plainSeconds = static_cast<double>(t2.nsecsElapsed()) * 1e-9;
    plain.close();

    const double arriving = 2.0 * 1000 / kTickMs; // records a second
    const double written = records / seconds;
    const double growth = 100.0 * static_cast<double>(endKb - afterMinuteKb) / static_cast<double>(afterMinuteKb);
    std::printf("recorded %d records (%d simulated minutes, %.1f MB) in %.1f s of wall time: %.0f records/s\n", records,
                minutes, static_cast<double>(bytes) / (1024 * 1024), seconds, written);
    std::printf("resident memory after the first minute %.1f MB, at the end %.1f MB (peak %.1f MB)\n",
                afterMinuteKb / 1024.0, endKb / 1024.0, peakKb / 1024.0);
    std::printf("append of a scope record: recorder %.1f us, plain write and flush %.1f us\n",
                1e6 * writerSeconds / kAppends, 1e6 * plainSeconds / kAppends);
    std::printf("\n%-52s %10s %10s  %s\n", "ratio", "measured", "bar", "");
    row("memory growth after the first minute, %", growth, "< 2.00", growth < 2);
    row("records written / records arriving a second", written / arriving, ">= 1.00", written >= arriving);
    row("recorder append / plain write and flush", writerSeconds / plainSeconds, "-", true);
    return 0;
}
