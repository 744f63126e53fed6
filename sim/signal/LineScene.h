#pragma once
// The telephone line at the unit's input: a choice of scenes (idle line, dial
// tone, ringing, busy tone, DTMF digits, caller ID between rings, a plain sine,
// an overloading ring) generated sample by sample from the unit's clock, with
// the digital inputs A (ringing voltage present) and B (off hook).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace nksim {

class LineScene {
public:
    enum Kind {
        IdleLine60 = 0, // idle line, 60 Hz mains hum and noise
        IdleLine50 = 1, // idle line, 50 Hz mains hum and noise
        DialTone = 2,   // 350 + 440 Hz, continuous
        Ringing = 3,    // 20 Hz, 2 s on / 4 s off
        BusyTone = 4,   // 480 + 620 Hz, 0.5 s on / 0.5 s off
        DtmfDigits = 5, // the sixteen keys in keypad order, 100 ms on / 100 ms off
        CallerId = 6,   // ringing with a caller-ID burst between the first two rings
        Sine = 7,       // plain sine of Sim.Freq and Sim.Ampl
        Overload = 8,   // ringing voltage beyond the input range (clips)
        NumScenes
    };

    // Line states as Inst.LineState reports them.
    enum LineState { OnHook = 0, RingingState = 1, OffHook = 2 };

    LineScene();

    // Sim.Scene, Sim.Freq, Sim.Ampl, Sim.Noise, Sim.Offset, Sim.Hum, Sim.Seed.
    bool write(std::string_view hop, double value, double& accepted, int& error);
    bool read(std::string_view hop, double& value) const;

    // Line voltage and digital inputs for samples first .. first + count - 1.
    // Calls must follow each other without gaps for the noise to stay one sequence.
    void generate(std::int64_t first, std::size_t count, double* volts, std::uint8_t* digital);

private:
    // A stretch of one period of the scene that carries up to two tones and/or a
    // recorded waveform, and sets digital input bits while it lasts.
    struct Burst {
        std::int64_t start = 0;
        std::int64_t length = 0;
        double f1 = 0, a1 = 0, f2 = 0, a2 = 0;
        std::uint8_t digital = 0;
        const std::vector<float>* wave = nullptr;
    };

    void build();
    void buildCallerIdWave();
    double gaussian();

    int scene_ = IdleLine60;
    double freq_ = 1000.0;
    double ampl_ = 1.0;
    double noise_ = 0.002;
    double offset_ = 0.0;
    double hum_ = 0.03;
    int seed_ = 1;

    std::int64_t period_ = 1;
    std::vector<Burst> bursts_;
    double mainsHz_ = 60.0;
    bool lineNoise_ = true;     // hum and noise of the line apply
    std::uint8_t lineDigital_ = 0; // digital bits held for the whole scene
    std::vector<float> callerIdWave_;

    std::uint64_t rng_ = 1;
    bool haveSpare_ = false;
    double spare_ = 0;
};

} // namespace nksim
