/*
 * Decodes the two payload kinds into their record structs. Bytes are read as unsigned values, and
 * the 32-bit fields are assembled little-endian. The length is checked before anything is written,
 * so the record is left untouched on BadLength. Scope decoding never reports Empty.
 */
#include "KelmRecords.h"

namespace bw {

namespace {

constexpr int kHeader = 9;
constexpr double kVoltsPerCount = 0.00018990263601922;

// The cast keeps a byte such as 0xFF at 255 rather than a negative char.
std::uint8_t byteAt(const QByteArray& b, qsizetype i)
{
    return static_cast<std::uint8_t>(b[i]);
}

// Bytes 01 00 00 00 give 1, while FF FF FF FF give -1 after the cast to signed.
std::int32_t littleEndian32(const QByteArray& b, qsizetype i)
{
    const std::uint32_t v = byteAt(b, i) | (std::uint32_t{byteAt(b, i + 1)} << 8) |
                            (std::uint32_t{byteAt(b, i + 2)} << 16) | (std::uint32_t{byteAt(b, i + 3)} << 24);
    return static_cast<std::int32_t>(v);
}

} // namespace

RecordCheck DecodeScopeRecord(const QByteArray& payload, ScopeRecord& record)
{
    const qsizetype n = payload.size();
    // At least one 2-byte sample is required: 13 bytes give 2 samples, while 10 or 12 bytes fail.
    if (n < kHeader + 2 || (n - kHeader) % 2 != 0)
        return RecordCheck::BadLength;
    record.seqNum = byteAt(payload, 0);
    record.decrate = byteAt(payload, 2) * 256 + byteAt(payload, 3);
    record.isNewCapture = byteAt(payload, 4) != 0;
    record.trigIdx = littleEndian32(payload, 5);
    record.volts.resize(static_cast<std::size_t>((n - kHeader) / 2));
    for (std::size_t i = 0; i < record.volts.size(); ++i) {
        const auto pos = kHeader + 2 * static_cast<qsizetype>(i);
        // Bytes 0xFF 0xFE form the signed count -2 before it is scaled.
        const auto count = static_cast<std::int16_t>((byteAt(payload, pos) << 8) | byteAt(payload, pos + 1));
        record.volts[i] = count * kVoltsPerCount;
    }
    return RecordCheck::Ok;
}

RecordCheck DecodeSpectrumRecord(const QByteArray& payload, SpectrumRecord& record)
{
    const qsizetype n = payload.size();
    if (n < kHeader || (n - kHeader) % 4 != 0)
        return RecordCheck::BadLength;
    record.seqNum = byteAt(payload, 0);
    record.windowType = byteAt(payload, 2);
    record.decrate = byteAt(payload, 3) + 256 * byteAt(payload, 4);
    // The value arrives in hundredths: 100000 becomes 1000.0 Hz.
    record.centerFreq = littleEndian32(payload, 5) / 100.0;
    record.words.resize(static_cast<std::size_t>((n - kHeader) / 4));
    for (std::size_t i = 0; i < record.words.size(); ++i)
        record.words[i] = littleEndian32(payload, kHeader + 4 * static_cast<qsizetype>(i));
    // This check runs after decoding, so an Empty record still carries its header fields.
    if (record.words.empty() || record.decrate == 0)
        return RecordCheck::Empty;
    return RecordCheck::Ok;
}

} // namespace bw
