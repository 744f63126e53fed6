/*
 * Turns oscilloscope captures into a capped list of described line events for the decoding panel.
 * Captures reach Decode from the scope listener (ScopeCaptured), from DecodeRecording, or by a
 * direct call. Decode converts counts to volts, runs DecodeCapture with the current options,
 * builds each entry's title and details with Describe, feeds whole bursts and pauses to
 * learnCadence, trims the list and then tells the linked view. seen keeps content hashes of
 * decoded captures so that a capture replayed from the history is not listed again. Text and
 * SaveText render the same entries and cadences as plain text.
 */
#include "cls_LineDecode.h"

#include "RecordingFile.h"
#include "SectionText.h"
#include "UiService.h"
#include "cls_DSO.h"
#include "nkdsp_bind.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

namespace bw::decode {

// Section name shared by InitSettings and SaveSettings.
const QString cls_LineDecode::kSection = QStringLiteral("LINE_DECODE");

namespace {

// Size of the FIFO of hashes that seen keeps; past it the oldest hash is forgotten, so a capture
// older than the last 4096 decoded would be listed again from the history.
constexpr std::size_t kSeenKept = 4096; // captures remembered as decoded

QString seconds(double s)
{
    return QString::number(s, 'f', 2) + QStringLiteral(" s");
}

QString millis(double s)
{
    // Rounds to whole milliseconds: 0.0434 s gives "43 ms".
    return QString::number(std::lround(s * 1000)) + QStringLiteral(" ms");
}

QString db(double v)
{
    return QString::number(v, 'f', 1) + QStringLiteral(" dBV");
}

// "2.00 s", "≥ 1.20 s" for an event the capture cut.
QString duration(const LineEvent& e, bool inMillis)
{
    const QString d = inMillis ? millis(e.Duration()) : seconds(e.Duration());
    // A cut event lasted longer than the capture shows, so its measured length is only a lower
    // bound, hence the "≥ " prefix.
    return e.cutStart || e.cutEnd ? QStringLiteral("≥ ") + d : d;
}

QString spans(const LineEvent& e)
{
    if (e.cutStart && e.cutEnd)
        return QStringLiteral(" (spans captures: began before and goes on after this one)");
    if (e.cutStart)
        return QStringLiteral(" (spans captures: began before this one)");
    if (e.cutEnd)
        return QStringLiteral(" (spans captures: goes on after this one)");
    return {};
}

QString clockText(qint64 ms)
{
    // A time of 0 or less, such as configuration data or an unknown history time, shows as dashes
    // rather than as the 1970 epoch.
    return ms > 0 ? QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("hh:mm:ss.zzz"))
                  : QStringLiteral("--:--:--.---");
}

QString hexBytes(const std::vector<std::uint8_t>& bytes)
{
    QString out;
    for (std::uint8_t b : bytes)
        out += QStringLiteral("%1 ").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return out.trimmed();
}

QString toneName(ToneKind kind)
{
    return QString::fromStdString(ToneKindName(kind));
}

} // namespace

