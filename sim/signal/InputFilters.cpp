/*
 * Turns the filter HOP settings into a cascade of second-order sections and runs sample blocks
 * through it. Optional 60 Hz and 50 Hz notches come first, then the sections of the chosen band
 * type when band limiting is on. Every accepted write rebuilds the whole chain from fresh
 * sections, and magnitudeAt reports the response of whatever chain is current.
 */
#include "InputFilters.h"

#include "UnitConstants.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace nksim {
namespace {

constexpr double kPi = std::numbers::pi;

// Frequencies the unit accepts for its filters, in whole hertz.
constexpr double kMinFilterHz = 10.0;
constexpr double kMaxFilterHz = 35000.0;

// Mains rejection and the notch filter types: narrow enough to leave the
// neighbouring band alone.
constexpr double kNotchQ = 10.0;
constexpr double kBandPassQ = 4.32; // one-third octave

enum class Shape { LowPass, HighPass, BandPass, Notch };

// Second-order sections by the bilinear transform with the corner frequency pre-warped.
Biquad section(Shape shape, double f, double q)
{
    const double w0 = 2.0 * kPi * f / kSampleRate;
    const double c = std::cos(w0);
    // alpha sets the bandwidth: a smaller q gives a larger alpha and a wider response.
    const double alpha = std::sin(w0) / (2.0 * q);
    double b0 = 0, b1 = 0, b2 = 0;
    switch (shape) {
    case Shape::LowPass: b0 = (1 - c) / 2; b1 = 1 - c; b2 = (1 - c) / 2; break;
    case Shape::HighPass: b0 = (1 + c) / 2; b1 = -(1 + c); b2 = (1 + c) / 2; break;
    case Shape::BandPass: b0 = alpha; b1 = 0; b2 = -alpha; break;
    case Shape::Notch: b0 = 1; b1 = -2 * c; b2 = 1; break;
    }
    // All four shapes share the denominator and differ only in the numerator; dividing by a0 makes
    // the recurrence's leading denominator term 1.
    const double a0 = 1 + alpha;
    Biquad s;
    s.b0 = b0 / a0;
    s.b1 = b1 / a0;
    s.b2 = b2 / a0;
    s.a1 = -2 * c / a0;
    s.a2 = (1 - alpha) / a0;
    return s;
}

Biquad firstOrder(bool highPass, double f)
{
    const double k = std::tan(kPi * f / kSampleRate);
    Biquad s;
    // At DC the low-pass gain is (2k/(1+k)) / (1 + a1), where 1 + a1 = 2k/(1+k), so it is exactly
    // 1; the high-pass numerator b0 - b0 is 0 there.
    s.b0 = (highPass ? 1.0 : k) / (1 + k);
    s.b1 = highPass ? -s.b0 : s.b0;
    s.a1 = (k - 1) / (k + 1);
    return s;
}

// A Butterworth low- or high-pass of order n as a cascade of sections.
void butterworth(std::vector<Biquad>& out, bool highPass, int order, double f)
{
    for (int k = 0; k < order / 2; ++k) {
        // Angle of the pole pair from the negative real axis.
        const double angle = kPi * (2 * k + 1 + order % 2) / (2.0 * order);
        out.push_back(section(highPass ? Shape::HighPass : Shape::LowPass, f, 1.0 / (2.0 * std::cos(angle))));
    }
    if (order % 2)
        out.push_back(firstOrder(highPass, f));
}

double chainMagnitude(const std::vector<Biquad>& chain, double f)
{
    double g = 1.0;
    for (const Biquad& s : chain)
        g *= s.magnitudeAt(f);
    return g;
}

} // namespace

double Biquad::magnitudeAt(double f) const
{
    const std::complex<double> z1inv = std::polar(1.0, -2.0 * kPi * f / kSampleRate);
    const std::complex<double> z2inv = z1inv * z1inv;
    // Evaluates the transfer function on the unit circle at z = exp(2 pi i f / kSampleRate).
    return std::abs((b0 + b1 * z1inv + b2 * z2inv) / (1.0 + a1 * z1inv + a2 * z2inv));
}

InputFilters::InputFilters() { rebuild(); }

