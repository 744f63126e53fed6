#pragma once
// Label texts of graph axes: numbers and times.

#include <QString>

// Label text of an axis value: FormatMode 0 nothing, 1 `value` written with
// `formatStr`, 2 and 3 the time formats (the length of `formatStr` is the
// count of decimals of the seconds), any other mode "???". The unit suffix is
// appended in every case. Numbers are written as everywhere in the program:
// lMisc_FormatInvariant, a point as decimal separator.
QString GraphLabelText(double value, int formatMode, const QString &formatStr,
                       const QString &unitSuffix);
