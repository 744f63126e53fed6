#pragma once
// The unit's input filters, applied to the converted input before the scope and
// the analyzer see it: a 60 Hz and a 50 Hz rejection notch and one bandwidth
// filter of twelve types (Filter.* parameters).

#include <cstddef>
#include <string_view>
#include <vector>

namespace nksim {

// One second-order section (a first-order one has b2 = a2 = 0), transposed
// direct form II, coefficients normalised to a0 = 1.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;

    double step(double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
    // Gain at frequency f (Hz) of the section alone.
    double magnitudeAt(double f) const;
};

class InputFilters {
public:
    enum BandType {
        ButterworthLowPass4 = 1,
        ButterworthHighPass4 = 2,
        ButterworthBandLimit4 = 3,
        ButterworthLowPass2 = 4,
        ButterworthHighPass2 = 5,
        ButterworthBandLimit2 = 6,
        BandPass = 7,
        SingleNotch = 8,
        DualNotch = 9,
        DtmfLowPass = 10,
        DtmfHighPass = 11,
        CMessage = 12
    };

    InputFilters();

    // Filter.Reject60, Filter.Reject50, Filter.BWLimit, Filter.BWType,
    // Filter.BWHighF, Filter.BWLowF.
    bool write(std::string_view hop, double value, double& accepted, int& error);
    bool read(std::string_view hop, double& value) const;

    // Filters the block in place (volts).
    void process(double* volts, std::size_t count);

    // Gain of the whole chain as now set at frequency f (Hz).
    double magnitudeAt(double f) const;

private:
    void rebuild();
    std::vector<Biquad> bandSections() const;

    bool reject60_ = false;
    bool reject50_ = false;
    bool bandLimit_ = false;
    int type_ = ButterworthLowPass4;
    double highF_ = 1000.0;
    double lowF_ = 1000.0;
    std::vector<Biquad> chain_;
};

} // namespace nksim
