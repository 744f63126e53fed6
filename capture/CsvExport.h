#pragma once
// Traces as comma-separated values for other tools: comment lines ("# What:
// value") that say where the data come from and the settings they were taken
// with, one header line naming the columns and their units, then one row per
// sample or bin. Numbers are written with a point and as many digits as it
// takes to read back the very same value (not-a-number and infinities as nan,
// inf, -inf), so a spreadsheet or a script gets the numbers intact.

#include "ScopeCapture.h"
#include "SignalArray.h"
#include "SpectrumCapture.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class cls_DSO;
class cls_SpectAna;

namespace bw::capture {

using CsvNotes = QList<QPair<QString, QString>>;

// The shortest text that reads back as `v`.
QString CsvNumber(double v);

// Comment lines, the header and the rows (x, y) of `signal` whose x lies in
// [from, to] (every row when from > to). Line breaks in the notes become blanks.
QByteArray TraceCsv(const CsvNotes& notes, const QString& xHeader, const QString& yHeader,
                    const bw::SignalArray& signal, double from = 1, double to = 0);

// Where the exported data come from, for the "Source" and "Captured" lines:
// "live capture", "history capture 3 of 20", "recording session.nkrec, capture
// 12 of 340"; timeMs 0 when not known.
struct CsvSource {
    QString text = QStringLiteral("live capture");
    qint64 timeMs = 0;
};

enum class ScopeRange { View, WholeCapture };

// The oscilloscope's trace as the model holds it: the displayed view (the
// samples of the displayed signal inside the view) or the whole capture (the
// full signal). Time in seconds from the trigger instant, volts.
QByteArray ScopeCsv(const cls_DSO& dso, ScopeRange range, const bw::ScopeCaptureSettings& settings,
                    const CsvSource& source);
// The received spectrum: frequency in hertz, level in dBV (the held peaks while
// peak hold is on).
QByteArray SpectrumCsv(const cls_SpectAna& analyzer, const bw::SpectrumCaptureSettings& settings,
                       const CsvSource& source);

// Writes `text` to `path` whole or not at all (an existing file is replaced
// only when the new one is complete). False with the reason.
bool WriteCsvFile(const QString& path, const QByteArray& text, QString& error);

} // namespace bw::capture
