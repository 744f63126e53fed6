// Number formatting and reading: the invariant writer, the leading-number rule for
// files and the unit, and the regional reader for what the user types.
#include "lMath.h"
#include "lMisc.h"
#include "lString.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

// Lets GoogleTest print a QString in a failure message as quoted UTF-8 text rather than as raw
// bytes.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Runs a test body under a given default locale and restores the previous one.
class LocaleScope {
public:
    // The initializer list copies the current default into previous_ before the body calls
    // setDefault, so the old locale is saved before it is replaced.
    explicit LocaleScope(const QLocale& locale) : previous_(QLocale()) { QLocale::setDefault(locale); }
    // Restores the saved locale on every exit from the test body, including the early return after
    // a failed ASSERT.
    ~LocaleScope() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

// Point as the decimal mark and comma as the thousands separator.
const QLocale kPointLocale(QLocale::English, QLocale::UnitedStates);
// Comma as the decimal mark and point as the thousands separator, so tests can check that the
// invariant writer ignores the locale and the regional reader follows it.
const QLocale kCommaLocale(QLocale::German, QLocale::Germany);

// lMisc_Val reads the leading number and stops at the first other character, so "1,5" gives 1 and
// "3.4.5" gives 3.4. It skips leading whitespace and spaces inside the number, so "1 2 3" gives
// 123 and "1 . 5" gives 1.5. An exponent without digits is dropped, so "1e" gives 1. D works like
// E, so "2d2" gives 200. Hex, quotes, nan or infinity spellings and out-of-range values such as
// 1e999 all give 0.
TEST(LeadingNumber, Table)
{
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"12abc", 12},      {"abc", 0},         {".5", 0.5},        {"1,5", 1},
        {"", 0},            {"  \t\n42", 42},   {"1 2 3", 123},     {"-3.25xyz", -3.25},
        {"+7", 7},          {"-.5", -0.5},      {"1.5E3", 1500},    {"2d2", 200},
        {"1e", 1},          {"1e+", 1},         {"4E-2V", 0.04},    {"1 . 5", 1.5},
        {"-", 0},           {".", 0},           {"1e999", 0},       {"0x10", 0},
        {"3.4.5", 3.4},     {"\"5\"", 0},         {"nan", 0},         {"-inf", 0},
        {"Infinity", 0},    {"1e308", 1e308},   {"-1e308", -1e308}, {"   ", 0},
    };
    // EXPECT_DOUBLE_EQ allows four ulps, so rows such as 4E-2 against 0.04 don't depend on the
    // last bit. Streaming c.text names the failing row.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(lMisc_Val(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// lMisc_ValInt rounds halves to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
// Values too large for the result (1e12, 1e308) and nan give 0, not a clipped value. lMisc_ValBool
// is true for any nonzero leading number, fractions included, and false when the text starts with
// no number.
TEST(LeadingNumber, IntegersRoundHalvesToEvenAndFlags)
{
    EXPECT_EQ(lMisc_ValInt(QStringLiteral("2.5")), 2);
    EXPECT_EQ(lMisc_ValInt(QStringLiteral("3.5")), 4);
    EXPECT_EQ(lMisc_ValInt(QStringLiteral("-2.5")), -2);
    EXPECT_EQ(lMisc_ValInt(QStringLiteral("16711680")), 16711680);
    EXPECT_EQ(lMisc_ValInt(QStringLiteral("1e12")), 0);
    EXPECT_TRUE(lMisc_ValBool(QStringLiteral("-1")));
    EXPECT_TRUE(lMisc_ValBool(QStringLiteral("0.1")));
    EXPECT_FALSE(lMisc_ValBool(QStringLiteral("0")));
    EXPECT_FALSE(lMisc_ValBool(QStringLiteral("yes")));
    EXPECT_EQ(lMisc_ValInt(QStringLiteral("1e308")), 0);
    EXPECT_EQ(lMisc_ValInt(QStringLiteral("nan")), 0);
}

