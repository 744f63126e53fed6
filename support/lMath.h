#pragma once
// Numbers typed by the user, read in the user's regional format (decimal
// separator and digit grouping of the current QLocale). Never fails: a text that
// is not entirely a number (blanks around it are allowed), an empty text or a
// value beyond the target's range gives 0.

#include <QString>

#include <cstdint>

float lMath_ValSingle(const QString& text);

// True when the text is entirely a number in the regional format (blanks around it allowed).
bool lMath_IsNumeric(const QString& text);

// The nearest whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
std::int32_t lMath_ValLong(const QString& text);
