/*
 * Parses an operating mode's definition text into HOP definitions, reachable both by number and by
 * upper-cased name, and keeps one parsed table per mode. parse scans the sections up to [HOPDATA],
 * taking NumHops only inside [GENERAL]. It then skips a heading line and reads exactly that many
 * comma-separated records of eight fields each. byNumber and byName look into what parse filled
 * in. hopTable parses both modes on its first call and throws if either text fails.
 */
#include "HopTable.h"

#include "Text.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace nksim {

namespace {

// Strips spaces, tabs and carriage returns, so CRLF text works, and then one pair of enclosing
// quotes. For example, '  "DSO" \r' gives DSO, and an all-blank field gives an empty string.
std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r");
    std::string t = s.substr(b, e - b + 1);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"')
        t = t.substr(1, t.size() - 2);
    return t;
}

// A whole field as a finite decimal number.
bool toNumber(const std::string& s, double& v)
{
    const char* end = s.data() + s.size();
    // Leading spaces or a '+' are not accepted. "inf" and "nan" parse but are then rejected by
    // isfinite.
    auto [p, ec] = std::from_chars(s.data(), end, v);
    return ec == std::errc() && p == end && std::isfinite(v);
}

} // namespace

bool HopTable::parse(const std::string& text, std::string& error)
{
    // Cleared first, so entries from an earlier parse never mix with this one.
    hops_.clear();
    index_.clear();
    std::istringstream in(text);
    std::string line;
    int count = 0;
    bool inGeneral = false;
    while (std::getline(in, line)) {
        const std::string t = upper(trim(line));
        if (t == "[HOPDATA]")
            break;
        // Any section heading ends [GENERAL]. A NUMHOPS= value that does not parse sets count to
        // 0, which the range check below rejects. If NUMHOPS= appears twice, the later line wins.
        if (!t.empty() && t.front() == '[')
            inGeneral = (t == "[GENERAL]");
        else if (inGeneral && t.rfind("NUMHOPS=", 0) == 0 &&
                 std::from_chars(t.data() + 8, t.data() + t.size(), count).ec != std::errc())
            count = 0;
    }
    if (count < 1 || count > 999) {
        error = "NumHops missing or out of range";
        return false;
    }
    // The column heading is skipped without being checked.
    std::getline(in, line);   // column heading
    // Sized to count up front, so records may come in any order and are placed by their number.
    hops_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (!std::getline(in, line)) {
            error = "fewer records than NumHops";
            return false;
        }
        std::vector<std::string> f;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, ','))
            f.push_back(trim(field));
        HopDef d;
        double number = 0;
        // The fields are number, group, member, kind, access, the kept-across-restart flag,
        // minimum and maximum. Only the three numeric fields are validated here.
        if (f.size() != 8 || !toNumber(f[0], number) || !toNumber(f[6], d.minimum) ||
            !toNumber(f[7], d.maximum)) {
            error = "bad record: " + line;
            return false;
        }
        // The number must be whole, within 1 to count, and its slot still unnamed. With NumHops=3,
        // a record numbered 4, 2.5 or a second 2 all fail.
        if (!(number >= 1 && number <= count && number == std::floor(number)) ||
            !hops_[static_cast<std::size_t>(number) - 1].name.empty()) {
            error = "bad or repeated number: " + line;
            return false;
        }
        d.number = static_cast<int>(number);
        d.name = f[1] + "." + f[2];
        // Any kind other than FLOATING counts as text. An access that is neither READONLY nor
        // WRITEONLY leaves both flags false.
        d.text = upper(f[3]) != "FLOATING";
        d.readOnly = upper(f[4]) == "READONLY";
        d.writeOnly = upper(f[4]) == "WRITEONLY";
        d.nonVolatile = upper(f[5]) == "YES";
        // If a name appears under two numbers, the index points at the later record.
        index_[upper(d.name)] = static_cast<std::size_t>(d.number - 1);
        hops_[d.number - 1] = std::move(d);
    }
    return true;
}

const HopDef* HopTable::byNumber(int number) const
{
    if (number < 1 || number > static_cast<int>(hops_.size()))
        return nullptr;
    return &hops_[number - 1];
}

const HopDef* HopTable::byName(const std::string& name) const
{
    const auto it = index_.find(upper(name));
    return it == index_.end() ? nullptr : &hops_[it->second];
}

const HopTable& hopTable(int mode)
{
    // The two tables are function-local statics, built on the first call. A parse failure throws
    // out of that call.
    static const auto load = [](int m) {
        HopTable t;
        std::string error;
        if (!t.parse(definitionText(m), error))
            throw std::runtime_error("NK-4630 definition file of mode " + std::to_string(m) + ": " + error);
        return t;
    };
    static const HopTable mode1 = load(1);
    static const HopTable mode2 = load(2);
    // Any mode other than 2 gets the mode 1 table.
    return mode == 2 ? mode2 : mode1;
}

} // namespace nksim
