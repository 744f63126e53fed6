// CSV exports read back by Python's csv module with every number intact: the
// scope's displayed view and whole capture, the spectrum with and without peak
// hold; the comment lines carry the source and the settings.

#include "CaptureFixture.h"
#include "CsvExport.h"

#include <QFile>
#include <QProcess>

#include <cstdlib>

using capturetest::CaptureFixture;
using namespace bw::capture;

namespace {

// The probe's first output line, and each later "x y" line as a pair of doubles.
struct ReadBack {
    QString header;
    bw::SignalArray rows;
};

// The file as Python's csv module reads it.
ReadBack readWithPython(const QString& path)
{
    QProcess python;
    // Runs python3 on the probe script named by BW_CSV_PROBE, with the CSV path as its argument.
    // If it runs past 30 seconds or exits non-zero, one failure is reported and an empty ReadBack
    // is returned, so the caller's checks fail instead of reading garbage.
    python.start(QStringLiteral("python3"), {QStringLiteral(BW_CSV_PROBE), path});
    ReadBack out;
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3: " << python.readAllStandardError().toStdString();
        return out;
    }
    const QList<QByteArray> lines = python.readAllStandardOutput().split('\n');
    out.header = QString::fromUtf8(lines.value(0));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Keeps only lines with exactly two space-separated fields, which drops the empty piece
        // after the final newline. strtod then turns the printed digits back into doubles for the
        // bit-for-bit comparisons.
        const QList<QByteArray> f = lines[i].split(' ');
        if (f.size() == 2)
            out.rows.push_back(std::strtod(f[0].constData(), nullptr), std::strtod(f[1].constData(), nullptr));
    }
    return out;
}

QStringList comments(const QByteArray& csv)
{
    // Every line starting with '#', in file order.
    QStringList out;
    for (const QByteArray& line : csv.split('\n'))
        if (line.startsWith('#'))
            out << QString::fromUtf8(line);
    return out;
}

} // namespace

using Csv = CaptureFixture;

TEST_F(Csv, ScopeViewAndWholeCaptureReadBackWithTheirNumbersIntact)
{
    // A sine of amplitude 1.7 plus a ramp of 1e-7 per sample, so neighbouring values differ in
    // their low digits and any rounding in the export would show.
    std::vector<double> volts(600);
    for (std::size_t i = 0; i < volts.size(); ++i)
        volts[i] = std::sin(0.01 * static_cast<double>(i)) * 1.7 + 1e-7 * static_cast<double>(i);
    dso_.SetHSpanIndex(0); // 1 ms across the display
    dso_.UpdateScopeSamples(volts, 1, true, 100, 1); // interpolated to 312500 samples/s
    // The view starts at -0.0002 s and spans the 1 ms display, giving -0.0002 to 0.0008 s, as the
    // range note checked below says.
    dso_.SetXPos(-0.0002);
    const bw::SignalArray& shown = dso_.ASignal();

    // The view export has no source. The whole-capture export carries a source text and a
    // timestamp, and its source text must appear in a comment.
    const QByteArray view = ScopeCsv(dso_, ScopeRange::View, dso_.CaptureSettings(), {});
    const QByteArray whole = ScopeCsv(dso_, ScopeRange::WholeCapture, dso_.CaptureSettings(),
                                      {QStringLiteral("history capture 3 of 5"), 1'700'000'000'000});
    QString error;
    ASSERT_TRUE(WriteCsvFile(path("view.csv"), view, error)) << error.toStdString();
    ASSERT_TRUE(WriteCsvFile(path("whole.csv"), whole, error));

    const ReadBack v = readWithPython(path("view.csv"));
    EXPECT_EQ(v.header, "Time (s)\tVoltage (V)");
    bw::SignalArray expected;
    // The expected rows are the shown signal's points inside the view, with both ends included.
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown.x[i] >= -0.0002 && shown.x[i] <= -0.0002 + 0.001)
            expected.push_back(shown.x[i], shown.y[i]);
    // Guards against a near-empty window making the equality check trivial.
    ASSERT_GT(expected.size(), 300u);
    EXPECT_EQ(v.rows, expected); // bit for bit

    const ReadBack w = readWithPython(path("whole.csv"));
    EXPECT_EQ(w.rows, dso_.Full_Signal());

    const QStringList notes = comments(whole);
    EXPECT_TRUE(notes.contains("# Source: history capture 3 of 5"));
    EXPECT_TRUE(notes.contains("# Range: whole capture"));
    EXPECT_TRUE(notes.contains("# Sample rate: 312500 samples/s"));
    EXPECT_TRUE(notes.contains("# Time base: 100.0 usec/div"));
    EXPECT_TRUE(notes.contains("# Trigger: Normal, rising edges, Signal In, level 0 V, position 0.2"));
    EXPECT_TRUE(comments(view).contains("# Range: displayed view, -0.0002 s to 0.0008 s"));
}

TEST_F(Csv, SpectrumLevelsAndPeakHoldReadBackIntact)
{
    // 512 bins from seed 3, which is odd, so the fixture sets the extra mantissa bit in each word.
    feedSpectrum(3, 512);
    bw::SpectrumCaptureSettings settings = analyzer_.CaptureSettings();
    // The same file is written and read again for each setting. Only the header and the peak-hold
    // note change; the rows equal Spectrum() both times.
    for (bool peakHold : {false, true}) {
        SCOPED_TRACE(peakHold ? "peak hold" : "no peak hold");
        settings.peakHold = peakHold;
        const QByteArray csv = SpectrumCsv(analyzer_, settings, {});
        QString error;
        ASSERT_TRUE(WriteCsvFile(path("spectrum.csv"), csv, error));
        const ReadBack r = readWithPython(path("spectrum.csv"));
        EXPECT_EQ(r.header, peakHold ? "Frequency (Hz)\tPeak level (dBV)" : "Frequency (Hz)\tLevel (dBV)");
        EXPECT_EQ(r.rows, analyzer_.Spectrum());
        EXPECT_TRUE(comments(csv).contains(peakHold
                                               ? "# Peak hold: on (each level is the highest since the peaks were cleared)"
                                               : "# Peak hold: off"));
    }
}

TEST(CsvText, NotesStayCommentsAndOddNumbersStayReadable)
{
    bw::SignalArray s;
    s.push_back(0.1, std::nan(""));
    s.push_back(-1e-300, HUGE_VAL);
    s.push_back(5e-324, -HUGE_VAL);
    // The note value holds LF, CR LF and a leading '#'. Each line break becomes spaces (LF to one,
    // CR LF to two), so the whole value stays on its single comment line. The comma is dropped
    // from the column name "x, s". NaN and the two infinities are written as nan, inf and -inf,
    // and tiny values such as the smallest subnormal 5e-324 are written in their short exponent
    // form.
    const QByteArray csv = TraceCsv({{"Source", "a file\nnamed,\r\n# oddly"}}, "x, s", "y", s);
    EXPECT_EQ(csv, "# Source: a file named,  # oddly\nx s,y\n0.1,nan\n-1e-300,inf\n5e-324,-inf\n");
}
