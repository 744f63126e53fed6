/*
 * Provides tick-counter waits, a lenient leading-number parser and locale-independent number
 * formatting. Waits poll the UI service's wrapping millisecond counter, optionally pumping events
 * between polls. Parsing gathers the leading number into plain ASCII text and converts it with
 * std::from_chars, so regional settings never affect it. Formatting turns each value into a
 * Decimal (a digit string plus the power of ten of its first digit). It rounds on those digits,
 * lays them out in the general form or into a picture format, and finally turns the first comma
 * after the first character into a point.
 */
#include "lMisc.h"

#include "UiService.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

void waitTicks(std::int32_t ms, bool withEvents)
{
    auto& ui = bw::ui::service();
    const std::uint32_t start = ui.tickCount();
    // Widening to 64 bits makes the comparison with the unsigned elapsed count exact, and a
    // negative ms returns after the first pass.
    const std::int64_t limit = ms;
    for (;;) {
        if (withEvents)
            ui.processEvents();
        const std::uint32_t now = ui.tickCount();
        // Strictly greater, so a wait of 0 returns only once the counter has moved by at least one
        // tick.
        if (static_cast<std::int64_t>(lMisc_TicksElapsed(start, now)) > limit)
            return;
        ui.idle();
    }
}

} // namespace

void lMisc_Wait(std::int32_t ms)
{
    waitTicks(ms, false);
}

void lMisc_WaitWithEvents(std::int32_t ms)
{
    waitTicks(ms, true);
}

// ---------------------------------------------------------------------------
// Leading-number rule


namespace {

bool isNumberBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Collects the leading number of `text` as plain ASCII ("-12.5E3"), blanks removed.
std::string leadingNumber(const QString& text)
{
    std::string out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && isNumberBlank(text[i]))
            ++i;
    };
    auto takeDigits = [&] {
        bool any = false;
        // Blanks are skipped before each digit and after the last, so '1 2 3' gives '123' and i
        // ends past trailing blanks.
        for (skipBlanks(); i < n && isDigit(text[i]); skipBlanks()) {
            out += static_cast<char>(text[i].unicode());
            ++i;
            any = true;
        }
        return any;
    };
    skipBlanks();
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        if (text[i] == u'-')
            out += '-';
        ++i;
    }
    bool mantissa = takeDigits();
    if (i < n && text[i] == u'.') {
        ++i;
        out += '.';
        // Digits on either side of the point make a number, so '.5' and '5.' count but a lone '.'
        // gives nothing.
        mantissa = takeDigits() || mantissa;
    }
    if (!mantissa)
        return {};
    // D is accepted as an exponent mark and written as 'e' for from_chars.
    if (i < n && (text[i] == u'E' || text[i] == u'e' || text[i] == u'D' || text[i] == u'd')) {
        const std::string mantissaText = out;
        const qsizetype mark = i;
        ++i;
        skipBlanks();
        out += 'e';
        if (i < n && (text[i] == u'-' || text[i] == u'+')) {
            out += static_cast<char>(text[i].unicode());
            ++i;
        }
        // An exponent mark without digits is not part of the number, e.g. '12E' and '3.5e+x' keep
        // '12' and '3.5'.
        if (!takeDigits()) {
            out = mantissaText;
            i = mark;
        }
    }
    return out;
}

} // namespace

