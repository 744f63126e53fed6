#pragma once
// What the communication object asks of the models it serves. Each model
// registers itself with cls_KelmComm::LinkClass under one of these roles, so the
// communication layer knows the small interfaces below and none of the models:
//   - the oscilloscope receives scope records,
//   - the spectrum analyzer receives spectrum records,
//   - the general settings choose the unit to connect to.
// All three take their whole state to the unit after a connection and poll the
// unit on the system update tick.

#include <QString>

#include <cstdint>
#include <vector>

namespace bw {

class ScopeRecordReceiver {
public:
    virtual ~ScopeRecordReceiver() = default;
    // One decoded scope record: volts per sample, the unit's decimation rate,
    // whether it starts a new capture, the trigger index and the sequence number.
    virtual void UpdateScopeSamples(const std::vector<double>& samples, int decrate, bool isNewCapture,
                                    std::int32_t trigIdx, std::uint8_t seqNum) = 0;
    // Sends every setting to the unit (after a connection: with the trace cleared).
    virtual void UpdateKelmWithSettings(bool clearTrace) = 0;
    virtual void UpdateTick() = 0;
};

class SpectrumRecordReceiver {
public:
    virtual ~SpectrumRecordReceiver() = default;
    // One spectrum record: C31 words (bin 0 first), decimation rate, centre
    // frequency in Hz, window type and sequence number.
    virtual void NewWaveform(const std::vector<std::int32_t>& data, int decrate, double centerFreq,
                             int windowType, std::uint8_t seqNum) = 0;
    virtual void UpdateKelmWithSettings(bool clearTrace) = 0;
    virtual void UpdateTick() = 0;
};

class ConnectionClient {
public:
    virtual ~ConnectionClient() = default;
    // Connect only to the unit with serial number ConnectSerial() while this is on.
    virtual bool ConnectToSerial() const = 0;
    virtual QString ConnectSerial() const = 0;
    virtual void UpdateKelmWithSettings() = 0;
    virtual void UpdateTick() = 0;
};

} // namespace bw
