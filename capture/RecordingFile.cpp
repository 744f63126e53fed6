/*
 * Stores captures in an append-only binary recording and reads them back. The file is a fixed-size
 * header (magic, format version, header size, start time), followed by records. Each record is a
 * 32-bit little-endian body length, the body, and a CRC-32 of the body. ScopeRecordBody and
 * SpectrumRecordBody build a body as a 12-byte head, key=value settings text, then the raw capture
 * data; ParseRecordBody reverses this through a bounds-checked Cursor. RecordingWriter appends
 * records and trims off a partial one when a write fails. RecordingReader scans the whole file
 * once on Open to index each record's offset, length and time; Read then seeks to one record and
 * parses it on demand.
 */
#include "RecordingFile.h"

#include <QFileInfo>
#include <QStringList>
#include <QtEndian>

#include <array>
#include <cstring>

namespace bw::capture {

namespace {

constexpr quint8 kKindScope = 1;
constexpr quint8 kKindSpectrum = 2;
// The body head is kind (1 byte), flags (1), settings length (2) and time (8), which makes 12
// bytes. The reader refuses any body shorter than this.
constexpr int kBodyHead = 12; // kind, flags, settings length, time

// ---- little-endian writing and bounded reading -------------------------------------------------

template <typename T> void put(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    // A fixed little-endian byte order makes the file the same bytes whatever the host's byte
    // order.
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

void putDouble(QByteArray& out, double v)
{
    quint64 bits = 0;
    // Doubles and floats are stored as their bit patterns, so every value, NaN included, reads
    // back identical.
    std::memcpy(&bits, &v, sizeof bits);
    put<quint64>(out, bits);
}

void putFloat(QByteArray& out, float v)
{
    quint32 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    put<quint32>(out, bits);
}

// Reads fields off a byte array; any read past the end fails the whole reader.
class Cursor {
public:
    // Only a reference to the data is kept, so the array must outlive the cursor; in
    // ParseRecordBody it is the caller's body.
    explicit Cursor(const QByteArray& data) : data_(data) {}
    bool ok() const { return ok_; }
    qsizetype left() const { return data_.size() - at_; }

    template <typename T> T get()
    {
        // Once a read fails, ok_ stays false and every later read returns zero or empty. A parser
        // can therefore read a whole layout and check ok() once afterwards.
        if (!ok_ || left() < static_cast<qsizetype>(sizeof(T))) {
            ok_ = false;
            return T{};
        }
        const T v = qFromLittleEndian<T>(data_.constData() + at_);
        at_ += static_cast<qsizetype>(sizeof(T));
        return v;
    }
    double getDouble()
    {
        const quint64 bits = get<quint64>();
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    float getFloat()
    {
        const quint32 bits = get<quint32>();
        float v = 0;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    QByteArray bytes(qsizetype n)
    {
        // A negative length fails the reader just as a read past the end does.
        if (!ok_ || n < 0 || left() < n) {
            ok_ = false;
            return {};
        }
        const QByteArray b = data_.mid(at_, n);
        at_ += n;
        return b;
    }
    // A count of `size`-byte items that must fit in what is left.
    bool fits(quint32 count, qsizetype size) const { return ok_ && static_cast<qsizetype>(count) * size <= left(); }

private:
    const QByteArray& data_;
    qsizetype at_ = 0;
    bool ok_ = true;
};

// ---- settings text ---------------------------------------------------------------------------

QString number(double v)
{
    // 17 significant digits always read back to the same double, so settings survive the round
    // trip through text.
    return QString::number(v, 'g', 17);
}

QByteArray settingsText(const QList<QPair<QString, QString>>& pairs)
{
    QString text;
    for (const auto& [key, value] : pairs)
        text += key + u'=' + value + u'\n';
    return text.toUtf8();
}

// Key=value lines; a value that is no number leaves the member at its default.
class Settings {
public:
    explicit Settings(const QByteArray& text)
    {
        // Empty lines are skipped, and a line with no '=' or starting with '=' is ignored. The
        // value is everything after the first '=', so "a=b=c" gives key "a" and value "b=c".
        for (const QString& line : QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts)) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq > 0)
                values_.append({line.left(eq), line.mid(eq + 1)});
        }
    }
    void read(const char* key, double& v) const
    {
        bool ok = false;
        // A missing key yields an empty string, which fails conversion, so the member keeps the
        // default it already holds.
        const double d = value(key).toDouble(&ok);
        if (ok)
            v = d;
    }
    void read(const char* key, int& v) const
    {
        bool ok = false;
        const int i = value(key).toInt(&ok);
        if (ok)
            v = i;
    }
    void read(const char* key, bool& v) const
    {
        // Booleans go through the int reader, seeded with the current value. "1" or "7" gives true
        // and "0" gives false; unreadable text keeps v as it was.
        int i = v ? 1 : 0;
        read(key, i);
        v = i != 0;
    }

private:
    QString value(const char* key) const
    {
        // When a key appears more than once, the first occurrence wins.
        for (const auto& [k, v] : values_)
            if (k == QLatin1String(key))
                return v;
        return {};
    }
    QList<QPair<QString, QString>> values_;
};

QByteArray bodyHead(quint8 kind, qint64 timeMs, const QByteArray& settings)
{
    QByteArray body;
    put<quint8>(body, kind);
    put<quint8>(body, 0);
    // These four fields are what kBodyHead counts; ParseRecordBody reads them back in the same
    // order.
    put<quint16>(body, static_cast<quint16>(settings.size()));
    put<qint64>(body, timeMs);
    body.append(settings);
    return body;
}

} // namespace

quint32 Crc32(const char* data, qsizetype size)
{
    // The byte table is built once, on the first call. It is the widely used reflected CRC-32,
    // with the register inverted before and after.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    // One table lookup per byte. An empty input gives 0, because the register is inverted twice
    // with nothing in between.
    for (qsizetype i = 0; i < size; ++i)
        crc = table[(crc ^ static_cast<quint8>(data[i])) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QByteArray ScopeRecordBody(const ScopeRecord& record)
{
    const bw::ScopeCapture& c = record.capture;
    const bw::ScopeCaptureSettings& s = c.settings;
    const QByteArray settings = settingsText({{QStringLiteral("HSpanIndex"), QString::number(s.hSpanIndex)},
                                              {QStringLiteral("VSpanIndex"), QString::number(s.vSpanIndex)},
                                              {QStringLiteral("XPos"), number(s.xPos)},
                                              {QStringLiteral("YPos"), number(s.yPos)},
                                              {QStringLiteral("TriggerLevel"), number(s.trigLevel)},
                                              {QStringLiteral("TriggerPos"), number(s.trigPosition)},
                                              {QStringLiteral("TriggerMode"), QString::number(s.trigMode)},
                                              {QStringLiteral("TriggerSlope"), QString::number(s.trigSlope)},
                                              {QStringLiteral("TriggerSource"), QString::number(s.trigSource)}});
    // After the head, a scope body holds decimation (int32), trigger time and window start
    // (doubles), a sample count (uint32), then two bytes per count. For example, 1000 counts with
    // 180 bytes of settings make 12 + 180 + 24 + 2000 = 2216 bytes.
    QByteArray body = bodyHead(kKindScope, record.timeMs, settings);
    put<qint32>(body, c.decimation);
    putDouble(body, c.triggerTime);
    putDouble(body, c.windowStart);
    put<quint32>(body, static_cast<quint32>(c.counts.size()));
    const qsizetype at = body.size();
    body.resize(at + static_cast<qsizetype>(2 * c.counts.size()));
    // Converts the whole count array to little-endian in one call, writing directly into the space
    // just added.
    qToLittleEndian<qint16>(c.counts.data(), static_cast<qsizetype>(c.counts.size()), body.data() + at);
    return body;
}

QByteArray SpectrumRecordBody(const SpectrumRecord& record)
{
    const bw::SpectrumCapture& c = record.capture;
    const bw::SpectrumCaptureSettings& s = c.settings;
    const QByteArray settings = settingsText({{QStringLiteral("CenterF"), number(s.centerFreq)},
                                              {QStringLiteral("Decindex"), QString::number(s.decIndex)},
                                              {QStringLiteral("VSpanIndex"), QString::number(s.vSpanIndex)},
                                              {QStringLiteral("Vref"), number(s.vref)},
                                              {QStringLiteral("WindowType"), QString::number(s.windowType)},
                                              {QStringLiteral("PeakHoldOn"), QString::number(s.peakHold ? 1 : 0)},
                                              {QStringLiteral("AverageEnable"), QString::number(s.average ? 1 : 0)},
                                              {QStringLiteral("AverageN"), QString::number(s.averageN)}});
    QByteArray body = bodyHead(kKindSpectrum, record.timeMs, settings);
    // After the head, a spectrum body holds decimation, centre frequency, window type and a value
    // count, then four bytes per float value.
    put<qint32>(body, c.decimation);
    putDouble(body, c.centerFreq);
    put<qint32>(body, c.windowType);
    put<quint32>(body, static_cast<quint32>(c.values.size()));
    body.reserve(body.size() + static_cast<qsizetype>(4 * c.values.size()));
    for (float v : c.values)
        putFloat(body, v);
    return body;
}

BodyKind ParseRecordBody(const QByteArray& body, ScopeRecord& scope, SpectrumRecord& spectrum)
{
    Cursor in(body);
    const quint8 kind = in.get<quint8>();
    // The flags are read and ignored, so a body with flags set still parses.
    in.get<quint8>(); // flags, none defined
    const quint16 settingsLength = in.get<quint16>();
    const qint64 timeMs = in.get<qint64>();
    // The settings text is read before the kind is looked at, so a body too short for its head and
    // settings is Invalid whatever its kind.
    const Settings settings(in.bytes(settingsLength));
    if (!in.ok())
        return BodyKind::Invalid;

    if (kind == kKindScope) {
        ScopeRecord r;
        r.timeMs = timeMs;
        bw::ScopeCaptureSettings& s = r.capture.settings;
        // These are the keys ScopeRecordBody writes; a missing or unreadable one leaves the
        // ScopeCaptureSettings default.
        settings.read("HSpanIndex", s.hSpanIndex);
        settings.read("VSpanIndex", s.vSpanIndex);
        settings.read("XPos", s.xPos);
        settings.read("YPos", s.yPos);
        settings.read("TriggerLevel", s.trigLevel);
        settings.read("TriggerPos", s.trigPosition);
        settings.read("TriggerMode", s.trigMode);
        settings.read("TriggerSlope", s.trigSlope);
        settings.read("TriggerSource", s.trigSource);
        r.capture.decimation = in.get<qint32>();
        r.capture.triggerTime = in.getDouble();
        r.capture.windowStart = in.getDouble();
        const quint32 n = in.get<quint32>();
        // fits checks the count against the remaining bytes before resize, so a bad count cannot
        // allocate a huge array. Decimation must also lie in 1..65535.
        if (!in.fits(n, 2) || r.capture.decimation < 1 || r.capture.decimation > 65535)
            return BodyKind::Invalid;
        r.capture.counts.resize(n);
        for (quint32 i = 0; i < n; ++i)
            r.capture.counts[i] = in.get<qint16>();
        // Bytes left over after the samples also make the body Invalid: the layout must match
        // exactly.
        if (!in.ok() || in.left() != 0)
            return BodyKind::Invalid;
        // The output is written only on success; after any Invalid return, scope and spectrum are
        // untouched.
        scope = std::move(r);
        return BodyKind::Scope;
    }
    if (kind == kKindSpectrum) {
        SpectrumRecord r;
        r.timeMs = timeMs;
        bw::SpectrumCaptureSettings& s = r.capture.settings;
        settings.read("CenterF", s.centerFreq);
        settings.read("Decindex", s.decIndex);
        settings.read("VSpanIndex", s.vSpanIndex);
        settings.read("Vref", s.vref);
        settings.read("WindowType", s.windowType);
        settings.read("PeakHoldOn", s.peakHold);
        settings.read("AverageEnable", s.average);
        settings.read("AverageN", s.averageN);
        r.capture.decimation = in.get<qint32>();
        r.capture.centerFreq = in.getDouble();
        r.capture.windowType = in.get<qint32>();
        const quint32 n = in.get<quint32>();
        if (!in.fits(n, 4) || r.capture.decimation < 1 || r.capture.decimation > 65535)
            return BodyKind::Invalid;
        r.capture.values.resize(n);
        for (quint32 i = 0; i < n; ++i)
            r.capture.values[i] = in.getFloat();
        if (!in.ok() || in.left() != 0)
            return BodyKind::Invalid;
        spectrum = std::move(r);
        return BodyKind::Spectrum;
    }
    // Unknown is distinct from Invalid: the record's checksum matched, so the reader skips the
    // record instead of stopping there.
    return BodyKind::Unknown; // a kind of a later program: skipped
}

// ---- writing ------------------------------------------------------------------------------------

RecordingWriter::~RecordingWriter()
{
    // Every complete record has already been handed to the file, because the file is opened
    // unbuffered.
    Close();
}

bool RecordingWriter::Open(const QString& path, qint64 startTimeMs, QString& error)
{
    // Opening again closes any earlier file first.
    Close();
    file_.setFileName(path);
    // Unbuffered, so each record goes to the operating system as soon as it is written. Truncate
    // starts an existing file afresh.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        error = file_.errorString();
        return false;
    }
    QByteArray header(kRecordingMagic, sizeof kRecordingMagic);
    put<quint16>(header, kRecordingVersion);
    put<quint16>(header, static_cast<quint16>(kRecordingHeaderSize));
    put<qint64>(header, startTimeMs);
    // Zero padding fills the header up to kRecordingHeaderSize; the reader skips to the header
    // size stored in the file.
    header.append(QByteArray(kRecordingHeaderSize - header.size(), '\0'));
    if (file_.write(header) != header.size()) {
        error = file_.errorString();
        file_.close();
        return false;
    }
    // size_ marks the end of the last whole record, and appendBody trims the file back to it when
    // a write falls short.
    size_ = header.size();
    captures_ = 0;
    return true;
}

bool RecordingWriter::Append(const ScopeRecord& record, QString& error)
{
    return appendBody(ScopeRecordBody(record), error);
}

bool RecordingWriter::Append(const SpectrumRecord& record, QString& error)
{
    return appendBody(SpectrumRecordBody(record), error);
}

bool RecordingWriter::appendBody(const QByteArray& body, QString& error)
{
    if (!file_.isOpen()) {
        error = QStringLiteral("The recording file is not open");
        return false;
    }
    QByteArray record;
    record.reserve(body.size() + 8);
    // The record frame is a 4-byte body length, the body, and a 4-byte CRC of the body alone. A
    // 2216-byte body therefore takes 2224 bytes on disk.
    put<quint32>(record, static_cast<quint32>(body.size()));
    record.append(body);
    put<quint32>(record, Crc32(body.constData(), body.size()));
    if (file_.write(record) != record.size()) {
        error = file_.errorString();
        // A short write may come with no reason from the file, so a fixed message keeps error from
        // being empty.
        if (error.isEmpty())
            error = QStringLiteral("Not everything could be written");
        file_.resize(size_); // take the partial record back off: the file ends at a whole record
        return false;
    }
    size_ += record.size();
    ++captures_;
    return true;
}

void RecordingWriter::Close()
{
    if (file_.isOpen())
        file_.close();
}

// ---- reading ------------------------------------------------------------------------------------

RecordingReader::Opened RecordingReader::Open(const QString& path, QString& message)
{
    // Opening again drops the previous index and start time.
    Close();
    message.clear();
    const QString name = QFileInfo(path).fileName();
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly)) {
        message = QStringLiteral("%1 cannot be read: %2").arg(name, file_.errorString());
        return Opened::CannotOpen;
    }
    const QByteArray header = file_.read(kRecordingHeaderSize);
    // The 12-byte minimum makes sure the version and header size read at offsets 8 and 10 lie
    // inside what was read.
    if (header.size() < 12 || std::memcmp(header.constData(), kRecordingMagic, sizeof kRecordingMagic) != 0) {
        message = QStringLiteral("%1 is not a Benchware recording.").arg(name);
        file_.close();
        return Opened::NotRecording;
    }
    const quint16 version = qFromLittleEndian<quint16>(header.constData() + 8);
    const quint16 headerSize = qFromLittleEndian<quint16>(header.constData() + 10);
    // Version is checked before header size, so a newer file with a larger header gets the upgrade
    // message instead of "not a recording".
    if (version > kRecordingVersion) {
        message = QStringLiteral("%1 was written in recording format %2 by a newer version of Benchware. This "
                                 "version reads format %3 and older: open the file with a newer version.")
                      .arg(name)
                      .arg(version)
                      .arg(kRecordingVersion);
        file_.close();
        return Opened::NewerVersion;
    }
    // Version 0 is refused, as is a stored header size smaller than this program's or a file
    // shorter than the header. A larger stored size is accepted, and the seek below skips the
    // extra bytes.
    if (version == 0 || headerSize < kRecordingHeaderSize || header.size() < kRecordingHeaderSize) {
        message = QStringLiteral("%1 is not a Benchware recording.").arg(name);
        file_.close();
        return Opened::NotRecording;
    }
    startTimeMs_ = qFromLittleEndian<qint64>(header.constData() + 12);
    file_.seek(headerSize);