double lMisc_Val(const QString& text)
{
    const std::string number = leadingNumber(text);
    if (number.empty())
        return 0.0;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Text too large or too small for a double, such as '1e999', makes from_chars report out of
    // range, which gives 0.
    if (ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return value;
}

std::int32_t lMisc_ValInt(const QString& text)
{
    // e.g. '2.7' gives 3; '3e9' is beyond 32 bits and gives 0.
    const double rounded = std::nearbyint(lMisc_Val(text)); // default mode: halves to even
    if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(rounded);
}

bool lMisc_ValBool(const QString& text)
{
    return lMisc_Val(text) != 0.0;
}

float lMisc_ToSingle(double value)
{
    constexpr double largest = std::numeric_limits<float>::max();
    // e.g. -1e300 becomes the most negative float, about -3.4028235e38.
    if (std::isfinite(value))
        value = std::clamp(value, -largest, largest);
    return static_cast<float>(value);
}

// ---------------------------------------------------------------------------
// Invariant formatting

namespace {

// A decimal number: value = 0.d1 d2 d3 ... x 10^(exp + 1), i.e. the first digit
// stands for 10^exp. Zero has digits "0" and exp 0.
struct Decimal {
    bool negative = false;
    std::string digits = "0";
    int exp = 0;

    bool isZero() const { return digits == "0"; }
    // The digit that stands for 10^power.
    char digitAt(int power) const
    {
        // The index counts from the first digit: digits '125' with exp 1 is 12.5, so power 0 gives
        // index 1, '2'. Powers outside the stored digits read as '0'.
        const int index = exp - power;
        return index >= 0 && index < static_cast<int>(digits.size()) ? digits[index] : '0';
    }
    void trim()
    {
        // Trailing zeros carry no value because exp fixes the scale, e.g. '1200' with exp 3
        // becomes '12' with exp 3, still 1200.
        while (digits.size() > 1 && digits.back() == '0')
            digits.pop_back();
        if (digits == "0")
            exp = 0;
    }
};

Decimal fromReal(double value, int significant)
{
    Decimal d;
    if (value == 0.0 || !std::isfinite(value))
        return d;
    // The digits printf's "%.*e" gives (the value exactly, rounded to nearest),
    // without its multiple-precision arithmetic.
    char buffer[64];
    // The last byte is held back for the terminator.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::scientific,
                                       significant - 1);
    *written.ptr = '\0';
    const char* p = buffer;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    d.digits.clear();
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            d.digits += *p;
    // e.g. 1234.5 at 15 significant digits prints 1.23450000000000e+03, giving digits '12345'
    // after trimming and exp 3.
    d.exp = *p == 'e' ? std::atoi(p + 1) : 0;
    d.trim();
    return d;
}

Decimal fromInteger(std::int64_t value)
{
    Decimal d;
    if (value == 0)
        return d;
    d.negative = value < 0;
    // Through unsigned so that the smallest 64-bit value keeps its magnitude.
    std::uint64_t magnitude = d.negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    d.digits = std::to_string(magnitude);
    // The first digit of a k-digit integer stands for 10^(k-1).
    d.exp = static_cast<int>(d.digits.size()) - 1;
    d.trim();
    return d;
}

// Rounds half away from zero so that no digit is left below 10^-decimals.
void roundTo(Decimal& d, int decimals)
{
    if (d.isZero())
        return;
    // e.g. 12.345 (digits '12345', exp 1) to 2 decimals keeps 4 digits. The next digit is '5', so
    // it rounds up to '1235', i.e. 12.35.
    const int keep = d.exp + 1 + decimals; // digits that stay
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    // The first dropped digit lies below 10^-(decimals+1), so the value is under half a unit, e.g.
    // 0.004 (exp -3) to 1 decimal gives keep -1 and 0.
    if (keep < 0) {
        d.digits = "0";
        d.exp = 0;
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        // Nines carry to the left; when all are nines a '1' is put in front with exp one higher,
        // e.g. 9.996 to 2 decimals gives '1' with exp 1, i.e. 10.
        for (; i >= 0 && d.digits[i] == '9'; --i)
            d.digits[i] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exp;
        }
    }
    // keep 0 with a dropped digit below 5 leaves no digits, e.g. 0.4 to 0 decimals gives zero.
    if (d.digits.empty())
        d.digits = "0";
    d.trim();
}

