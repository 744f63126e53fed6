#pragma once
// The capture history: the last captures of both instruments kept in a ring
// (how many is a preference; the memory is bounded by it), a kept capture shown
// again in its instrument's window (the "history" state: the instrument is
// stopped and its display holds the capture), playback through them, the
// recording of every capture to a file and the opening of such a file to step
// through it in the same way.
//
// Qt Core: it hears of captures through the models' capture listeners, shows
// them through the models' ShowCapture and tells the windows through their
// history views. Message boxes go through the UI service.

#include "CaptureRecord.h"
#include "CsvExport.h"
#include "RecordingFile.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <deque>
#include <functional>

class cls_DSO;
class cls_SpectAna;
class fil_CfgFile;

namespace bw::capture {

// What an instrument window shows of its history.
class HistoryView {
public:
    virtual ~HistoryView() = default;
    // The history state, the capture shown or the number kept changed.
    virtual void HistoryChanged() = 0;
};

// What the main window shows of recording.
class RecordingView {
public:
    virtual ~RecordingView() = default;
    // Recording started or stopped, or a recording was opened or closed.
    virtual void RecordingChanged() = 0;
};

class cls_CaptureHistory : public QObject, public bw::ScopeCaptureListener, public bw::SpectrumCaptureListener {
    Q_OBJECT
public:
    static constexpr int kDefaultCount = 100;
    static constexpr int kMaxCount = 1000;
    static const QString kSection; // "CAPTURE_HISTORY" in settings.dat

    // Listens to both models from here on; they must outlive this object.
    cls_CaptureHistory(cls_DSO& dso, cls_SpectAna& analyzer);
    ~cls_CaptureHistory() override;

    // ---- preferences (settings.dat) ----
    void InitSettings(fil_CfgFile& file);
    void SaveSettings(fil_CfgFile& file) const;
    // Captures kept per instrument, 1 .. kMaxCount; fewer drops the oldest at once.
    int Count() const { return count_; }
    void SetCount(int count);
    // The folder the recording dialogs start in.
    QString RecordingFolder() const { return folder_; }
    void SetRecordingFolder(const QString& folder) { folder_ = folder; }

    // ---- history of one instrument ----
    // Captures in the source stepped through: the ring, or the opened recording.
    int Size(Instrument instrument) const;
    bool InHistory(Instrument instrument) const { return state(instrument).inHistory; }
    // The capture shown (0 = the oldest), while in history.
    int Position(Instrument instrument) const { return state(instrument).position; }
    // Shows capture `index` of the source: the instrument is stopped first when it
    // runs. False when there is no such capture.
    bool ShowAt(Instrument instrument, int index);
    // One capture back or on; from the live state, back starts at the newest.
    void StepOlder(Instrument instrument);
    void StepNewer(Instrument instrument);
    // Leaves the history state; with a unit connected the instrument runs again.
    void Live(Instrument instrument);
    // Steps on through the captures at their own pace (at most one a second,
    // at least a tenth of a second apart) until the newest.
    void SetPlaying(Instrument instrument, bool play);
    bool Playing(Instrument instrument) const { return state(instrument).player.isActive(); }
    // "History 3/20  12:01:02.345", "session.nkrec 12/340  12:01:02.345", "Live, 20 kept".
    QString StateText(Instrument instrument) const;
    // Where the trace on display comes from, for an export.
    CsvSource ShownSource(Instrument instrument) const;
    // The settings the displayed data were taken with: the kept capture's in
    // history, else the instrument's own.
    bw::ScopeCaptureSettings ShownScopeSettings() const;
    bw::SpectrumCaptureSettings ShownSpectrumSettings() const;
    // The trace on display as CSV, with the shown capture's settings and source:
    // the scope's displayed view or whole capture, the spectrum (`range` aside).
    QByteArray Csv(Instrument instrument, ScopeRange range = ScopeRange::View) const;

    // ---- recording ----
    // Appends every capture of both instruments to a new file at `path` until
    // stopped. A write that fails (a full disk) ends the recording with a message;
    // the file then holds every capture written before.
    bool StartRecording(const QString& path, QString& error);
    void StopRecording();
    bool IsRecording() const { return writer_.IsOpen(); }
    QString RecordingPath() const { return writer_.Path(); }
    qint64 RecordedBytes() const { return writer_.Bytes(); }
    int RecordedCaptures() const { return writer_.Captures(); }
    qint64 RecordingElapsedMs() const { return IsRecording() ? recordingClock_.elapsed() : 0; }
    // "Recording session.nkrec  00:01:23  1.2 MB  840 captures" (empty when not recording).
    QString RecordingStatusText() const;

    // ---- opened recordings ----
    // Opens a recording to step through: both instruments show its first
    // capture. A damaged file opens up to its last whole capture; `message` then
    // says so (and says why a file is refused). False when nothing was opened.
    bool OpenRecording(const QString& path, QString& message);
    void CloseRecording();
    bool HasOpenRecording() const { return reader_.IsOpen(); }
    QString OpenRecordingPath() const { return reader_.Path(); }

    // ---- views ----
    void LinkView(Instrument instrument, HistoryView* view) { state(instrument).view = view; }
    void UnlinkView(Instrument instrument) { state(instrument).view = nullptr; }
    void LinkRecordingView(RecordingView* view) { recordingView_ = view; }
    void UnlinkRecordingView() { recordingView_ = nullptr; }

    // The clock that stamps arriving captures (milliseconds since 1970); tests set their own.
    void SetClock(std::function<qint64()> clock) { clock_ = std::move(clock); }

    // The kept captures of the ring, oldest first.
    const std::deque<ScopeRecord>& ScopeRing() const { return scopeRing_; }
    const std::deque<SpectrumRecord>& SpectrumRing() const { return spectrumRing_; }

    // ---- the models' capture listeners ----
    void ScopeCaptured(const bw::ScopeCapture& capture, bw::CaptureOrigin origin) override;
    void ScopeHistoryLeft() override;
    void SpectrumCaptured(const bw::SpectrumCapture& capture, bw::CaptureOrigin origin) override;
    void SpectrumHistoryLeft() override;

private:
    struct State {
        bool inHistory = false;
        int position = 0;
        qint64 shownTimeMs = 0;
        QTimer player;
        HistoryView* view = nullptr;
    };
    State& state(Instrument i) { return states_[static_cast<std::size_t>(i)]; }
    const State& state(Instrument i) const { return states_[static_cast<std::size_t>(i)]; }
    bool fromRecording() const { return reader_.IsOpen(); }
    qint64 timeAt(Instrument instrument, int index) const;
    void historyLeft(Instrument instrument);
    void scheduleStep(Instrument instrument);
    void playTick(Instrument instrument);
    void trimRings();
    void changed(Instrument instrument);
    void recordingChanged();
    void recordingFailed(const QString& error);
    template <typename Record> void record(const Record& r);

    cls_DSO& dso_;
    cls_SpectAna& analyzer_;
    int count_ = kDefaultCount;
    QString folder_;
    std::deque<ScopeRecord> scopeRing_;
    std::deque<SpectrumRecord> spectrumRing_;
    std::array<State, 2> states_;
    ScopeRecord shownScope_;
    SpectrumRecord shownSpectrum_;

    RecordingWriter writer_;
    QElapsedTimer recordingClock_;
    RecordingReader reader_;
    RecordingView* recordingView_ = nullptr;
    std::function<qint64()> clock_;
};

} // namespace bw::capture