    // Every record through its checksum; the first that fails ends the index.
    QString damage;
    // at is the file offset of the current record's length field; the indexed offset is at + 4,
    // where the body starts.
    qint64 at = headerSize;
    for (;;) {
        const QByteArray length = file_.read(4);
        // Reading nothing here means the file ended exactly after a whole record.
        if (length.isEmpty())
            break; // the end, at a whole record
        const quint32 bodyLength = length.size() == 4 ? qFromLittleEndian<quint32>(length.constData()) : 0;
        QByteArray body, crc;
        // The length is bounded before any read, so a corrupt value cannot request a read larger
        // than kMaxRecordBody.
        if (length.size() == 4 && bodyLength >= kBodyHead && bodyLength <= kMaxRecordBody) {
            body = file_.read(bodyLength);
            crc = file_.read(4);
        }
        if (length.size() < 4 || body.size() != static_cast<qsizetype>(bodyLength) || crc.size() < 4) {
            // A length out of bounds is reported as damage. A short length, body or checksum is
            // reported as a file cut off in the middle of a record.
            damage = bodyLength > kMaxRecordBody || (length.size() == 4 && bodyLength < kBodyHead)
                         ? QStringLiteral("is damaged after")
                         : QStringLiteral("ends in the middle of the capture that follows");
            break;
        }
        ScopeRecord scope;
        SpectrumRecord spectrum;
        // The body is parsed only when its checksum matches; a mismatch counts as Invalid.
        const BodyKind kind = qFromLittleEndian<quint32>(crc.constData()) == Crc32(body.constData(), body.size())
                                  ? ParseRecordBody(body, scope, spectrum)
                                  : BodyKind::Invalid;
        if (kind == BodyKind::Invalid) {
            damage = QStringLiteral("is damaged after");
            break;
        }
        // Unknown kinds are skipped: at still advances past them, but no entry is indexed and they
        // are not counted.
        if (kind == BodyKind::Scope)
            scope_.push_back({at + 4, bodyLength, scope.timeMs});
        else if (kind == BodyKind::Spectrum)
            spectrum_.push_back({at + 4, bodyLength, spectrum.timeMs});
        // 8 covers the length field and the checksum around the body.
        at += 8 + bodyLength;
    }
    // On damage, the file stays open and the index keeps the records before the bad one, so they
    // can still be read.
    if (damage.isEmpty())
        return Opened::Whole;
    const int whole = static_cast<int>(scope_.size() + spectrum_.size());
    // %3 appears twice and both take whole. For example: "session.nkrec is damaged after 12 whole
    // captures (at byte 30000). The 12 captures before that are open."
    message = QStringLiteral("%1 %2 %3 whole captures (at byte %4). The %3 captures before that are open.")
                  .arg(name, damage)
                  .arg(whole)
                  .arg(at);
    return Opened::Damaged;
}

