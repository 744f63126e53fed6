/*
 * Generates the selected line scene as a sum of pieces laid over a fill of the DC offset: mains
 * hum, its third harmonic and Gaussian noise for every scene except Sine, then the bursts of one
 * scene period repeated every period_ samples. build() turns the current settings into bursts_,
 * period_ and the held digital bits, and write() calls it after each accepted setting, so
 * generate() only reads that plan. Tones take their phase from the absolute sample number, while
 * noise comes from one generator state advanced per sample. The caller-ID FSK waveform is built
 * once in the constructor and referenced by its burst.
 */
#include "LineScene.h"

#include "UnitConstants.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>

namespace nksim {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Adds a * sin(2 pi f n / fs) for n = first .. first + count - 1. The phase is
// taken from the absolute sample number, so a tone stays continuous across calls.
void addTone(double* out, std::int64_t first, std::size_t count, double f, double a)
{
    // Bursts with a single tone leave f2 and a2 at zero, and this return makes that second tone
    // add nothing.
    if (a == 0.0 || f <= 0.0)
        return;
    double cycles = f * static_cast<double>(first) / kSampleRate;
    // Only the fractional cycle sets the start phase; dropping whole cycles keeps the angle small
    // at large sample numbers, e.g. 2.75 cycles becomes 0.75.
    cycles -= std::floor(cycles);
    // The sine is produced by rotating a unit phasor one step per sample instead of calling sin
    // each time; its imaginary part is the output.
    std::complex<double> z = std::polar(1.0, kTwoPi * cycles);
    const std::complex<double> step = std::polar(1.0, kTwoPi * f / kSampleRate);
    for (std::size_t i = 0; i < count; ++i) {
        out[i] += a * z.imag();
        z *= step;
    }
}

std::int64_t samples(double seconds) { return secondsToSamples(seconds); }

// Bell 202 caller ID: 1200 baud, mark 1200 Hz, space 2200 Hz.
constexpr double kMarkHz = 1200.0;
constexpr double kSpaceHz = 2200.0;
constexpr int kBaud = 1200;

// A multiple-data-message of the caller-ID service: date and time, number, name.
std::vector<std::uint8_t> callerIdMessage()
{
    std::vector<std::uint8_t> params;
    // Each parameter is laid out as a type byte, a length byte, then the text bytes.
    auto add = [&params](std::uint8_t type, const std::string& text) {
        params.push_back(type);
        params.push_back(static_cast<std::uint8_t>(text.size()));
        params.insert(params.end(), text.begin(), text.end());
    };
    add(0x01, "12121530");   // December 12, 15:30
    add(0x02, "5551234567"); // calling number
    add(0x07, "LINE TEST");  // calling name
    // The message starts with its type byte and the byte count of all parameters together.
    std::vector<std::uint8_t> msg{0x80, static_cast<std::uint8_t>(params.size())};
    msg.insert(msg.end(), params.begin(), params.end());
    unsigned sum = 0;
    for (auto b : msg)
        sum += b;
    // Example: if the bytes sum to 0x1234, the low byte is 0x34 and the checksum is 0xCC, since
    // 0x34 + 0xCC = 0x100, which is 0 modulo 256.
    msg.push_back(static_cast<std::uint8_t>(-sum & 0xFF)); // checksum: the bytes sum to 0
    return msg;
}

} // namespace

LineScene::LineScene()
{
    buildCallerIdWave();
    build();
}

void LineScene::buildCallerIdWave()
{
    std::vector<std::uint8_t> bits;
    for (int i = 0; i < 300; ++i)
        bits.push_back(static_cast<std::uint8_t>(i & 1)); // channel seizure 0101...
    bits.insert(bits.end(), 180, 1);                      // mark signal
    // Each byte goes out as ten bits: start 0, eight data bits least significant first, stop 1.
    for (std::uint8_t byte : callerIdMessage()) {
        bits.push_back(0); // start bit
        for (int b = 0; b < 8; ++b)
            bits.push_back(static_cast<std::uint8_t>((byte >> b) & 1));
        bits.push_back(1); // stop bit
    }
    bits.insert(bits.end(), 10, 1); // a few marks after the message

    const double amplitude = 0.25;
    double phase = 0.0; // continuous across bit changes
    callerIdWave_.clear();
    for (std::int64_t n = 0;; ++n) {
        // Integer division maps sample n to the bit under way at 1200 baud; the loop ends at the
        // first sample past the last bit, so the wave lasts bits.size() bit times.
        const std::size_t bit = static_cast<std::size_t>(n * kBaud / kSampleRateInt);
        if (bit >= bits.size())
            break;
        callerIdWave_.push_back(static_cast<float>(amplitude * std::sin(phase)));
        // The bit only selects the phase increment, so switching between mark and space never
        // makes the waveform jump.
        phase += kTwoPi * (bits[bit] ? kMarkHz : kSpaceHz) / kSampleRate;
        if (phase > kTwoPi)
            phase -= kTwoPi;
    }
}

