#pragma once
// Decoding of the data records the unit streams: the payload of a long binary
// block starts with a sequence number and a record kind (0 scope, 1 spectrum).

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace bw {

enum class RecordCheck {
    Ok,        // decoded: deliver and acknowledge
    BadLength, // the length check failed: show `message`, stop this tick, no acknowledgement
    Empty,     // well-formed but carries nothing to show: acknowledge without delivering
};

struct ScopeRecord {
    std::uint8_t seqNum = 0;
    int decrate = 0;          // big-endian 16 bits
    bool isNewCapture = false;
    std::int32_t trigIdx = 0; // little-endian 32 bits, samples at the base rate
    std::vector<double> volts;
};

struct SpectrumRecord {
    std::uint8_t seqNum = 0;
    int windowType = 0;
    int decrate = 0;          // little-endian 16 bits
    double centerFreq = 0;    // Hz (sent in hundredths)
    std::vector<std::int32_t> words; // C31 words, bin 0 first
};

inline const QString kScopeLengthMessage = QStringLiteral("Error- packet contains uneven number of bytes!");
inline const QString kSpectrumLengthMessage = QStringLiteral("Error- packet contains incorrect number of bytes!");

// A scope payload: 9 header bytes, then big-endian signed 16-bit samples.
// Payloads without a complete sample, or with an odd number of sample bytes, fail
// the length check.
RecordCheck DecodeScopeRecord(const QByteArray& payload, ScopeRecord& record);

// A spectrum payload: 9 header bytes, then little-endian C31 words. A payload
// shorter than its header or with a partial word fails the length check; one
// without words or with a decimation rate of 0 is Empty.
RecordCheck DecodeSpectrumRecord(const QByteArray& payload, SpectrumRecord& record);

} // namespace bw
