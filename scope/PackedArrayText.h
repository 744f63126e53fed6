#pragma once
// Packed array text: one- and two-dimensional real arrays stored in
// configuration files as hexadecimal text. One hex digit for the dimension
// count, eight upper-case hex digits per upper bound, then eight per element:
// the element as an IEEE single, its four bytes least significant first.
// Two-dimensional arrays run the first dimension in the outer loop.

#include "SignalArray.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace bw {

// An array read back from packed text, whatever its shape.
struct PackedArray {
    int dimensions = 0;              // 1 or 2; anything else: nothing was read
    std::vector<long> upperBounds;   // one per dimension
    std::vector<double> values;      // in storage order
};

QString SingleToHex(float value);
// Eight hex characters back to a single; 0 unless exactly 8 characters.
float HexToSingle(const QString& hex);
// At most the last 8 characters as hex digits (either case); 0 when any other
// character is present.
std::uint32_t HexToLong(const QString& hex);

QString ArrayToHexText(const std::vector<double>& values);       // one dimension
QString ArrayToHexText(const SignalArray& signal);                // two rows x N columns
// Reads the text; returns the dimension count found (the array is filled only
// for 1 or 2). Elements cut off at the end of the text read as 0. Bounds that
// claim more than about four million elements are refused (result 0).
int HexTextToArray(const QString& text, PackedArray& array);

// Unpacks into a signal buffer or a one-dimensional table. False, leaving the
// target unchanged, when the text does not hold an array of that shape.
bool HexTextToSignal(const QString& text, SignalArray& signal);
bool HexTextToVector(const QString& text, std::vector<double>& values);

} // namespace bw