std::vector<Biquad> InputFilters::bandSections() const
{
    static constexpr double dtmfRows[4] = {697.0, 770.0, 852.0, 941.0};
    static constexpr double dtmfCols[4] = {1209.0, 1336.0, 1477.0, 1633.0};
    std::vector<Biquad> s;
    switch (type_) {
    case ButterworthLowPass4: butterworth(s, false, 4, lowF_); break;
    case ButterworthHighPass4: butterworth(s, true, 4, highF_); break;
    case ButterworthBandLimit4:
        butterworth(s, true, 4, highF_);
        butterworth(s, false, 4, lowF_);
        break;
    case ButterworthLowPass2: butterworth(s, false, 2, lowF_); break;
    case ButterworthHighPass2: butterworth(s, true, 2, highF_); break;
    case ButterworthBandLimit2:
        butterworth(s, true, 2, highF_);
        butterworth(s, false, 2, lowF_);
        break;
    case BandPass: s.push_back(section(Shape::BandPass, lowF_, kBandPassQ)); break;
    case SingleNotch: s.push_back(section(Shape::Notch, lowF_, kNotchQ)); break;
    case DualNotch:
        s.push_back(section(Shape::Notch, lowF_, kNotchQ));
        s.push_back(section(Shape::Notch, highF_, kNotchQ));
        break;
    case DtmfLowPass: // keeps the row tones, removes the column tones
        // The 1300 Hz corner lies between the top row tone 941 and the first column tone 1209; the
        // notches deepen the cut at each column tone.
        butterworth(s, false, 4, 1300.0);
        for (double f : dtmfCols)
            s.push_back(section(Shape::Notch, f, kNotchQ));
        break;
    case DtmfHighPass: // keeps the column tones, removes the row tones
        butterworth(s, true, 4, 900.0);
        for (double f : dtmfRows)
            s.push_back(section(Shape::Notch, f, kNotchQ));
        break;
    case CMessage: { // voice-band weighting after the usual C-message curve, 0 dB at 1 kHz
        butterworth(s, true, 3, 520.0);
        butterworth(s, false, 6, 3000.0);
        // The cascade's gain is the product of its sections, so scaling only the first section's
        // numerator brings the whole chain to exactly 1 at 1 kHz.
        const double g = 1.0 / chainMagnitude(s, 1000.0);
        s.front().b0 *= g;
        s.front().b1 *= g;
        s.front().b2 *= g;
        break;
    }
    // Any other type value yields an empty band, so band limiting then adds no sections.
    default: break;
    }
    return s;
}

void InputFilters::rebuild()
{
    chain_.clear();
    if (reject60_)
        chain_.push_back(section(Shape::Notch, 60.0, kNotchQ));
    if (reject50_)
        chain_.push_back(section(Shape::Notch, 50.0, kNotchQ));
    // The band sections apply only while band limiting is on; the type and corner settings are
    // kept either way.
    if (bandLimit_) {
        const auto band = bandSections();
        chain_.insert(chain_.end(), band.begin(), band.end());
    }
}

bool InputFilters::write(std::string_view hop, double value, double& accepted, int& error)
{
    error = 0;
    auto flag = [&](bool& member) {
        member = value != 0.0;
        accepted = member ? 1.0 : 0.0;
    };
    auto frequency = [&](double& member) {
        // Rounds to whole hertz, then clamps: 12.6 is stored as 13 and 50000 as 35000. accepted
        // reports the stored value to the caller.
        member = std::clamp(std::round(value), kMinFilterHz, kMaxFilterHz);
        accepted = member;
    };
    if (sameHop(hop, "Filter.Reject60")) flag(reject60_);
    else if (sameHop(hop, "Filter.Reject50")) flag(reject50_);
    else if (sameHop(hop, "Filter.BWLimit")) flag(bandLimit_);
    else if (sameHop(hop, "Filter.BWHighF")) frequency(highF_);
    else if (sameHop(hop, "Filter.BWLowF")) frequency(lowF_);
    else if (sameHop(hop, "Filter.BWType")) {
        // The type is rounded and clamped to the enum range, so an out-of-range request selects
        // the nearest end type.
        type_ = static_cast<int>(std::clamp(std::lround(value), long(ButterworthLowPass4), long(CMessage)));
        accepted = type_;
    } else {
        // An unknown name leaves the chain untouched, so the caller can try the HOP elsewhere.
        return false;
    }
    rebuild();
    return true;
}

bool InputFilters::read(std::string_view hop, double& value) const
{
    if (sameHop(hop, "Filter.Reject60")) value = reject60_;
    else if (sameHop(hop, "Filter.Reject50")) value = reject50_;
    else if (sameHop(hop, "Filter.BWLimit")) value = bandLimit_;
    else if (sameHop(hop, "Filter.BWType")) value = type_;
    else if (sameHop(hop, "Filter.BWHighF")) value = highF_;
    else if (sameHop(hop, "Filter.BWLowF")) value = lowF_;
    else return false;
    return true;
}

void InputFilters::process(double* volts, std::size_t count)
{
    // The whole block passes through one section before the next; each section's own step keeps
    // its history across calls.
    for (Biquad& s : chain_) {
        for (std::size_t i = 0; i < count; ++i)
            volts[i] = s.step(volts[i]);
    }
}

// An empty chain returns 1, since no section scales the signal.
double InputFilters::magnitudeAt(double f) const { return chainMagnitude(chain_, f); }

} // namespace nksim
