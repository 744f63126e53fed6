/*
 * Packs arrays of doubles into hex text and back. A text holds one digit for the dimension count,
 * one 8-digit upper bound per dimension, then each value as a float in 8 hex digits, lowest byte
 * first. HexTextToArray decodes any one- or two-dimensional text; HexTextToSignal and
 * HexTextToVector then check the shape they need.
 */
#include "PackedArrayText.h"

#include <bit>
#include <cstring>

namespace bw {

namespace {

// Upper limit of elements accepted from a file: far above any capture or spectrum,
// low enough that a corrupt bound cannot exhaust memory.
constexpr std::size_t kMaxElements = std::size_t{1} << 22;

QString hex8(std::uint32_t v)
{
    // Uppercase and zero-padded, e.g. 255 gives "000000FF".
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString SingleToHex(float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    QString text;
    // Lowest byte first: 1.0f, whose bits are 3F800000, gives "0000803F".
    for (int i = 0; i < 4; ++i)
        text += QStringLiteral("%1").arg((bits >> (8 * i)) & 0xFFu, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

std::uint32_t HexToLong(const QString& hex)
{
    // Only the last 8 digits count; any character that is not a hex digit makes the result 0.
    const QString digits = hex.right(8);
    std::uint32_t v = 0;
    for (const QChar c : digits) {
        const int d = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
        if (d < 0)
            return 0;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    return v;
}

float HexToSingle(const QString& hex)
{
    if (hex.size() != 8)
        return 0.0f;
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= (HexToLong(hex.mid(2 * i, 2)) & 0xFFu) << (8 * i);
    return std::bit_cast<float>(bits);
}

QString ArrayToHexText(const std::vector<double>& values)
{
    // The bound is size - 1: three values give "1", "00000002" and 24 value digits. An empty
    // vector writes FFFFFFFF, which decodes as -1 and is refused by HexTextToVector.
    QString text = QStringLiteral("1") + hex8(static_cast<std::uint32_t>(values.size() - 1));
    for (double v : values)
        text += SingleToHex(static_cast<float>(v));
    return text;
}

QString ArrayToHexText(const SignalArray& signal)
{
    // Two rows, so the first bound is 1; all x values come before all y values.
    QString text = QStringLiteral("2") + hex8(1) + hex8(static_cast<std::uint32_t>(signal.size() - 1));
    for (const auto* row : {&signal.x, &signal.y})
        for (double v : *row)
            text += SingleToHex(static_cast<float>(v));
    return text;
}

int HexTextToArray(const QString& text, PackedArray& array)
{
    const int dims = static_cast<int>(HexToLong(text.left(1)));
    if (dims != 1 && dims != 2)
        return dims;
    array.dimensions = dims;
    array.upperBounds.clear();
    std::size_t count = 1;
    for (int d = 0; d < dims; ++d) {
        const auto ub = static_cast<std::int32_t>(HexToLong(text.mid(1 + 8 * d, 8)));
        array.upperBounds.push_back(ub);
        // The element count is the product of each bound + 1; a negative bound makes it 0.
        count *= ub >= 0 ? static_cast<std::size_t>(ub) + 1 : 0;
    }
    // Above 4,194,304 elements the result is 0, with dimensions and bounds already written.
    if (count > kMaxElements)
        return 0;
    array.values.assign(count, 0.0);
    qsizetype pos = 1 + 8 * dims;
    // Values the text is too short for stay 0.
    for (std::size_t i = 0; i < count && pos < text.size(); ++i, pos += 8)
        array.values[i] = HexToSingle(text.mid(pos, 8));
    return dims;
}

bool HexTextToSignal(const QString& text, SignalArray& signal)
{
    PackedArray a;
    if (HexTextToArray(text, a) != 2 || a.upperBounds[0] != 1 || a.upperBounds[1] < 0)
        return false;
    // n is the row length: x takes the first n values and y the remaining n.
    const auto n = static_cast<std::size_t>(a.upperBounds[1]) + 1;
    signal.x.assign(a.values.begin(), a.values.begin() + static_cast<long>(n));
    signal.y.assign(a.values.begin() + static_cast<long>(n), a.values.end());
    return true;
}

bool HexTextToVector(const QString& text, std::vector<double>& values)
{
    PackedArray a;
    if (HexTextToArray(text, a) != 1 || a.upperBounds[0] < 0)
        return false;
    values = a.values;
    return true;
}

} // namespace bw