// lMisc_ToSingle narrows to float. It clamps finite values beyond float range to plus or minus max
// instead of turning them into infinity; 3.5e38 read from text lies above max and clamps too. A
// tiny value underflows to 0, nan stays nan, and a real infinity stays an infinity with its sign.
TEST(LeadingNumber, SinglesSaturateAtTheirRange)
{
    constexpr float kMax = std::numeric_limits<float>::max();
    EXPECT_EQ(lMisc_ToSingle(1e308), kMax);
    EXPECT_EQ(lMisc_ToSingle(-1e308), -kMax);
    EXPECT_EQ(lMisc_ToSingle(lMisc_Val(QStringLiteral("3.5e38"))), kMax);
    EXPECT_EQ(lMisc_ToSingle(2.5), 2.5f);
    EXPECT_EQ(lMisc_ToSingle(1e-300), 0.0f);
    EXPECT_TRUE(std::isnan(lMisc_ToSingle(std::nan(""))));
    EXPECT_EQ(lMisc_ToSingle(-std::numeric_limits<double>::infinity()), -std::numeric_limits<float>::infinity());
}

// One row: the value, the format pattern, and the exact text expected. Both locale tests share the
// table, so any difference can only come from the locale.
struct FormatCase {
    double value;
    const char* format;
    const char* expected;
};

const FormatCase kFormatCases[] = {
    {1.5, "", "1.5"},
    {1000, "", "1000"},
    {-0.25, "", "-0.25"},
    {0.1 + 0.2, "", "0.3"},
    {123456789012345.0, "", "123456789012345"},
    {1e20, "", "1E+20"},
    {1.5e-7, "", "1.5E-07"},
    {0.0001, "", "0.0001"},
    {0, "", "0"},
    {2.5, "0", "3"},
    {-2.5, "0", "-3"},
    {0.125, "0.00", "0.13"},
    {2.675, "0.00", "2.68"},
    {9.999, "0.00", "10.00"},
    {-0.001, "0.00", "0.00"},
    {1.23, "0.000", "1.230"},
    {0.5, "#.00", ".50"},
    {0, "#", ""},
    {7, "00", "07"},
    {1234567, "000", "1234567"},
    {3, "######################0", "3"},
    {2.5, "######################0.0########################", "2.5"},
    {2, "######################0.0########################", "2.0"},
    {1234567, "000 000 000 000", "000 001 234 567"},
    {-1234567, "000 000 000 000", "-000 001 234 567"},
};

// Runs the shared table where the locale already uses a point, as a baseline.
TEST(FormatInvariant, PointLocale)
{
    LocaleScope scope(kPointLocale);
    for (const auto& c : kFormatCases)
        EXPECT_EQ(lMisc_FormatInvariant(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected))
            << c.value << " " << c.format;
}

// Every text must equal the point-locale result exactly, even though this locale writes decimals
// with a comma.
TEST(FormatInvariant, CommaLocaleGivesTheSameTexts)
{
    LocaleScope scope(kCommaLocale);
    for (const auto& c : kFormatCases)
        EXPECT_EQ(lMisc_FormatInvariant(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected))
            << c.value << " " << c.format;
}

// The float overload keeps 7 significant digits: 1/3 gives 0.3333333, and 16777216 switches to
// exponent form. The double overload keeps 15. The integer overloads print every digit, including
// the int64 minimum. The string overload turns "1,5" into "1.5" and leaves other text such as
// "SN110000" as it is.
TEST(FormatInvariant, SinglePrecisionIntegersAndTexts)
{
    LocaleScope scope(kCommaLocale);
    EXPECT_EQ(lMisc_FormatInvariant(0.1f), QStringLiteral("0.1"));
    EXPECT_EQ(lMisc_FormatInvariant(1.0f / 3.0f), QStringLiteral("0.3333333"));
    EXPECT_EQ(lMisc_FormatInvariant(16777216.0f), QStringLiteral("1.677722E+07"));
    EXPECT_EQ(lMisc_FormatInvariant(1.0 / 3.0), QStringLiteral("0.333333333333333"));
    EXPECT_EQ(lMisc_FormatInvariant(255), QStringLiteral("255"));
    EXPECT_EQ(lMisc_FormatInvariant(std::numeric_limits<std::int64_t>::min()),
              QStringLiteral("-9223372036854775808"));
    EXPECT_EQ(lMisc_FormatInvariant(1, QStringLiteral("0.00")), QStringLiteral("1.00"));
    EXPECT_EQ(lMisc_FormatInvariant(QStringLiteral("1,5")), QStringLiteral("1.5"));
    EXPECT_EQ(lMisc_FormatInvariant(QStringLiteral("SN110000")), QStringLiteral("SN110000"));
}