void LineScene::build()
{
    bursts_.clear();
    // Only IdleLine50 hums at 50 Hz; every other scene uses 60 Hz.
    mainsHz_ = scene_ == IdleLine50 ? 50.0 : 60.0;
    lineNoise_ = scene_ != Sine;
    lineDigital_ = 0;
    // One second unless the scene sets its own period below; the DialTone burst spans the whole
    // period, so that tone never pauses.
    period_ = samples(1.0);
    const double ringVolts = 5.0;

    switch (scene_) {
    case IdleLine60:
    case IdleLine50:
        break;
    case DialTone:
        lineDigital_ = kDigitalB;
        bursts_.push_back({0, period_, 350.0, 0.25, 440.0, 0.25, 0, nullptr});
        break;
    case Ringing:
        period_ = samples(6.0);
        // A 2 s burst in a 6 s period gives 2 s on and 4 s off, with digital A set only while it
        // rings.
        bursts_.push_back({0, samples(2.0), 20.0, ringVolts, 0, 0, kDigitalA, nullptr});
        break;
    case BusyTone:
        lineDigital_ = kDigitalB;
        // Half of the one-second period, so the tone is 0.5 s on and 0.5 s off.
        bursts_.push_back({0, samples(0.5), 480.0, 0.25, 620.0, 0.25, 0, nullptr});
        break;
    case DtmfDigits: {
        static constexpr double rows[4] = {697.0, 770.0, 852.0, 941.0};
        static constexpr double cols[4] = {1209.0, 1336.0, 1477.0, 1633.0};
        lineDigital_ = kDigitalB;
        // "123A", "456B", "789C", "*0#D": row by row as on the keypad.
        for (int key = 0; key < 16; ++key) {
            // Key k starts at 0.2·k s and sounds 0.1 s, its row tone from k / 4 and column tone
            // from k % 4; key 6 gives 770 Hz and 1477 Hz starting at 1.2 s.
            bursts_.push_back({samples(0.2 * key), samples(0.1), rows[key / 4], 0.2, cols[key % 4], 0.25,
                               0, nullptr});
        }
        // The sixteen keys take 3.2 s; one more second of silence follows before the sequence
        // repeats.
        period_ = samples(16 * 0.2 + 1.0);
        break;
    }
    case CallerId:
        period_ = samples(24.0);
        for (int ring = 0; ring < 4; ++ring)
            bursts_.push_back({samples(6.0 * ring), samples(2.0), 20.0, ringVolts, 0, 0, kDigitalA, nullptr});
        // The FSK burst starts 2.5 s in, half a second after the first ring ends, and lasts
        // exactly as many samples as the recorded wave.
        bursts_.push_back({samples(2.5), static_cast<std::int64_t>(callerIdWave_.size()), 0, 0, 0, 0, 0,
                           &callerIdWave_});
        break;
    case Sine:
        // freq_ and ampl_ are copied into the burst here, which is why each write rebuilds the
        // scene.
        bursts_.push_back({0, period_, freq_, ampl_, 0, 0, 0, nullptr});
        break;
    case Overload:
        bursts_.push_back({0, period_, 20.0, 8.5, 0, 0, kDigitalA, nullptr});
        break;
    default:
        break;
    }
}