void RecordingReader::Close()
{
    if (file_.isOpen())
        file_.close();
    scope_.clear();
    spectrum_.clear();
    startTimeMs_ = 0;
}

int RecordingReader::Count(Instrument instrument) const
{
    return static_cast<int>(instrument == Instrument::Scope ? scope_.size() : spectrum_.size());
}

qint64 RecordingReader::TimeOf(Instrument instrument, int index) const
{
    const auto& entries = instrument == Instrument::Scope ? scope_ : spectrum_;
    // An index out of range gives 0, the same value as an unknown time.
    return index >= 0 && index < static_cast<int>(entries.size()) ? entries[static_cast<std::size_t>(index)].timeMs : 0;
}

bool RecordingReader::readBody(const Entry& entry, QByteArray& body)
{
    // Each read checks the checksum again rather than trusting the index, so a file changed on
    // disk since Open yields false instead of wrong data.
    if (!file_.isOpen() || !file_.seek(entry.offset))
        return false;
    body = file_.read(entry.length);
    const QByteArray crc = file_.read(4);
    return body.size() == static_cast<qsizetype>(entry.length) && crc.size() == 4 &&
           qFromLittleEndian<quint32>(crc.constData()) == Crc32(body.constData(), body.size());
}

bool RecordingReader::Read(int index, ScopeRecord& record)
{
    if (index < 0 || index >= static_cast<int>(scope_.size()))
        return false;
    QByteArray body;
    // Parsing needs an output for the other instrument, which is thrown away. The kind must match
    // the list being read, or the call returns false.
    SpectrumRecord unused;
    return readBody(scope_[static_cast<std::size_t>(index)], body) &&
           ParseRecordBody(body, record, unused) == BodyKind::Scope;
}

bool RecordingReader::Read(int index, SpectrumRecord& record)
{
    if (index < 0 || index >= static_cast<int>(spectrum_.size()))
        return false;
    QByteArray body;
    ScopeRecord unused;
    return readBody(spectrum_[static_cast<std::size_t>(index)], body) &&
           ParseRecordBody(body, unused, record) == BodyKind::Spectrum;
}

} // namespace bw::capture
