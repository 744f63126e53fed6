#pragma once
// Label texts of graph axes: numeric picture formats and the time formats.

#include <QString>

// `value` written with a numeric picture format: `0` a digit always shown, `#`
// a digit shown when significant, `.` the decimal place, `,` in the whole part
// groups thousands; characters before and after the placeholders are copied.
// The user's regional decimal point and grouping character are used. An empty
// format gives the general form (shortest text, 15 significant digits).
QString GraphFormatNumber(double value, const QString &format);

// Label text of an axis value: FormatMode 0 nothing, 1 `value` written with
// `formatStr`, 2 and 3 the time formats (the length of `formatStr` is the
// count of decimals of the seconds), any other mode "???". The unit suffix is
// appended in every case.
QString GraphLabelText(double value, int formatMode, const QString &formatStr,
                       const QString &unitSuffix);
