#pragma once
// Miscellaneous helpers: waiting on the millisecond tick counter, the
// leading-number rule for numbers read from files and from the unit, and the
// invariant number formatting used for everything written to files and to the unit.

#include <QString>
#include <QVariant>

#include <concepts>
#include <cstdint>

// Blocks the calling thread until more than ms milliseconds have passed on the
// tick counter (a wait of 0 returns once the counter has moved). A wrap of the
// 32-bit counter during the wait is handled.
void lMisc_Wait(std::int32_t ms);

// As lMisc_Wait, but lets the user interface process its events on every pass,
// so callers must tolerate being re-entered.
void lMisc_WaitWithEvents(std::int32_t ms);

// Milliseconds from `start` to `now` on the wrapping 32-bit tick counter.
inline std::uint32_t lMisc_TicksElapsed(std::uint32_t start, std::uint32_t now)
{
    return now - start; // unsigned arithmetic adds 2^32 when the counter wrapped
}

// ---------------------------------------------------------------------------
// Leading-number rule: the longest leading number of the text, point as decimal
// separator. Leading blanks are skipped and blanks (space, tab, line feed)
// between the characters of the number are ignored; an optional sign, digits, an
// optional point and digits, an optional exponent (E or D, optional sign,
// digits). A comma ends the number. 0 when no number begins the text, and 0 for
// a number beyond the range of a double.
double lMisc_Val(const QString& text);
// The leading number rounded to the nearest whole number, halves to the even
// neighbour; 0 when the result does not fit in 32 bits.
std::int32_t lMisc_ValInt(const QString& text);
// A stored flag: true when the leading number is not 0.
bool lMisc_ValBool(const QString& text);
// A number as a single-precision value: a finite number beyond the single range
// gives the largest single of its sign (never an undefined conversion);
// infinities and NaN stay what they are.
float lMisc_ToSingle(double value);

// ---------------------------------------------------------------------------
// Formats a value with a numeric picture format and a point as decimal
// separator, whatever the user's regional settings.
//
// Picture: `0` a digit that is always shown, `#` a digit shown only when
// significant, `.` the decimal place, `,` in the whole part turns on thousands
// grouping, E+ / E- / e+ / e- followed by digit placeholders an exponent; any
// other character is copied. An empty format gives the general form: whole
// numbers without a decimal part, other values with the shortest text at the
// value's precision (7 significant digits for float, 15 for double), switching
// to the exponent form (1E+20, 1.5E-07) for very large or small values.
// Rounding is half away from zero on the decimal digits.
//
// The number is laid out with the regional settings' separators and then the
// first comma at the second position or later becomes a point, so formats
// without grouping always come out with a point.
QString lMisc_FormatInvariant(double value, const QString& format = {});
QString lMisc_FormatInvariant(float value, const QString& format = {});
QString lMisc_FormatInvariant(std::int64_t value, const QString& format = {});
template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, std::int64_t>)
QString lMisc_FormatInvariant(T value, const QString& format = {})
{
    return lMisc_FormatInvariant(static_cast<std::int64_t>(value), format);
}
// A text that reads as a number in the regional settings is formatted as that
// number; any other text comes back unchanged.
QString lMisc_FormatInvariant(const QString& value, const QString& format = {});

// Protocol text of a number for the unit: whole values without decimals,
// others with at least one and at most 25 decimals, point as separator, no
// grouping. Anything that is not an integer or a real (a text, a flag, an empty
// or invalid value, NaN or infinity) gives "0".
QString lMisc_NumberToText(const QVariant& value);
