#pragma once
// Recording files (*.nkrec): every capture of both instruments, with its
// settings and the time it arrived, appended as it comes. The format is
// described in README.md ("Recording file format"); in short, little-endian:
//
//   file header, 32 bytes: magic "BWREC\r\n\x1A", format version (u16), header
//     size (u16), start time (i64, ms since 1970 UTC), 12 reserved bytes
//   records: body length L (u32), body (L bytes), CRC-32 of the body (u32)
//   body: kind (u8: 1 scope, 2 spectrum), flags (u8), settings text length S
//     (u16), time (i64 ms), settings text (S bytes UTF-8, "Key=value" lines),
//     then for the scope: decimation (i32), trigger time (f64), window start
//     (f64), sample count N (u32), N counts (i16); for the spectrum: decimation
//     (i32), centre (f64), window type (i32), bin count N (u32), N values (f32).
//
// Every record is written whole, so a file cut short anywhere reads back up to
// its last whole capture. The reader trusts nothing: lengths, checksums and
// every field are checked, and it stops at the first record that fails.

#include "CaptureRecord.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

namespace bw::capture {

inline constexpr char kRecordingMagic[8] = {'B', 'W', 'R', 'E', 'C', '\r', '\n', '\x1A'};
inline constexpr quint16 kRecordingVersion = 1;
inline constexpr int kRecordingHeaderSize = 32;
// No record of this format comes near it (65535 samples of the scope, a few
// thousand bins of the analyzer, a short settings text).
inline constexpr quint32 kMaxRecordBody = 1u << 20;

quint32 Crc32(const char* data, qsizetype size);

// The body of one record (without length and checksum), and back. Reading
// fails on anything that does not fit: a short body, a count that runs past
// its end, an unknown kind.
QByteArray ScopeRecordBody(const ScopeRecord& record);
QByteArray SpectrumRecordBody(const SpectrumRecord& record);
enum class BodyKind { Invalid, Scope, Spectrum, Unknown };
BodyKind ParseRecordBody(const QByteArray& body, ScopeRecord& scope, SpectrumRecord& spectrum);

// Appends records to a new file. Each record reaches the operating system
// before Append returns; a record that cannot be written whole is taken back
// off the file, so the file always ends at a whole record.
class RecordingWriter {
public:
    ~RecordingWriter();
    // Creates (or replaces) the file and writes its header.
    bool Open(const QString& path, qint64 startTimeMs, QString& error);
    bool Append(const ScopeRecord& record, QString& error);
    bool Append(const SpectrumRecord& record, QString& error);
    void Close();

    bool IsOpen() const { return file_.isOpen(); }
    QString Path() const { return file_.fileName(); }
    qint64 Bytes() const { return size_; }
    int Captures() const { return captures_; }

private:
    bool appendBody(const QByteArray& body, QString& error);

    QFile file_;
    qint64 size_ = 0;
    int captures_ = 0;
};

// Reads a recording: Open indexes the whole records, reading every one through
// its checksum; the records are then read back one at a time on request.
class RecordingReader {
public:
    enum class Opened {
        Whole,         // every record read
        Damaged,       // opened up to the last whole record; `message` says where it stopped
        NewerVersion,  // refused: a later format than this program reads
        NotRecording,  // refused: no recording file
        CannotOpen,    // refused: the file could not be read
    };

    Opened Open(const QString& path, QString& message);
    void Close();
    bool IsOpen() const { return file_.isOpen(); }
    QString Path() const { return file_.fileName(); }
    qint64 StartTimeMs() const { return startTimeMs_; }

    int Count(Instrument instrument) const;
    // Record i of the instrument (0 = the first recorded). False when the file
    // changed under the reader since it was opened.
    bool Read(int index, ScopeRecord& record);
    bool Read(int index, SpectrumRecord& record);
    // The time of record i without reading it.
    qint64 TimeOf(Instrument instrument, int index) const;

private:
    struct Entry {
        qint64 offset; // of the body
        quint32 length;
        qint64 timeMs;
    };
    bool readBody(const Entry& entry, QByteArray& body);

    QFile file_;
    qint64 startTimeMs_ = 0;
    std::vector<Entry> scope_, spectrum_;
};

} // namespace bw::capture