QString formatGeneral(Decimal d, int significant)
{
    const QString sign = d.negative && !d.isZero() ? QStringLiteral("-") : QString();
    if (d.isZero())
        return QStringLiteral("0");
    const auto digits = QString::fromStdString(d.digits);
    // The exponent form is used below 10^-4 or from the precision's order upwards, e.g. a double
    // 1e20 (exp 20 >= 15) gives '1E+20' and 0.00001 gives '1E-05'.
    if (d.exp < -4 || d.exp >= significant) {
        QString mantissa = digits.left(1);
        if (digits.size() > 1)
            mantissa += u'.' + digits.mid(1);
        return sign + mantissa + u'E' + (d.exp < 0 ? u'-' : u'+')
               + QStringLiteral("%1").arg(std::abs(d.exp), 2, 10, QLatin1Char('0'));
    }
    QString whole;
    // Whole places run from the larger of exp and 0 down to 0, so 0.25 gets '0'. digitAt pads with
    // zeros, so 1200 (digits '12', exp 3) prints four places.
    for (int p = std::max(d.exp, 0); p >= 0; --p)
        whole += QLatin1Char(d.digitAt(p));
    QString fraction;
    // The fraction stops at the last stored digit's power, e.g. 0.25 (exp -1, '25') ends at 10^-2.
    for (int p = -1; p >= d.exp - static_cast<int>(d.digits.size()) + 1; --p)
        fraction += QLatin1Char(d.digitAt(p));
    return fraction.isEmpty() ? sign + whole : sign + whole + u'.' + fraction;
}

QString formatPicture(Decimal d, const QString& format)
{
    const qsizetype point = format.indexOf(u'.');
    QString wholePicture = point < 0 ? format : format.left(point);
    const QString fractionPicture = point < 0 ? QString() : format.mid(point + 1);

    // A '0' place raises the minimum to its position, so '0.0#0' keeps three decimals even though
    // a '#' lies between.
    int maxDecimals = 0;
    int minDecimals = 0;
    for (qsizetype i = 0; i < fractionPicture.size(); ++i) {
        if (fractionPicture[i] == u'0' || fractionPicture[i] == u'#') {
            ++maxDecimals;
            if (fractionPicture[i] == u'0')
                minDecimals = maxDecimals;
        }
    }
    // Rounding comes before the whole digits are read, so a carry reaches the whole part, e.g. 9.6
    // with '0' gives '10'.
    roundTo(d, maxDecimals);

    const bool grouping = wholePicture.contains(u',');
    wholePicture.remove(u',');

    // Significant whole digits ("" when the whole part is 0).
    QString whole;
    // For a value below 1 the loop starts below 0 and whole stays empty, e.g. 0.5 with '#.0' gives
    // '.5' and with '0.0' gives '0.5'.
    for (int p = d.isZero() ? -1 : d.exp; p >= 0; --p)
        whole += QLatin1Char(d.digitAt(p));

    // Lay the whole digits into the placeholders from the right; digits beyond
    // the leftmost placeholder go there too.
    int leftmost = -1;
    for (qsizetype i = 0; i < wholePicture.size(); ++i)
        if (wholePicture[i] == u'0' || wholePicture[i] == u'#') {
            leftmost = static_cast<int>(i);
            break;
        }
    QString wholeText;
    qsizetype next = whole.size(); // digits of `whole` not placed yet: [0, next)
    for (qsizetype i = wholePicture.size() - 1; i >= 0; --i) {
        const QChar c = wholePicture[i];
        if (c != u'0' && c != u'#') {
            wholeText.prepend(c);
            continue;
        }
        // The leftmost placeholder takes every remaining digit, e.g. 12345 in '#0' gives '12345',
        // not '45'.
        if (i == leftmost && next > 0) {
            wholeText.prepend(whole.left(next));
            next = 0;
        } else if (next > 0) {
            wholeText.prepend(whole[--next]);
        } else if (c == u'0') {
            wholeText.prepend(u'0');
        }
    }
    if (grouping) {
        const QString separator = QLocale().groupSeparator();
        // Separators are inserted every three characters from the right of the laid-out text,
        // literals included, e.g. '1234567' gives '1,234,567' where the group separator is a
        // comma.
        for (qsizetype i = wholeText.size() - 3; i > 0; i -= 3)
            wholeText.insert(i, separator);
    }

    QString fractionText;
    int written = 0;
    for (qsizetype i = 0; i < fractionPicture.size(); ++i) {
        const QChar c = fractionPicture[i];
        if (c == u'0' || c == u'#')
            fractionText += QLatin1Char(d.digitAt(-(++written)));
        else
            fractionText += c;
    }
    // Optional decimals that are zero are left out, from the right.
    while (written > minDecimals && fractionText.endsWith(u'0')) {
        fractionText.chop(1);
        --written;
    }

    // A value that rounded to zero loses its sign, e.g. -0.004 with '0.00' gives '0.00'.
    QString result = d.negative && !d.isZero() ? QStringLiteral("-") : QString();
    result += wholeText;
    // When every decimal place is '#' and its digit is zero, the point goes too, e.g. 3 with
    // '0.##' gives '3'.
    if (point >= 0 && !fractionText.isEmpty())
        result += u'.' + fractionText;
    return result;
}

