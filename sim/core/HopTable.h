#pragma once
// The unit's device parameters (HOPs) as its definition file lists them: number,
// name, kind, access, whether the value survives a restart, and its range.

#include <map>
#include <string>
#include <vector>

namespace nksim {

struct HopDef {
    int number = 0;
    std::string name;          // group + "." + member, as written in the file
    bool text = false;         // kind STRING (a quoted text) rather than FLOATING
    bool readOnly = false;
    bool writeOnly = false;
    bool nonVolatile = false;  // kept across a restart
    double minimum = 0;
    double maximum = 0;
};

class HopTable {
public:
    // Parses a definition file; on failure returns false with a reason in `error`.
    bool parse(const std::string& text, std::string& error);

    const HopDef* byNumber(int number) const;
    const HopDef* byName(const std::string& name) const;   // ignores case
    const std::vector<HopDef>& all() const { return hops_; }

private:
    std::vector<HopDef> hops_;                // in number order, 1 to n
    std::map<std::string, std::size_t> index_; // upper-cased name -> position
};

// The definition file of an operating mode (mode 2, else mode 1), as shipped in ComData.
const char* definitionText(int mode);

// The definition of a mode, parsed once.
const HopTable& hopTable(int mode);

} // namespace nksim
