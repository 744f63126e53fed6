/*
 * Builds comma-separated text for an oscilloscope or spectrum trace and stores it on disk.
 * ScopeCsv and SpectrumCsv collect "what: value" notes from the instrument model and the capture
 * settings, with addSource adding where and when the data came from. They then hand the notes, the
 * two column headers and a SignalArray to TraceCsv, which writes the comment lines, one header
 * line and one row per sample. Finite numbers go through std::to_chars so they read back exactly.
 * WriteCsvFile is a separate last step that stores the finished bytes.
 */
#include "CsvExport.h"

#include "cls_DSO.h"
#include "cls_SpectAna.h"

#include <QDateTime>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace bw::capture {

namespace {

// Notes and headers become single lines, so a line break in a value cannot start a new line that
// lacks the "# " prefix and would be read as data.
QString oneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// Uses local time, the default of fromMSecsSinceEpoch, with millisecond precision.
QString timeText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

QString fixed(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

// These tables are indexed by trigMode and trigSource. ScopeCsv checks the range 0..2 before
// indexing and writes "?" for any other value.
const char* const kModes[3] = {"Auto", "Normal", "Single"};
const char* const kSources[3] = {"Signal In", "Digital In A", "Digital In B"};

// Only 1 and -1 pick a single edge; every other value, 0 included, is reported as both edges.
QString slopeText(int slope)
{
    return slope == 1 ? QStringLiteral("rising edges") : slope == -1 ? QStringLiteral("falling edges")
                                                                     : QStringLiteral("both edges");
}

// An unknown code is written with its number rather than dropped: for example, 5 gives "type 5".
QString windowTypeText(int type)
{
    switch (type) {
    case 0: return QStringLiteral("Rectangular");
    case 1: return QStringLiteral("Blackman");
    case 2: return QStringLiteral("Hanning");
    default: return QStringLiteral("type %1").arg(type);
    }
}

void addSource(CsvNotes& notes, const CsvSource& source)
{
    notes.append({QStringLiteral("Source"), source.text});
    // A time of zero or less means unknown, which is the CsvSource default, so the Captured line
    // is left out. The Exported line always carries the current time.
    if (source.timeMs > 0)
        notes.append({QStringLiteral("Captured"), timeText(source.timeMs)});
    notes.append({QStringLiteral("Exported"), timeText(QDateTime::currentMSecsSinceEpoch())});
}

} // namespace

QString CsvNumber(double v)
{
    // Non-finite values get fixed spellings, so a NaN with its sign bit set still prints as plain
    // "nan".
    if (std::isnan(v))
        return QStringLiteral("nan");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    char text[32];
    // Without a format argument, to_chars gives the shortest text that reads back to v: 0.1 gives
    // "0.1" and 1e-7 gives "1e-07". 32 chars hold the longest such double.
    const auto result = std::to_chars(text, text + sizeof text, v);
    return QString::fromLatin1(text, static_cast<qsizetype>(result.ptr - text));
}

QByteArray TraceCsv(const CsvNotes& notes, const QString& xHeader, const QString& yHeader,
                    const bw::SignalArray& signal, double from, double to)
{
    QString text;
    for (const auto& [what, value] : notes)
        text += QStringLiteral("# ") + oneLine(what) + QStringLiteral(": ") + oneLine(value) + u'\n';
    // Commas are removed from the header names, because a comma there would add a column. The note
    // lines need no such care because they start with "#".
    text += oneLine(xHeader).remove(u',') + u',' + oneLine(yHeader).remove(u',') + u'\n';
    QByteArray out = text.toUtf8();
    // from > to selects every row; callers pass 1 and 0, the defaults, for that.
    const bool all = from > to;
    // 80 bytes hold two shortest doubles (at most 24 chars each) plus the comma and the newline.
    char line[80];
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const double x = signal.x[i];
        // The negated test also drops a NaN x when a range is given, because NaN fails both
        // comparisons.
        if (!all && !(x >= from && x <= to))
            continue;
        char* p = line;
        // Finite values are written straight into the line buffer; only non-finite values go
        // through CsvNumber and are copied in.
        const auto number = [&p, &line](double v) {
            if (std::isfinite(v)) {
                p = std::to_chars(p, line + sizeof line, v).ptr;
            } else {
                const QByteArray t = CsvNumber(v).toLatin1();
                std::memcpy(p, t.constData(), static_cast<std::size_t>(t.size()));
                p += t.size();
            }
        };
        number(x);
        *p++ = ',';
        number(signal.y[i]);
        *p++ = '\n';
        out.append(line, p - line);
    }
    return out;
}