// Turns the first comma at the second position or later into a point.
QString firstCommaToPoint(QString text)
{
    // Index 0 is skipped, so a comma in the first position is kept.
    const qsizetype comma = text.indexOf(u',', 1);
    if (comma > 0)
        text[comma] = u'.';
    return text;
}

QString formatReal(double value, int significant, const QString& format)
{
    // NaN and infinities give '0' in both the general and the picture form.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const Decimal d = fromReal(value, significant);
    return firstCommaToPoint(format.isEmpty() ? formatGeneral(d, significant) : formatPicture(d, format));
}

} // namespace

QString lMisc_FormatInvariant(double value, const QString& format)
{
    // Limiting the digits to the type's precision keeps conversion noise out, e.g. 0.1f at 7
    // digits prints '0.1' rather than 0.100000001490116.
    return formatReal(value, 15, format);
}

QString lMisc_FormatInvariant(float value, const QString& format)
{
    return formatReal(value, 7, format);
}

QString lMisc_FormatInvariant(std::int64_t value, const QString& format)
{
    const Decimal d = fromInteger(value);
    // 20 significant digits keep every 64-bit value in plain form, since the largest has 19 digits
    // (exp 18).
    return firstCommaToPoint(format.isEmpty() ? formatGeneral(d, 20) : formatPicture(d, format));
}

QString lMisc_FormatInvariant(const QString& value, const QString& format)
{
    bool ok = false;
    // The text is read with the regional settings, so '1,5' in a comma-decimal locale comes out as
    // '1.5'.
    const double number = QLocale().toDouble(value.trimmed(), &ok);
    return ok ? lMisc_FormatInvariant(number, format) : value;
}

QString lMisc_NumberToText(const QVariant& value)
{
    // The whole picture always shows at least one digit, and its leftmost placeholder takes any
    // extra digits. The real picture always shows one decimal and further decimals only when they
    // are not zero.
    static const QString wholeFormat = QStringLiteral("######################0");
    static const QString realFormat = QStringLiteral("######################0.0########################");
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return lMisc_FormatInvariant(value.toLongLong(), wholeFormat);
    case QMetaType::Float: {
        const float f = value.toFloat();
        if (!std::isfinite(f))
            return QStringLiteral("0");
        // Whole-valued reals take the whole picture, e.g. 3.0f gives '3' and 2.5f gives '2.5'.
        return lMisc_FormatInvariant(f, f == std::trunc(f) ? wholeFormat : realFormat);
    }
    case QMetaType::Double: {
        const double v = value.toDouble();
        if (!std::isfinite(v))
            return QStringLiteral("0");
        return lMisc_FormatInvariant(v, v == std::trunc(v) ? wholeFormat : realFormat);
    }
    default:
        return QStringLiteral("0");
    }
}
