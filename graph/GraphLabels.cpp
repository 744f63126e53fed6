/*
 * Builds axis label texts: plain numbers through a format pattern, or times split into hours,
 * minutes and seconds. The unit suffix is appended in every case.
 */
#include "GraphLabels.h"

#include "lMisc.h"

#include <cmath>

namespace {

// Splits seconds into parts, for example 3725.5 gives h 1, m 2, s 5.5. Mode 3 always writes
// three-digit hours. Otherwise leading zero hours and minutes are dropped, and the seconds pattern
// carries `decimals` zeros after its point.
QString timeText(double v, int mode, int decimals)
{
    const double h = std::floor(v / 3600.0);
    const double m = std::floor((v - 3600.0 * h) / 60.0);
    const float s = static_cast<float>(v - 3600.0 * h - 60.0 * m);
    const QString fraction = decimals > 0 ? QStringLiteral(".") + QString(decimals, u'0') : QString();
    const QString seconds = QStringLiteral("00") + fraction;
    if (mode == 3)
        return lMisc_FormatInvariant(h, QStringLiteral("000")) + u':' + lMisc_FormatInvariant(m, QStringLiteral("00"))
               + u':' + lMisc_FormatInvariant(s, seconds);
    if (h != 0)
        return lMisc_FormatInvariant(h, QStringLiteral("0")) + u':' + lMisc_FormatInvariant(m, QStringLiteral("00"))
               + u':' + lMisc_FormatInvariant(s, seconds);
    if (m != 0)
        return lMisc_FormatInvariant(m, QStringLiteral("0")) + u':' + lMisc_FormatInvariant(s, seconds);
    return lMisc_FormatInvariant(s, QStringLiteral("0") + fraction);
}

} // namespace

QString GraphLabelText(double value, int formatMode, const QString &formatStr, const QString &unitSuffix)
{
    QString text;
    switch (formatMode) {
    case 0: break;
    case 1: text = lMisc_FormatInvariant(value, formatStr); break;
    case 2:
    // In time modes the format string is not applied; only its length counts, as the number of
    // second decimals.
    case 3: text = timeText(value, formatMode, static_cast<int>(formatStr.size())); break;
    // An unknown mode still gets the suffix appended.
    default: text = QStringLiteral("???"); break;
    }
    return text + unitSuffix;
}
