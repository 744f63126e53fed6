/*
 * Converts numbers and quoted texts to and from the protocol's text forms and upper-cases names.
 * Bad input is reported by return value: parse failures return false, and unwritable numbers
 * become "0".
 */
#include "Text.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace nksim {

std::string formatNumber(double value)
{
    // Non-finite values, values beyond float range and magnitudes under 1e-30 are all written as
    // "0".
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return "0";
    const float f = static_cast<float>(value);
    if (std::fabs(f) < 1e-30f)
        return "0";
    std::array<char, 64> buf{};
    // Fixed notation of the float, with no precision given, yields the shortest digits that read
    // back as that float, so 0.1 prints as "0.1".
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), f, std::chars_format::fixed);
    return std::string(buf.data(), res.ptr);
}

bool parseNumber(const std::string& text, double& value)
{
    const auto b = text.find_first_not_of(' ');
    const auto e = text.find_last_not_of(' ');
    if (b == std::string::npos)
        return false;
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    // from_chars accepts a leading minus but not a plus, so the plus is skipped here.
    if (*first == '+')
        ++first;
    const auto res = std::from_chars(first, last, value);
    return res.ec == std::errc() && res.ptr == last && std::isfinite(value);
}

std::string quote(const std::string& text)
{
    std::string q = "\"";
    for (char c : text) {
        q += c;
        if (c == '"')
            q += '"';
    }
    return q + '"';
}

bool unquote(const std::string& quoted, std::string& text)
{
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
        return false;
    text.clear();
    // Walks between the outer quotes; each inner quote must be followed by another, which is
    // skipped, so "a""b" yields a"b.
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] == '"') {
            if (i + 2 >= quoted.size() || quoted[i + 1] != '"')
                return false;   // a lone quote inside
            ++i;
        }
        text += quoted[i];
    }
    return true;
}

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace nksim