bool LineScene::write(std::string_view hop, double value, double& accepted, int& error)
{
    error = 0;
    if (sameHop(hop, "Sim.Scene")) {
        // Rounded to the nearest whole scene and clamped into range, so 12 becomes Overload and -3
        // becomes IdleLine60.
        scene_ = static_cast<int>(std::clamp(std::lround(value), 0L, long(NumScenes - 1)));
        accepted = scene_;
    } else if (sameHop(hop, "Sim.Freq")) {
        // Frequency is kept to 0.01 Hz, e.g. 1234.567 becomes 1234.57.
        freq_ = std::clamp(std::round(value * 100.0) / 100.0, 0.0, 35000.0);
        accepted = freq_;
    } else if (sameHop(hop, "Sim.Ampl")) {
        ampl_ = std::clamp(value, 0.0, 6.2);
        accepted = ampl_;
    } else if (sameHop(hop, "Sim.Noise")) {
        noise_ = std::clamp(value, 0.0, 1.0);
        accepted = noise_;
    } else if (sameHop(hop, "Sim.Offset")) {
        offset_ = std::clamp(value, -6.0, 6.0);
        accepted = offset_;
    } else if (sameHop(hop, "Sim.Hum")) {
        hum_ = std::clamp(value, 0.0, 1.0);
        accepted = hum_;
    } else if (sameHop(hop, "Sim.Seed")) {
        seed_ = static_cast<int>(std::clamp(std::lround(value), 0L, 65535L));
        // The state is the seed plus one, so it is never zero, the one state a xorshift generator
        // cannot leave; dropping the spare makes the next gaussian() draw come from the new seed.
        rng_ = static_cast<std::uint64_t>(seed_) + 1;
        haveSpare_ = false;
        accepted = seed_;
    } else {
        return false;
    }
    build();
    return true;
}

bool LineScene::read(std::string_view hop, double& value) const
{
    if (sameHop(hop, "Sim.Scene")) value = scene_;
    else if (sameHop(hop, "Sim.Freq")) value = freq_;
    else if (sameHop(hop, "Sim.Ampl")) value = ampl_;
    else if (sameHop(hop, "Sim.Noise")) value = noise_;
    else if (sameHop(hop, "Sim.Offset")) value = offset_;
    else if (sameHop(hop, "Sim.Hum")) value = hum_;
    else if (sameHop(hop, "Sim.Seed")) value = seed_;
    else return false;
    return true;
}

double LineScene::gaussian()
{
    if (haveSpare_) {
        haveSpare_ = false;
        return spare_;
    }
    auto uniform = [this] { // xorshift64*, (0, 1]
        rng_ ^= rng_ >> 12;
        rng_ ^= rng_ << 25;
        rng_ ^= rng_ >> 27;
        // The top 53 bits of the product plus one, scaled by 2^-53, lie in (0, 1], so the log
        // below never sees zero.
        return (static_cast<double>((rng_ * 2685821657736338717ULL) >> 11) + 1.0) * 0x1.0p-53;
    };
    // Box–Muller: two uniforms give two independent normal values; the sine one is cached and
    // returned by the next call.
    const double r = std::sqrt(-2.0 * std::log(uniform()));
    const double phi = kTwoPi * uniform();
    spare_ = r * std::sin(phi);
    haveSpare_ = true;
    return r * std::cos(phi);
}

void LineScene::generate(std::int64_t first, std::size_t count, double* volts, std::uint8_t* digital)
{
    std::fill(volts, volts + count, offset_);
    std::fill(digital, digital + count, lineDigital_);
    if (lineNoise_) {
        addTone(volts, first, count, mainsHz_, hum_);
        // Third harmonic of the mains at a quarter of the hum amplitude.
        addTone(volts, first, count, 3.0 * mainsHz_, hum_ / 4.0);
        if (noise_ > 0.0) {
            // One gaussian() draw per sample, so the noise depends on how many samples have been
            // generated since seeding.
            for (std::size_t i = 0; i < count; ++i)
                volts[i] += noise_ * gaussian();
        }
    }

    const std::int64_t end = first + static_cast<std::int64_t>(count);
    // base starts at the beginning of the period holding `first` and steps through each period
    // that overlaps the block.
    for (std::int64_t base = first / period_ * period_; base < end; base += period_) {
        for (const Burst& b : bursts_) {
            const std::int64_t from = std::max(first, base + b.start);
            // The burst's span in this period is intersected with the block; an empty intersection
            // is skipped.
            const std::int64_t to = std::min(end, base + b.start + b.length);
            if (from >= to)
                continue;
            double* out = volts + (from - first);
            const auto n = static_cast<std::size_t>(to - from);
            addTone(out, from, n, b.f1, b.a1);
            addTone(out, from, n, b.f2, b.a2);
            if (b.wave) {
                // The offset into the wave is the sample's distance from the burst start, so a
                // wave split across blocks carries on where it left off.
                const float* w = b.wave->data() + (from - base - b.start);
                for (std::size_t i = 0; i < n; ++i)
                    out[i] += w[i];
            }
            if (b.digital) {
                // Burst bits are ORed onto the bits held for the whole scene.
                for (std::size_t i = 0; i < n; ++i)
                    digital[from - first + static_cast<std::int64_t>(i)] |= b.digital;
            }
        }
    }
}

} // namespace nksim