// Under the point locale, the "#,##0.0" pattern is expected to give "1.234,567.5": the separator
// before the first group comes out as a point and the later one as a comma. A value below one
// thousand gets no separator.
TEST(FormatInvariant, GroupingTurnsTheFirstGroupCommaIntoAPoint)
{
    LocaleScope scope(kPointLocale);
    EXPECT_EQ(lMisc_FormatInvariant(1234567.5, QStringLiteral("#,##0.0")), QStringLiteral("1.234,567.5"));
    EXPECT_EQ(lMisc_FormatInvariant(123.0, QStringLiteral("#,##0")), QStringLiteral("123"));
}

// Under a comma locale, numbers come out with a point and never in exponent form; 1e-20 is written
// out in full. 0.1f gives 0.1, not the longer text of its widened double value. A string, an empty
// QVariant, a bool and nan all give "0", even when the string holds digits.
TEST(NumberToText, Table)
{
    LocaleScope scope(kCommaLocale);
    EXPECT_EQ(lMisc_NumberToText(3), QStringLiteral("3"));
    EXPECT_EQ(lMisc_NumberToText(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(lMisc_NumberToText(2.5f), QStringLiteral("2.5"));
    EXPECT_EQ(lMisc_NumberToText(0.1f), QStringLiteral("0.1"));
    EXPECT_EQ(lMisc_NumberToText(-7.0), QStringLiteral("-7"));
    EXPECT_EQ(lMisc_NumberToText(1e-20), QStringLiteral("0.00000000000000000001"));
    EXPECT_EQ(lMisc_NumberToText(78125.0f), QStringLiteral("78125"));
    EXPECT_EQ(lMisc_NumberToText(QStringLiteral("12")), QStringLiteral("0"));
    EXPECT_EQ(lMisc_NumberToText(QVariant()), QStringLiteral("0"));
    EXPECT_EQ(lMisc_NumberToText(true), QStringLiteral("0"));
    EXPECT_EQ(lMisc_NumberToText(std::nan("")), QStringLiteral("0"));
}

// lString_Quote wraps the text in quotes and doubles each inner quote: two inner quotes add 2
// characters and the outer pair adds 2 more. lString_Unquote reverses this; a bare pair gives an
// empty string, and a lone quote inside unquoted text is dropped.
TEST(Quoting, RoundTripAndStrayQuotes)
{
    const QString text = QStringLiteral("say \"hi\" now");
    const QString quoted = lString_Quote(text);
    EXPECT_EQ(quoted, QStringLiteral("\"say \"\"hi\"\" now\""));
    EXPECT_EQ(quoted.size(), text.size() + 2 + 2);
    EXPECT_EQ(lString_Unquote(quoted), text);
    EXPECT_EQ(lString_Unquote(QStringLiteral("\"\"")), QString());
    EXPECT_EQ(lString_Unquote(QStringLiteral("ab\"cd")), QStringLiteral("abcd"));
    EXPECT_EQ(lString_Quote(QString()), QStringLiteral("\"\""));
}

// The lines end in CRLF. Keys match case-insensitively, with the line's surrounding spaces and the
// value trimmed, so "  BAUDRATE=  9600  " gives "9600". A space before the = ("Port =2") means no
// match. Of two keys that differ only in case, the first wins. A line with no =, or an empty text,
// gives the default.
TEST(KeyValue, Table)
{
    const QString text = QStringLiteral("x\r\n  BAUDRATE=  9600  \r\nPort =2\r\nName=first\r\nname=second");
    EXPECT_EQ(lString_GetKeyValue(text, QStringLiteral("baudrate"), QStringLiteral("d")), QStringLiteral("9600"));
    EXPECT_EQ(lString_GetKeyValue(text, QStringLiteral("port"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(lString_GetKeyValue(text, QStringLiteral("NAME"), QStringLiteral("d")), QStringLiteral("first"));
    EXPECT_EQ(lString_GetKeyValue(text, QStringLiteral("x"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(lString_GetKeyValue(QString(), QStringLiteral("a"), QStringLiteral("d")), QStringLiteral("d"));
    // A line of two characters is too short to count.
    EXPECT_EQ(lString_GetKeyValue(QStringLiteral("a="), QStringLiteral("a"), QStringLiteral("d")), QStringLiteral("d"));
    // Key, =, and one value character: three characters is the shortest line that yields a value.
    EXPECT_EQ(lString_GetKeyValue(QStringLiteral("a=1"), QStringLiteral("a"), QStringLiteral("d")), QStringLiteral("1"));
}

// One row for the regional readers: the text, the lMath_ValSingle result and the lMath_ValLong
// result.
struct RegionalCase {
    const char* text;
    float single;
    std::int32_t whole;
};

// The whole text must be a number, apart from surrounding whitespace. A trailing unit ("12 Hz") or
// an inner space ("1 2") gives 0, but the locale's group separator is accepted, so "1,000" is
// 1000. ValLong rounds halves to even. Each reader returns 0 for values it cannot hold: 1e39
// exceeds float, so both give 0, while 3e9 fits a float but not an int32_t. nan and infinities
// give 0.
TEST(RegionalInput, PointLocale)
{
    LocaleScope scope(kPointLocale);
    const RegionalCase cases[] = {
        {"", 0, 0},           {"abc", 0, 0},        {"12 Hz", 0, 0},   {"  1.5  ", 1.5f, 2},
        {"2.5", 2.5f, 2},     {"3.5", 3.5f, 4},     {"-2.5", -2.5f, -2}, {"1,000", 1000, 1000},
        {"1 2", 0, 0},        {"1e3", 1000, 1000},  {"1e39", 0, 0},    {"3e9", 3e9f, 0},
        {"nan", 0, 0},        {"inf", 0, 0},        {"-inf", 0, 0},    {"1e308", 0, 0},
        {"-1e308", 0, 0},     {" \t ", 0, 0},
    };
    // Every row is checked against both readers so the float and integer rules stay in step.
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(lMath_ValSingle(QString::fromUtf8(c.text)), c.single) << c.text;
        EXPECT_EQ(lMath_ValLong(QString::fromUtf8(c.text)), c.whole) << c.text;
    }
    // Whether a box holds a number at all (a cursor time of 0 is one).
    for (const char* text : {"  1.5  ", "0", "-2.5", "1e39"})
        EXPECT_TRUE(lMath_IsNumeric(QString::fromUtf8(text))) << text;
    // These fail because of their form, unlike 1e39 above, which counts as numeric although both
    // readers return 0 for it.
    for (const char* text : {"", "abc", "12 Hz", "1 2"})
        EXPECT_FALSE(lMath_IsNumeric(QString::fromUtf8(text))) << text;
}

// Here the comma is the decimal mark and the point groups thousands, so "1.000,25" is 1000.25, and
// 1000 as an integer. "-0,5" rounds half to even, to 0. A unit suffix still gives 0.
TEST(RegionalInput, CommaLocale)
{
    LocaleScope scope(kCommaLocale);
    const RegionalCase cases[] = {
        {"1,5", 1.5f, 2},     {" 2,5 ", 2.5f, 2},   {"1.000", 1000, 1000}, {"1.000,25", 1000.25f, 1000},
        {"1,5 V", 0, 0},      {"-0,5", -0.5f, 0},   {"x", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(lMath_ValSingle(QString::fromUtf8(c.text)), c.single) << c.text;
        EXPECT_EQ(lMath_ValLong(QString::fromUtf8(c.text)), c.whole) << c.text;
    }
}

} // namespace