// Registers with the scope at once, so captures are heard from construction on; clock_ is the wall
// clock until SetClock replaces it.
cls_LineDecode::cls_LineDecode(cls_DSO& dso)
    : dso_(dso), clock_([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    dso_.AddCaptureListener(this);
}

cls_LineDecode::~cls_LineDecode()
{
    // Unregisters so the scope does not call a destroyed listener.
    dso_.RemoveCaptureListener(this);
}

void cls_LineDecode::InitSettings(fil_CfgFile& file)
{
    bw::cfg::SectionReader in(file, kSection);
    options_.callerId = in.flag("CallerId", QStringLiteral("1"));
    options_.dtmf = in.flag("Dtmf", QStringLiteral("1"));
    options_.tones = in.flag("Tones", QStringLiteral("1"));
    options_.ringing = in.flag("Ringing", QStringLiteral("1"));
    const int standard = in.integer("FskStandard", QStringLiteral("0"));
    // 1 and 2 select one standard; 0 and any other value read as automatic.
    options_.standard = standard == 1 ? FskStandard::Bell202 : standard == 2 ? FskStandard::V23 : FskStandard::Auto;
}

void cls_LineDecode::SaveSettings(fil_CfgFile& file) const
{
    auto out = bw::cfg::SectionWriter::settings(file, kSection);
    out.flag("CallerId", options_.callerId);
    out.flag("Dtmf", options_.dtmf);
    out.flag("Tones", options_.tones);
    out.flag("Ringing", options_.ringing);
    // The cast writes the enum's position (Auto 0, Bell202 1, V23 2), which is the numbering
    // InitSettings reads back; reordering FskStandard would change the meaning of saved settings.
    out.integer("FskStandard", static_cast<int>(options_.standard));
}

bool cls_LineDecode::LongRecords() const
{
    // Any point count of 8192 or more counts as long, even one set elsewhere.
    return dso_.NumPacketPoints() >= 8192;
}

void cls_LineDecode::SetLongRecords(bool on)
{
    dso_.SetNumPacketPoints(on ? 8192 : 2048);
}

void cls_LineDecode::Clear()
{
    // Empties entries, cadences and seen hashes together, so a capture replayed from the history
    // after a clear is listed again; the view then rebuilds from nothing.
    entries_.clear();
    cadences_.clear();
    seen_.clear();
    seenOrder_.clear();
    if (view_) {
        view_->EntriesCleared();
        view_->StatusChanged();
    }
}

// ---- decoding --------------------------------------------------------------------------------------------

void cls_LineDecode::ScopeCaptured(const bw::ScopeCapture& capture, bw::CaptureOrigin origin)
{
    // While the panel is closed nothing is decoded or remembered as seen.
    if (!active_)
        return;
    switch (origin) {
    case bw::CaptureOrigin::Live:
        // Live captures are stamped with the clock at arrival.
        Decode(capture, QStringLiteral("live"), clock_());
        break;
    case bw::CaptureOrigin::Loaded:
        // Configuration data has no arrival time; 0 makes its stamp show as dashes.
        Decode(capture, QStringLiteral("configuration"), 0);
        break;
    case bw::CaptureOrigin::History:
        if (!seen(capture)) // a capture decoded when it arrived is not listed twice
            Decode(capture, QStringLiteral("history"), shownTime_ ? shownTime_() : 0);
        break;
    }
}

// Remembers the capture by its contents; true when it was decoded before.
bool cls_LineDecode::seen(const bw::ScopeCapture& capture)
{
    // 64-bit FNV-1a over the raw sample counts, the decimation and the trigger time, so two
    // captures match only when all these bytes match.
    quint64 h = 1469598103934665603ull; // FNV-1a
    const auto mix = [&h](const void* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            h ^= static_cast<const unsigned char*>(data)[i];
            h *= 1099511628211ull;
        }
    };
    mix(capture.counts.data(), capture.counts.size() * sizeof(std::int16_t));
    mix(&capture.decimation, sizeof capture.decimation);
    mix(&capture.triggerTime, sizeof capture.triggerTime);
    // insert fails when the hash is already held, meaning the capture was decoded before; nothing
    // else changes then.
    if (!seen_.insert(h).second)
        return true;
    seenOrder_.push_back(h);
    // seenOrder_ keeps insertion order so that the oldest hash is evicted first once more than
    // kSeenKept are held.
    if (seenOrder_.size() > kSeenKept) {
        seen_.erase(seenOrder_.front());
        seenOrder_.pop_front();
    }
    return false;
}

void cls_LineDecode::Decode(const bw::ScopeCapture& capture, const QString& source, qint64 captureTimeMs)
{
    // An empty capture or a non-positive decimation is skipped before anything changes, the status
    // and notes included.
    if (capture.counts.empty() || capture.decimation <= 0)
        return;
    // Registers the capture whatever its origin, so a live or recorded capture later shown from
    // the history is not listed twice.
    seen(capture);
    std::vector<double> volts(capture.counts.size());
    for (std::size_t i = 0; i < volts.size(); ++i)
        volts[i] = capture.Volts(i);
    CaptureDecode decoded;
    // Notes describe only the last capture, so they are emptied each time.
    notes_.clear();
    try {
        decoded = DecodeCapture(volts.data(), volts.size(), capture.SampleRate(), options_);
    } catch (const nkdsp::BindError& e) {
        // When NKDsp1 cannot be bound, decoded stays empty, so no events follow and the bind error
        // text is the capture's only note.
        notes_ << QString::fromStdString(e.what());
    }
    for (const std::string& note : decoded.notes)
        notes_ << QString::fromStdString(note);

    // Index of the first new entry, handed to the view.
    const int first = Count();
    for (const LineEvent& e : decoded.events) {
        DecodedEntry entry;
        entry.captureTimeMs = captureTimeMs;
        entry.offset = e.start;
        // offset is the position within the capture; time shifts it onto the scope's axis by the
        // time of sample 0.
        entry.time = capture.TimeOf(0) + e.start;
        entry.source = source;
        entry.event = e;
        Describe(e, entry.title, entry.details, entry.bad);
        entries_.push_back(std::move(entry));
        // Cadences are updated in event order, so the last whole burst or pause of a capture wins.
        learnCadence(e);
    }
    bool dropped = false;
    // Entries beyond kMaxEntries are dropped from the front.
    while (entries_.size() > static_cast<std::size_t>(kMaxEntries)) {
        entries_.pop_front();
        dropped = true;
    }
    // With 8192 samples at 6510 samples/s this reads "1.26 s at 6510 samples/s".
    captureStatus_ = QStringLiteral("Last capture %1 (%2): %3 at %4 samples/s, %5 events")
                         .arg(clockText(captureTimeMs), source,
                              seconds(static_cast<double>(capture.counts.size()) / capture.SampleRate()))
                         .arg(std::lround(capture.SampleRate()))
                         .arg(decoded.events.size());
    if (view_) {
        // Dropping shifts every index, so the view is rebuilt from 0 instead of being told about
        // the new tail; with nothing added and nothing dropped, only the status is refreshed.
        if (dropped) {
            view_->EntriesCleared();
            view_->EntriesAdded(0);
        } else if (Count() > first) {
            view_->EntriesAdded(first);
        }
        view_->StatusChanged();
    }
}

