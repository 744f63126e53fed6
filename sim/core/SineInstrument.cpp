/*
 * Simulates a measuring side whose line carries a sine set by SIM.FREQ, SIM.AMPL and SIM.OFFSET,
 * and keeps every parameter in one map keyed by upper-case name. write and read look names up
 * case-insensitively and return false for names they do not hold. write also rounds whole-number
 * parameters, and some writes arm a capture, a window record or a cleared peak. run takes the time
 * since boot and appends records to the caller's vector: a scope capture on its schedule while
 * running, a window record after a window write, and a spectrum on its schedule while enabled.
 */
#include "SineInstrument.h"

#include "Text.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace nksim {

namespace {

// Samples per second, reported as INST.SAMPLERATE and used to turn seconds into sample counts:
// 0.012 s is 937.5 samples.
constexpr double kRate = 78125.0;
// Volts per sample count. Scope samples are volts divided by this, and volts() clamps to what a
// signed 16-bit count can hold, about ±6.22 V.
constexpr double kVoltsPerCount = 0.00018990263601922;
constexpr int kSpectrumBins = 512;

// Names whose written values are rounded to whole numbers before being stored.
const std::set<std::string> kWhole{
    "DSO.RUNSTOP", "DSO.TRIGGERSOURCE", "DSO.TRIGGERSLOPE", "DSO.TRIGGERMODE", "DSO.NUMPTS",
    "SPECT.ENABLE", "SPECT.DECRATE", "SPECT.WINDOWTYPE", "SPECT.AVERAGEN", "SPECT.PEAKHOLD",
    "FILTER.REJECT60", "FILTER.REJECT50", "FILTER.BWLIMIT", "FILTER.BWTYPE",
    "INST.COUPLING", "INST.TERMINATION", "SIM.SCENE", "SIM.SEED"};

// Appends the low 16 bits of v, high byte first. Negative counts arrive already masked, so they go
// out as two's complement.
void putBE16(std::vector<std::uint8_t>& b, int v)
{
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

// Appends the low `bytes` bytes of v, lowest byte first.
void putLE(std::vector<std::uint8_t>& b, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

} // namespace

// Writes an exponent byte above a 23-bit fraction with an implied leading one; since frexp gives m
// in [0.5, 1), value = 2m · 2^(e-1). For example, 3.0 gives m 0.75 and e 2, so the exponent byte
// is 1 and the fraction is 0.5·2^23, giving 0x01400000; 0.5 gives exponent byte 0xFF.
std::uint32_t toC31(float value)
{
    // Negative inputs get the same word as zero.
    if (value <= 0.0f)
        return 0x80000000u;   // zero (the unit's spectra hold no negative values)
    int e = 0;
    const float m = std::frexp(value, &e);   // |value| = m * 2^e, m in [0.5, 1)
    const auto fraction = static_cast<std::uint32_t>(std::lround((2.0f * m - 1.0f) * 8388608.0f)) & 0x7FFFFFu;
    return (static_cast<std::uint32_t>(e - 1) & 0xFFu) << 24 | fraction;
}

// Every name that a later values_.at() call looks up must be seeded here, because at() throws
// std::out_of_range for a missing key.
SineInstrument::SineInstrument()
    : values_{{"DSO.RUNSTOP", 0}, {"DSO.TRIGGERSOURCE", 0}, {"DSO.TRIGGERLEVEL", 0}, {"DSO.TRIGGERSLOPE", 1},
              {"DSO.TRIGGERMODE", 1}, {"DSO.TRIGGERPOSITION", 0}, {"DSO.TRIGGERHOLDOFF", 0},
              {"DSO.HSPAN", 0.012}, {"DSO.NUMPTS", 1024}, {"DSO.CLEAR", 0}, {"DSO.PRETRIG", 0},
              {"DSO.STATE", 0}, {"DSO.WINDOWSTART", 0}, {"DSO.WINDOWWIDTH", 0.012},
              {"DSO.CAPTUREWIDTH", 0}, {"DSO.TRIGGERTIME", 0}, {"DSO.DECIMATION", 1},
              {"SPECT.ENABLE", 0}, {"SPECT.CENTERFREQ", 17000}, {"SPECT.DECRATE", 1},
              {"SPECT.WINDOWTYPE", 1}, {"SPECT.AVERAGEN", 1}, {"SPECT.PEAKHOLD", 0},
              {"SPECT.CLEARPEAK", 0}, {"SPECT.NUMBINS", kSpectrumBins}, {"SPECT.SCANCOUNT", 0},
              {"FILTER.REJECT60", 0}, {"FILTER.REJECT50", 0}, {"FILTER.BWLIMIT", 0}, {"FILTER.BWTYPE", 1},
              {"FILTER.BWHIGHF", 3400}, {"FILTER.BWLOWF", 300},
              {"INST.CLIP", 0}, {"INST.COUPLING", 0}, {"INST.TERMINATION", 0}, {"INST.LINEVOLTS", -48},
              {"INST.LINESTATE", 0}, {"INST.SAMPLERATE", kRate}, {"INST.PEAK", 0}, {"INST.RMS", 0},
              {"SIM.SCENE", 1}, {"SIM.FREQ", 1000}, {"SIM.AMPL", 1}, {"SIM.NOISE", 0}, {"SIM.OFFSET", 0},
              {"SIM.HUM", 0}, {"SIM.SEED", 1}}
{
}

// Sets error to 0 and reports the stored value in accepted. Writing DSO.CLEAR forgets the capture,
// and SPECT.CLEARPEAK always stores 0.
bool SineInstrument::write(const std::string& hop, double value, double& accepted, int& error)
{
    const std::string key = upper(hop);
    const auto it = values_.find(key);
    if (it == values_.end())
        return false;
    error = 0;
    // Rounding comes before the slope clamp, so for DSO.TRIGGERSLOPE 0.4 becomes 0 and 7 becomes
    // 1.
    if (kWhole.count(key))
        value = std::round(value);
    if (key == "DSO.TRIGGERSLOPE")
        value = std::clamp(value, -1.0, 1.0);
    if (key == "DSO.CLEAR") {
        captured_ = false;
    } else if (key == "SPECT.CLEARPEAK") {
        value = 0;
    } else if (key == "DSO.WINDOWSTART" || key == "DSO.WINDOWWIDTH") {
        windowRequested_ = true;
    } else if (key == "DSO.RUNSTOP" && value != 0 && it->second == 0) {
        nextCaptureUs_ = nowUs_;
    }
    it->second = value;
    accepted = value;
    return true;
}

bool SineInstrument::read(const std::string& hop, double& value)
{
    const auto it = values_.find(upper(hop));
    if (it == values_.end())
        return false;
    value = it->second;
    return true;
}

double SineInstrument::volts(double t) const
{
    const double v = values_.at("SIM.OFFSET") +
                     values_.at("SIM.AMPL") * std::sin(2 * M_PI * values_.at("SIM.FREQ") * t);
    return std::clamp(v, -32768 * kVoltsPerCount, 32767 * kVoltsPerCount);
}

// A scope record of `width` seconds from `start` seconds after the capture's start.
Record SineInstrument::scopeRecord(bool newCapture, double start, double width)
{
    // Decimation is the smallest whole step that fits the width into NUMPTS samples, with at least
    // three samples sent. A width of 0.012 s with 1024 points gives decimation 1 and 937 samples;
    // with 256 points it gives ceil(3.66) = 4 and min(256, 234) = 234.
    const int points = static_cast<int>(values_.at("DSO.NUMPTS"));
    const int decimation = std::max(1, static_cast<int>(std::ceil(width * kRate / points)));
    const int count = std::max(3, std::min(points, static_cast<int>(width * kRate / decimation)));
    const double trigger = values_.at("DSO.TRIGGERTIME");
    // Counts undecimated samples from the record start to the trigger. The count is negative when
    // the window starts after the trigger and is sent as its 32-bit pattern.
    const auto trigIndex = static_cast<std::int32_t>(std::lround((trigger - start) * kRate));

    Record r;
    r.kind = 0;
    // Layout: decimation (high byte first), the new-capture flag at payload index 2 (which Unit's
    // streaming reads), the trigger index (low byte first), then one sample per point.
    putBE16(r.payload, decimation);
    r.payload.push_back(newCapture ? 1 : 0);
    putLE(r.payload, static_cast<std::uint32_t>(trigIndex), 4);
    for (int i = 0; i < count; ++i) {
        // Shifting by the trigger time puts the sine's phase zero at the trigger.
        const double t = start + i * decimation / kRate - trigger;
        putBE16(r.payload, static_cast<int>(std::lround(volts(t) / kVoltsPerCount)) & 0xFFFF);
    }
    return r;
}

Record SineInstrument::spectrumRecord()
{
    const double decimation = values_.at("SPECT.DECRATE");
    const double centre = values_.at("SPECT.CENTERFREQ");
    // With the defaults, the bin width is 78125/2048 ≈ 38.15 Hz and the first bin sits near 7234
    // Hz. The 1000 Hz default tone then falls outside the 512 bins, and every bin holds the floor
    // value.
    const double binWidth = kRate / (2048 * decimation);
    const double first = centre - kSpectrumBins * binWidth / 2;
    const double f = values_.at("SIM.FREQ");
    const double a = values_.at("SIM.AMPL");
    const long peak = std::lround((f - first) / binWidth);

    Record r;
    r.kind = 1;
    // Header: the window type byte, then decimation in 2 bytes and the centre frequency in
    // hundredths of a hertz in 4 bytes, both low byte first. One 4-byte word per bin follows.
    r.payload.push_back(static_cast<std::uint8_t>(values_.at("SPECT.WINDOWTYPE")));
    putLE(r.payload, static_cast<std::uint32_t>(decimation), 2);
    putLE(r.payload, static_cast<std::uint32_t>(std::lround(centre * 100)), 4);
    for (int i = 0; i < kSpectrumBins; ++i)
        putLE(r.payload, toC31(i == peak ? static_cast<float>(a * a) : 1e-9f), 4);
    return r;
}

void SineInstrument::run(std::uint64_t nowUs, std::vector<Record>& out)
{
    nowUs_ = nowUs;
    const double span = values_.at("DSO.HSPAN");
    // Uses |offset| + amplitude: offset 1 with amplitude 5.5 gives 6.5, so INST.CLIP is 1 and
    // INST.PEAK is capped at 6.3.
    at("INST.CLIP") = std::fabs(values_.at("SIM.OFFSET")) + values_.at("SIM.AMPL") > 6.2 ? 1 : 0;
    at("INST.PEAK") = std::min(6.3, std::fabs(values_.at("SIM.OFFSET")) + values_.at("SIM.AMPL"));
    at("INST.RMS") = std::min(6.3, values_.at("SIM.AMPL") / std::sqrt(2.0));
    at("DSO.PRETRIG") = values_.at("DSO.TRIGGERPOSITION") * span;

    if (values_.at("DSO.RUNSTOP") != 0 && nowUs >= nextCaptureUs_) {
        at("DSO.CAPTUREWIDTH") = span;
        at("DSO.TRIGGERTIME") = values_.at("DSO.TRIGGERPOSITION") * span;
        at("DSO.WINDOWSTART") = 0;
        at("DSO.WINDOWWIDTH") = span;
        out.push_back(scopeRecord(true, 0, span));
        // Reads the decimation back from the record's first two bytes, so DSO.DECIMATION matches
        // what scopeRecord chose.
        at("DSO.DECIMATION") = (out.back().payload[0] << 8) | out.back().payload[1];
        captured_ = true;
        at("DSO.STATE") = 3;
        if (values_.at("DSO.TRIGGERMODE") == 2) {   // Single: one capture, then stopped
            at("DSO.RUNSTOP") = 0;
            at("DSO.STATE") = 0;
        }
        // Captures come one span apart but at least 0.1 s apart, so the default span of 0.012 s
        // captures every 100 ms.
        nextCaptureUs_ = nowUs + static_cast<std::uint64_t>(std::max(0.1, span) * 1e6);
    } else if (values_.at("DSO.RUNSTOP") == 0) {
        at("DSO.STATE") = 0;
    }
    // Any number of window writes between calls yields one record, with the start floored at 0 and
    // the width at 0.1 ms.
    if (windowRequested_) {
        windowRequested_ = false;
        out.push_back(scopeRecord(false, std::max(0.0, values_.at("DSO.WINDOWSTART")),
                                  std::max(1e-4, values_.at("DSO.WINDOWWIDTH"))));
    }
    if (values_.at("SPECT.ENABLE") != 0 && nowUs >= nextSpectrumUs_) {
        out.push_back(spectrumRecord());
        at("SPECT.SCANCOUNT") += 1;
        // A scan is 512 decimated samples, about 6.6 ms at decimation 1, so the 0.1 s floor sets
        // the pace.
        const double scan = 512 * values_.at("SPECT.DECRATE") / kRate;
        nextSpectrumUs_ = nowUs + static_cast<std::uint64_t>(std::max(0.1, scan) * 1e6);
    }
}

} // namespace nksim