QByteArray ScopeCsv(const cls_DSO& dso, ScopeRange range, const bw::ScopeCaptureSettings& s, const CsvSource& source)
{
    CsvNotes notes;
    notes.append({QStringLiteral("Benchware"), QStringLiteral("NK-4630 oscilloscope trace")});
    addSource(notes, source);
    const bool view = range == ScopeRange::View;
    // The view bounds are computed for both ranges, but they feed the Range note and the row
    // filter only when range is View.
    const double from = dso.XPos(), to = dso.XPos() + dso.HorizontalSpan();
    const bw::SignalArray& signal = view ? dso.ASignal() : dso.Full_Signal();
    notes.append({QStringLiteral("Range"), view ? QStringLiteral("displayed view, %1 s to %2 s")
                                                      .arg(QString::number(from, 'g', 6), QString::number(to, 'g', 6))
                                                : QStringLiteral("whole capture")});
    notes.append({QStringLiteral("Sample rate"),
                  CsvNumber(view ? dso.SignalSRate() : dso.FullSignalSRate()) + QStringLiteral(" samples/s")});
    // The per-division scale is the total span from the table divided by the number of divisions.
    notes.append({QStringLiteral("Time base"),
                  cls_DSO::ScaleText(cls_DSO::HSpanTable(s.hSpanIndex) / dso.NumHDivisions(), false)});
    notes.append({QStringLiteral("Vertical scale"),
                  cls_DSO::ScaleText(cls_DSO::VSpanTable(s.vSpanIndex) / dso.NumVDivisions(), true)});
    notes.append({QStringLiteral("Trigger"),
                  QStringLiteral("%1, %2, %3, level %4 V, position %5")
                      .arg(QLatin1String(s.trigMode >= 0 && s.trigMode <= 2 ? kModes[s.trigMode] : "?"),
                           slopeText(s.trigSlope),
                           QLatin1String(s.trigSource >= 0 && s.trigSource <= 2 ? kSources[s.trigSource] : "?"),
                           CsvNumber(s.trigLevel), CsvNumber(s.trigPosition))});
    notes.append({QStringLiteral("Time"), QStringLiteral("seconds from the trigger instant")});
    // For the whole capture, 1 and 0 make TraceCsv keep every sample of the full signal. For the
    // view, the bounds drop the samples of the displayed signal that lie outside them.
    return TraceCsv(notes, QStringLiteral("Time (s)"), QStringLiteral("Voltage (V)"), signal,
                    view ? from : 1, view ? to : 0);
}

QByteArray SpectrumCsv(const cls_SpectAna& analyzer, const bw::SpectrumCaptureSettings& s, const CsvSource& source)
{
    CsvNotes notes;
    notes.append({QStringLiteral("Benchware"), QStringLiteral("NK-4630 spectrum analyzer trace")});
    addSource(notes, source);
    // The reported span is capped at MaximumHSpan, so an uncapped span above the cap is written as
    // the cap.
    const double span = std::min(cls_SpectAna::UncappedSpan(s.decIndex), cls_SpectAna::MaximumHSpan);
    notes.append({QStringLiteral("Center"), CsvNumber(analyzer.SignalCenter()) + QStringLiteral(" Hz")});
    notes.append({QStringLiteral("Span"), CsvNumber(span) + QStringLiteral(" Hz")});
    notes.append({QStringLiteral("Bin width"), CsvNumber(analyzer.BinWidth()) + QStringLiteral(" Hz")});
    notes.append({QStringLiteral("Window"), windowTypeText(s.windowType)});
    notes.append({QStringLiteral("Averaging"),
                  s.average ? QStringLiteral("%1 spectra").arg(s.averageN) : QStringLiteral("off")});
    notes.append({QStringLiteral("Peak hold"),
                  s.peakHold ? QStringLiteral("on (each level is the highest since the peaks were cleared)")
                             : QStringLiteral("off")});
    // For example, vref -10 with a VSpanOf of 80 over 8 divisions gives "-10.0 dBV, 10.0 dB/div".
    notes.append({QStringLiteral("Reference level"), fixed(s.vref, 1) + QStringLiteral(" dBV, ") +
                                                         fixed(cls_SpectAna::VSpanOf(s.vSpanIndex) /
                                                                   cls_SpectAna::NumVDivisions,
                                                               1) +
                                                         QStringLiteral(" dB/div")});
    // No range is passed here, so every bin of the spectrum becomes a row.
    return TraceCsv(notes, QStringLiteral("Frequency (Hz)"),
                    s.peakHold ? QStringLiteral("Peak level (dBV)") : QStringLiteral("Level (dBV)"),
                    analyzer.Spectrum());
}

bool WriteCsvFile(const QString& path, const QByteArray& text, QString& error)
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed export
    // leaves an earlier file at path untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    // A short write is caught before commit is tried; cancelWriting then discards the temporary
    // file.
    if (file.write(text) != text.size() || !file.commit()) {
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace bw::capture