bool cls_LineDecode::DecodeRecording(const QString& path, QString& message)
{
    bw::capture::RecordingReader reader;
    const auto opened = reader.Open(path, message);
    // A damaged file is still decoded, and message tells of the damage; any other result refuses
    // the file.
    if (opened != bw::capture::RecordingReader::Opened::Whole &&
        opened != bw::capture::RecordingReader::Opened::Damaged)
        return false;
    const QString source = QStringLiteral("recording ") + QFileInfo(path).fileName();
    const int count = reader.Count(bw::capture::Instrument::Scope);
    for (int i = 0; i < count; ++i) {
        bw::capture::ScopeRecord record;
        // The first record that cannot be read ends the loop, yet the call still returns true with
        // what was decoded so far.
        if (!reader.Read(i, record))
            break;
        // Decode runs here whatever Active says.
        Decode(record.capture, source, record.timeMs);
        // Runs after records 31, 63, 95 and so on, once every 32 decodes.
        if (i % 32 == 31)
            bw::ui::service().processEvents(); // a long recording keeps the windows painted
    }
    return true;
}

// ---- cadences ------------------------------------------------------------------------------------------------

void cls_LineDecode::learnCadence(const LineEvent& e)
{
    if (e.cutStart || e.cutEnd)
        return; // only whole bursts and pauses measure a cadence
    switch (e.kind) {
    case LineEvent::Ring:
        // Each name keeps only its latest whole values: Ring sets the on time and the frequency,
        // RingPause the off time.
        cadences_[QStringLiteral("Ringing")].on = e.Duration();
        cadences_[QStringLiteral("Ringing")].hz = e.ringHz;
        break;
    case LineEvent::RingPause:
        cadences_[QStringLiteral("Ringing")].off = e.Duration();
        break;
    case LineEvent::Tone:
        // Tones are keyed by display name, so Busy, Reorder and "Busy or reorder" keep separate
        // cadences.
        cadences_[toneName(e.tone)].on = e.Duration();
        break;
    case LineEvent::ToneGap:
        cadences_[toneName(e.tone)].off = e.Duration();
        break;
    default:
        break;
    }
}

QStringList cls_LineDecode::CadenceSummary() const
{
    QStringList out;
    // std::map yields the names in sorted order. A value still at -1 was never measured whole, for
    // example "Ringing 20.0 Hz: 2.00 s on, off not yet measured whole".
    for (const auto& [name, c] : cadences_) {
        QString line = name;
        if (name == QLatin1String("Ringing") && c.hz > 0)
            line += QStringLiteral(" %1 Hz").arg(QString::number(c.hz, 'f', 1));
        line += QStringLiteral(": ") + (c.on >= 0 ? seconds(c.on) + QStringLiteral(" on") : QStringLiteral("on not yet measured whole"));
        line += QStringLiteral(", ") + (c.off >= 0 ? seconds(c.off) + QStringLiteral(" off") : QStringLiteral("off not yet measured whole"));
        out << line;
    }
    return out;
}

// ---- texts --------------------------------------------------------------------------------------------------

