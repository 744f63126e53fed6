/*
 * Parses user-typed numbers with the current QLocale through one helper that rejects partial text
 * and non-finite results. Each public function then applies its own range check, and any failure
 * gives 0.
 */
#include "lMath.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

bool readRegional(const QString& text, double& value)
{
    bool ok = false;
    value = QLocale().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value);
}

} // namespace

float lMath_ValSingle(const QString& text)
{
    double value = 0.0;
    // e.g. '1e39' parses as a finite double but exceeds the float range, so it gives 0 rather than
    // infinity.
    if (!readRegional(text, value) || std::abs(value) > std::numeric_limits<float>::max())
        return 0.0f;
    return static_cast<float>(value);
}

bool lMath_IsNumeric(const QString& text)
{
    double value = 0.0;
    return readRegional(text, value);
}

std::int32_t lMath_ValLong(const QString& text)
{
    double value = 0.0;
    if (!readRegional(text, value))
        return 0;
    const double rounded = std::nearbyint(value); // default mode: halves to even
    if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(rounded);
}
