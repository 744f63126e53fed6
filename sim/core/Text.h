#pragma once
// Text forms of the unit's protocol: numbers, quoted texts, names.

#include <string>

namespace nksim {

// A number as the unit writes it: its single-precision value, in the shortest
// plain decimal form that reads back to the same value ("3", "2.5", "0.0125").
std::string formatNumber(double value);

// A whole text parsed as a decimal number (blanks around it allowed).
bool parseNumber(const std::string& text, double& value);

// In double quotes, inner double quotes doubled; and back (false when `quoted`
// is not a properly quoted text).
std::string quote(const std::string& text);
bool unquote(const std::string& quoted, std::string& text);

std::string upper(std::string text);

} // namespace nksim