void cls_LineDecode::Describe(const LineEvent& e, QString& title, QStringList& details, bool& bad)
{
    // Outputs are reset first, so a reused details list or flag carries nothing over.
    details.clear();
    bad = false;
    switch (e.kind) {
    case LineEvent::CallerId: {
        const QString standard = QString::fromStdString(FskStandardName(e.standard));
        const CallerIdFrame& m = e.message;
        // A negative type marks a burst with no message; it gets no parameters but still the
        // framing line below.
        if (m.type < 0) {
            title = QStringLiteral("Caller ID burst (%1): channel seizure, no message").arg(standard);
        } else {
            title = QStringLiteral("Caller ID (%1), %2: ").arg(standard, QString::fromStdString(CallerIdTypeName(m.type)));
            // A message is valid only with a good checksum and no framing errors; a complete one
            // failing either is bad, and so is one cut short.
            if (m.checksumOk && e.framingErrors == 0) {
                title += QStringLiteral("checksum OK");
            } else if (m.complete) {
                bad = true;
                title += m.checksumOk ? QStringLiteral("FRAMING ERRORS, not a valid message")
                                      : QStringLiteral("CHECKSUM ERROR, not a valid message");
            } else {
                bad = true;
                // The expected total is the length field plus 3: length 20 gives "of 23 bytes",
                // and a negative length gives "?".
                title += QStringLiteral("incomplete, %1 of %2 bytes")
                             .arg(m.bytes.size())
                             .arg(m.length >= 0 ? QString::number(m.length + 3) : QStringLiteral("?"));
            }
            for (const CallerIdParameter& p : m.parameters)
                details << QString::fromStdString(p.name) + QStringLiteral(": ") + QString::fromStdString(p.value);
        }
        // Seizure and mark counts are listed for every caller-ID event, with or without a message.
        QString framing = QStringLiteral("Channel seizure %1 bits, mark %2 bits").arg(e.seizureBits).arg(e.markBits);
        if (e.framingErrors > 0)
            framing += QStringLiteral(", %1 framing errors").arg(e.framingErrors);
        details << framing;
        if (!m.bytes.empty())
            details << QStringLiteral("Bytes: ") + hexBytes(m.bytes);
        break;
    }
    case LineEvent::Dtmf:
        title = QStringLiteral("DTMF %1: %2").arg(QChar::fromLatin1(e.digit), duration(e, true));
        // Twist gets an explicit sign for zero and above, so it reads "+2.0" or "-3.5".
        details << QStringLiteral("%1 Hz %2, %3 Hz %4, twist %5 dB")
                       .arg(e.lowHz)
                       .arg(db(e.lowDbv))
                       .arg(e.highHz)
                       .arg(db(e.highDbv))
                       .arg((e.twistDb >= 0 ? QStringLiteral("+") : QString()) + QString::number(e.twistDb, 'f', 1));
        break;
    case LineEvent::Tone:
        title = QStringLiteral("%1: %2 + %3 Hz, %4 on").arg(toneName(e.tone)).arg(e.lowHz).arg(e.highHz).arg(duration(e, false));
        details << QStringLiteral("%1 Hz %2, %3 Hz %4").arg(e.lowHz).arg(db(e.lowDbv)).arg(e.highHz).arg(db(e.highDbv));
        break;
    case LineEvent::ToneGap:
        title = QStringLiteral("%1: %2 off").arg(toneName(e.tone), duration(e, false));
        break;
    case LineEvent::Ring:
        title = QStringLiteral("Ringing: %1 Hz, %2 V rms, %3 on")
                    .arg(QString::number(e.ringHz, 'f', 1), QString::number(e.ringVrms, 'f', 2), duration(e, false));
        break;
    case LineEvent::RingPause:
        title = QStringLiteral("Ring pause: %1").arg(duration(e, false));
        break;
    }
    // Any kind gets the spans-captures note when it is cut at either edge.
    title += spans(e);
}

QString cls_LineDecode::Text() const
{
    // The heading carries the time of the export, not that of any capture.
    QString text = QStringLiteral("Benchware line decoding, %1\n")
                       .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    for (const QString& c : CadenceSummary())
        text += QStringLiteral("Cadence: ") + c + u'\n';
    text += u'\n';
    for (const DecodedEntry& e : entries_) {
        // Each line starts with the arrival time and offset; details are indented by the stamp's
        // width so they line up under the title.
        const QString stamp = QStringLiteral("%1 +%2 s  ").arg(clockText(e.captureTimeMs), QString::number(e.offset, 'f', 3));
        text += stamp + e.title + QStringLiteral("  [") + e.source + QStringLiteral("]\n");
        for (const QString& d : e.details)
            text += QString(stamp.size(), u' ') + d + u'\n';
    }
    return text;
}

bool cls_LineDecode::SaveText(const QString& path, QString& error) const
{
    QSaveFile file(path);
    const QByteArray bytes = Text().toUtf8();
    // QSaveFile replaces the target only on commit, so a failed open, a short write or a failed
    // commit leaves any existing file as it was and reports the error.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace bw::decode
