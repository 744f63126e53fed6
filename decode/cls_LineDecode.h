#pragma once
// The model of the line decoding panel: while the panel is open it decodes every
// oscilloscope capture it hears of (live ones, the data of a loaded configuration
// file, captures shown from the history or a recording, or every capture of a
// recording file at once) and keeps the events in a list with their time stamps:
// the time the capture arrived and where in the capture the event lies. An event
// that reaches the edge of its capture says that it spans captures. It also keeps
// the cadences measured whole (ringing, call-progress tones) across captures, and
// gives the list as text to copy or save.
//
// Qt Core; the panel window is its view.

#include "LineDecoder.h"
#include "ScopeCapture.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <set>

class cls_DSO;
class fil_CfgFile;

namespace bw::decode {

// What the panel shows of the model.
class LineDecodeView {
public:
    virtual ~LineDecodeView() = default;
    // Entries from `first` on are new (after a clear, from 0).
    virtual void EntriesAdded(int first) = 0;
    virtual void EntriesCleared() = 0;
    // The capture line, the notes and the cadence summary changed.
    virtual void StatusChanged() = 0;
};

// One row of the list.
struct DecodedEntry {
    qint64 captureTimeMs = 0; // when the capture arrived; 0 when not known
    double offset = 0;        // seconds from the capture's first sample to the event
    double time = 0;          // the event's start on the scope's time axis (from the trigger instant)
    QString source;           // "live", "history", "configuration", "recording session.nkrec"
    LineEvent event;
    QString title;            // "Caller ID (Bell 202), MDMF call setup: checksum OK"
    QStringList details;      // "Number: 5551234567", ...
    bool bad = false;         // a message that failed its checksum or its framing
};

class cls_LineDecode : public bw::ScopeCaptureListener {
public:
    static constexpr int kMaxEntries = 5000; // the oldest go beyond this
    static const QString kSection;           // "LINE_DECODE" in settings.dat

    // Listens to the scope from here on; it must outlive this object.
    explicit cls_LineDecode(cls_DSO& dso);
    ~cls_LineDecode() override;

    // Decoding runs only while the panel is open.
    bool Active() const { return active_; }
    void SetActive(bool active) { active_ = active; }
    const DecodeOptions& Options() const { return options_; }
    void SetOptions(const DecodeOptions& options) { options_ = options; }
    void InitSettings(fil_CfgFile& file);
    void SaveSettings(fil_CfgFile& file) const;

    // Long records (8192 samples instead of 2048) let a capture of a second
    // keep enough samples for caller ID: the unit's DSO.NumPts.
    bool LongRecords() const;
    void SetLongRecords(bool on);

    int Count() const { return static_cast<int>(entries_.size()); }
    const DecodedEntry& Entry(int index) const { return entries_[static_cast<std::size_t>(index)]; }
    void Clear();

    // Decodes one capture (whatever Active says) and appends its events.
    void Decode(const bw::ScopeCapture& capture, const QString& source, qint64 captureTimeMs);
    // Decodes every oscilloscope capture of a recording file in turn. False
    // (with the reason) when the file is refused; `message` also tells of damage.
    bool DecodeRecording(const QString& path, QString& message);

    // "Last capture 12:01:02.345 (live): 1.20 s at 6510 samples/s, 3 events".
    QString CaptureStatus() const { return captureStatus_; }
    // Decoders the last capture was too slow for.
    QStringList Notes() const { return notes_; }
    // Cadences measured whole so far: "Ringing 20.0 Hz: 2.00 s on, 4.00 s off".
    QStringList CadenceSummary() const;

    // The list as text: a heading, then a line per event with its details indented.
    QString Text() const;
    bool SaveText(const QString& path, QString& error) const;

    void LinkView(LineDecodeView* view) { view_ = view; }
    void UnlinkView() { view_ = nullptr; }
    // The clock that stamps live captures (ms since 1970) and where the time of a
    // capture shown from the history comes from; tests and the program set them.
    void SetClock(std::function<qint64()> clock) { clock_ = std::move(clock); }
    void SetShownTime(std::function<qint64()> shownTime) { shownTime_ = std::move(shownTime); }

    void ScopeCaptured(const bw::ScopeCapture& capture, bw::CaptureOrigin origin) override;

    // The title and detail lines of an event (duration marks, "spans captures" notes).
    static void Describe(const LineEvent& event, QString& title, QStringList& details, bool& bad);

private:
    struct Cadence {
        double on = -1, off = -1; // last whole on and off times, seconds
        double hz = 0;
    };
    void learnCadence(const LineEvent& event);
    bool seen(const bw::ScopeCapture& capture);

    cls_DSO& dso_;
    bool active_ = false;
    DecodeOptions options_;
    std::deque<DecodedEntry> entries_;
    QString captureStatus_;
    QStringList notes_;
    std::map<QString, Cadence> cadences_; // by name: "Ringing", "Busy", ...
    std::set<quint64> seen_;
    std::deque<quint64> seenOrder_;
    LineDecodeView* view_ = nullptr;
    std::function<qint64()> clock_;
    std::function<qint64()> shownTime_;
};

} // namespace bw::decode
