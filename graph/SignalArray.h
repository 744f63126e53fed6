#pragma once
// Two-row real array shared by the instruments and the graph engine.
//
// One column per sample: row 0 holds the X values (seconds from the trigger
// instant for a scope signal, bin frequency in hertz for a spectrum table),
// row 1 the Y values (volts, or level in dBV). Both rows always have the same
// length. Plain standard C++, so models can use it without any Qt module.

#include <cstddef>
#include <vector>

namespace bw {

struct SignalArray {
    std::vector<double> x; // row 0
    std::vector<double> y; // row 1

    SignalArray() = default;
    explicit SignalArray(std::size_t columns) : x(columns, 0.0), y(columns, 0.0) {}

    std::size_t size() const { return x.size(); }
    bool empty() const { return x.empty(); }
    // Highest column index, -1 when empty (the upper bound of the point index).
    long upperBound() const { return static_cast<long>(x.size()) - 1; }

    void resize(std::size_t columns) { x.resize(columns, 0.0); y.resize(columns, 0.0); }
    void clear() { x.clear(); y.clear(); }
    void reserve(std::size_t columns) { x.reserve(columns); y.reserve(columns); }
    void push_back(double xv, double yv) { x.push_back(xv); y.push_back(yv); }

    // Element access by (row, column), row 0 = x, row 1 = y.
    double &operator()(int row, std::size_t column) { return row == 0 ? x[column] : y[column]; }
    double operator()(int row, std::size_t column) const { return row == 0 ? x[column] : y[column]; }

    bool operator==(const SignalArray &) const = default;
};

} // namespace bw
