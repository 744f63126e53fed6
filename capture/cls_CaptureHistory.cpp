/*
 * Keeps the last live captures of the scope and the analyzer in two rings stamped by a replaceable
 * clock, and appends each one to the recording writer while a recording runs. Stepping, playback
 * and export all go through ShowAt, which takes capture `index` from the ring or, while a
 * recording is opened through the reader, from that file, stops the instrument and hands the
 * capture to its model. The per-instrument State holds the history flag, position, shown time, a
 * single-shot playback timer and the linked view. Every change of that state ends in changed(),
 * which tells the instrument's HistoryView, and recording changes go to the RecordingView.
 */
#include "cls_CaptureHistory.h"

#include "SectionText.h"
#include "UiService.h"
#include "cls_DSO.h"
#include "cls_SpectAna.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace bw::capture {

const QString cls_CaptureHistory::kSection = QStringLiteral("CAPTURE_HISTORY");

namespace {

// Bounds for the playback pace: the gap between two captures' arrival times is clamped into 100 ..
// 1000 ms.
constexpr int kSlowestStepMs = 1000;
constexpr int kFastestStepMs = 100;

// Local time of day alone for today's captures, else with the date; the label in StateText uses it
// for the capture shown.
QString clockText(qint64 ms)
{
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms);
    return t.date() == QDate::currentDate() ? t.toString(QStringLiteral("hh:mm:ss.zzz"))
                                            : t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

// Binary units with one decimal: 524288 bytes give "512.0 kB", 3145728 bytes give "3.0 MB".
QString sizeText(qint64 bytes)
{
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 kB").arg(QString::number(static_cast<double>(bytes) / 1024, 'f', 1));
    return QStringLiteral("%1 MB").arg(QString::number(static_cast<double>(bytes) / (1024 * 1024), 'f', 1));
}

} // namespace

// The default clock is the wall clock in ms since 1970; SetClock can replace it before any capture
// arrives.
cls_CaptureHistory::cls_CaptureHistory(cls_DSO& dso, cls_SpectAna& analyzer)
    : dso_(dso), analyzer_(analyzer), clock_([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    for (Instrument i : {Instrument::Scope, Instrument::Spectrum}) {
        // Single-shot so each step is re-armed by scheduleStep with the gap to the next capture,
        // and playback ends when nothing re-arms it.
        state(i).player.setSingleShot(true);
        // `i` is captured by value, so each timer steps only its own instrument.
        connect(&state(i).player, &QTimer::timeout, this, [this, i] { playTick(i); });
    }
    dso_.AddCaptureListener(this);
    analyzer_.AddCaptureListener(this);
}

cls_CaptureHistory::~cls_CaptureHistory()
{
    // The listeners go before the writer is closed; record() would skip a closed writer anyway.
    dso_.RemoveCaptureListener(this);
    analyzer_.RemoveCaptureListener(this);
    writer_.Close();
}

// ---- preferences --------------------------------------------------------------------------------------

void cls_CaptureHistory::InitSettings(fil_CfgFile& file)
{
    // The count read is passed through SetCount, so a stored value outside 1 .. kMaxCount is
    // clamped; the folder is taken as stored.
    bw::cfg::SectionReader in(file, kSection);
    SetCount(in.integer("HistoryCount", QString::number(kDefaultCount)));
    folder_ = in.text("RecordingFolder");
}

void cls_CaptureHistory::SaveSettings(fil_CfgFile& file) const
{
    auto out = bw::cfg::SectionWriter::settings(file, kSection);
    out.integer("HistoryCount", count_);
    out.text("RecordingFolder", folder_);
}

void cls_CaptureHistory::SetCount(int count)
{
    // A count of 0 becomes 1 and 5000 becomes kMaxCount; a smaller count drops the oldest captures
    // at once.
    count_ = std::clamp(count, 1, kMaxCount);
    trimRings();
}

// Drops the oldest entries beyond count_. While a ring capture is shown, its position moves down
// with the drop so it still names the same capture: with count 3, four kept and position 2 shown,
// one drop leaves position 1. Positions into an opened recording are left alone, since the file
// does not change. At position 0 the shown capture itself is dropped; the display keeps its own
// copy and position stays 0.
void cls_CaptureHistory::trimRings()
{
    const auto trim = [this](auto& ring, Instrument i) {
        bool dropped = false;
        while (static_cast<int>(ring.size()) > count_) {
            ring.pop_front();
            State& s = state(i);
            if (s.inHistory && !fromRecording() && s.position > 0)
                --s.position; // the capture shown keeps its place
            dropped = true;
        }
        // The view is told once per ring, and only when something was dropped.
        if (dropped)
            changed(i);
    };
    trim(scopeRing_, Instrument::Scope);
    trim(spectrumRing_, Instrument::Spectrum);
}

// ---- captures arriving ------------------------------------------------------------------------------

template <typename Record> void cls_CaptureHistory::record(const Record& r)
{
    // Nothing is written unless a recording is open; a failed append ends the recording through
    // recordingFailed, so later captures are not tried against a broken file.
    if (!writer_.IsOpen())
        return;
    QString error;
    if (!writer_.Append(r, error))
        recordingFailed(error);
}

void cls_CaptureHistory::ScopeCaptured(const bw::ScopeCapture& capture, bw::CaptureOrigin origin)
{
    // Only live captures enter the ring and the recording.
    if (origin != bw::CaptureOrigin::Live)
        return; // kept captures are kept already, loaded data are no capture of this session
    // Stamped with clock_ on arrival, not with any time from the instrument. The entry is appended
    // first and trimmed after, so the ring holds count_ + 1 for a moment and the new capture is
    // never the one dropped.
    scopeRing_.push_back({clock_(), capture});
    record(scopeRing_.back());
    trimRings();
    changed(Instrument::Scope);
}

void cls_CaptureHistory::SpectrumCaptured(const bw::SpectrumCapture& capture, bw::CaptureOrigin origin)
{
    if (origin != bw::CaptureOrigin::Live)
        return;
    spectrumRing_.push_back({clock_(), capture});
    record(spectrumRing_.back());
    trimRings();
    changed(Instrument::Spectrum);
}

void cls_CaptureHistory::ScopeHistoryLeft()
{
    historyLeft(Instrument::Scope);
}

void cls_CaptureHistory::SpectrumHistoryLeft()
{
    historyLeft(Instrument::Spectrum);
}

// Stops playback and clears the history flag; the position is left as it was and is not read again
// until ShowAt sets it.
void cls_CaptureHistory::historyLeft(Instrument instrument)
{
    State& s = state(instrument);
    s.player.stop();
    s.inHistory = false;
    changed(instrument);
}

void cls_CaptureHistory::changed(Instrument instrument)
{
    // With no view linked the change is silently dropped.
    if (HistoryView* view = state(instrument).view)
        view->HistoryChanged();
}

// ---- stepping ------------------------------------------------------------------------------------------------

int cls_CaptureHistory::Size(Instrument instrument) const
{
    // An opened recording takes the place of the ring for every step while it is open.
    if (fromRecording())
        return reader_.Count(instrument);
    return static_cast<int>(instrument == Instrument::Scope ? scopeRing_.size() : spectrumRing_.size());
}

qint64 cls_CaptureHistory::timeAt(Instrument instrument, int index) const
{
    // An index outside the source gives time 0.
    if (index < 0 || index >= Size(instrument))
        return 0;
    if (fromRecording())
        return reader_.TimeOf(instrument, index);
    const auto i = static_cast<std::size_t>(index);
    return instrument == Instrument::Scope ? scopeRing_[i].timeMs : spectrumRing_[i].timeMs;
}

bool cls_CaptureHistory::ShowAt(Instrument instrument, int index)
{
    if (index < 0 || index >= Size(instrument))
        return false;
    const auto i = static_cast<std::size_t>(index);
    if (instrument == Instrument::Scope) {
        ScopeRecord r;
        // The comma expression copies the ring entry and yields false, so only a read from the
        // file can fail; a failed read leaves the shown capture and state untouched.
        if (fromRecording() ? !reader_.Read(index, r) : (r = scopeRing_[i], false))
            return false;
        // Only a running instrument is stopped, so an already stopped one gets no needless call.
        if (dso_.RunStop())
            dso_.SetRunStop(false); // the history is looked at with the instrument stopped
        // A copy is kept so ShownScopeSettings still works after the ring entry is trimmed away.
        shownScope_ = r;
        state(instrument).shownTimeMs = r.timeMs; // listeners of the model ask for it while it shows
        dso_.ShowCapture(r.capture);
    } else {
        SpectrumRecord r;
        if (fromRecording() ? !reader_.Read(index, r) : (r = spectrumRing_[i], false))
            return false;
        if (analyzer_.Enable())
            analyzer_.SetEnable(false);
        shownSpectrum_ = r;
        state(instrument).shownTimeMs = r.timeMs;
        analyzer_.ShowCapture(r.capture);
    }
    // The state changes only after the model shows the capture, then the view is told once.
    State& s = state(instrument);
    s.inHistory = true;
    s.position = index;
    changed(instrument);
    return true;
}

void cls_CaptureHistory::StepOlder(Instrument instrument)
{
    const State& s = state(instrument);
    // From the live state this starts at the newest: with five kept it shows index 4. At position
    // 0 it shows 0 again. With an empty source `at` is -1, max gives 0 and ShowAt refuses it.
    const int at = s.inHistory ? s.position - 1 : Size(instrument) - 1;
    ShowAt(instrument, std::max(at, 0));
}

void cls_CaptureHistory::StepNewer(Instrument instrument)
{
    const State& s = state(instrument);
    // Only inside the history; at the newest it shows the newest again rather than going live.
    if (s.inHistory)
        ShowAt(instrument, std::min(s.position + 1, Size(instrument) - 1));
}

// The history flag is not cleared here; only historyLeft clears it.
void cls_CaptureHistory::Live(Instrument instrument)
{
    state(instrument).player.stop();
    if (instrument == Instrument::Scope) {
        dso_.LeaveHistory();
        // Without a connected unit the instrument stays stopped.
        if (dso_.IsUnitConnected())
            dso_.SetRunStop(true);
    } else {
        analyzer_.LeaveHistory();
        if (analyzer_.IsUnitConnected())
            analyzer_.SetEnable(true);
    }
    changed(instrument);
}

void cls_CaptureHistory::SetPlaying(Instrument instrument, bool play)
{
    State& s = state(instrument);
    // Stopped first so a pending tick of an earlier playback never fires.
    s.player.stop();
    if (play && Size(instrument) > 0) {
        // Starts over from the oldest when live or already at the newest: with ten captures at
        // position 9 it shows 0 and plays on.
        if (!s.inHistory || s.position >= Size(instrument) - 1)
            ShowAt(instrument, 0); // from the oldest
        scheduleStep(instrument);
    }
    // Told even when only stopping, so the play button shows the new state.
    changed(instrument);
}

// The next capture after the time that passed between the two when they arrived.
void cls_CaptureHistory::scheduleStep(Instrument instrument)
{
    State& s = state(instrument);
    if (!s.inHistory || s.position >= Size(instrument) - 1)
        return;
    const qint64 gap = timeAt(instrument, s.position + 1) - timeAt(instrument, s.position);
    s.player.start(static_cast<int>(std::clamp<qint64>(gap, kFastestStepMs, kSlowestStepMs)));
}

void cls_CaptureHistory::playTick(Instrument instrument)
{
    // The next step is scheduled from the new position, so each wait matches that pair's own gap.
    StepNewer(instrument);
    scheduleStep(instrument);
    changed(instrument); // at the newest the player has stopped
}

QString cls_CaptureHistory::StateText(Instrument instrument) const
{
    const State& s = state(instrument);
    const int size = Size(instrument);
    if (!s.inHistory) {
        if (fromRecording())
            return QStringLiteral("Live, %1 open").arg(QFileInfo(reader_.Path()).fileName());
        return QStringLiteral("Live, %1 kept").arg(size);
    }
    const QString where = fromRecording() ? QFileInfo(reader_.Path()).fileName() : QStringLiteral("History");
    // The position is shown from 1: position 2 of 20 gives "History 3/20  12:01:02.345".
    return QStringLiteral("%1 %2/%3  %4").arg(where).arg(s.position + 1).arg(size).arg(clockText(s.shownTimeMs));
}

CsvSource cls_CaptureHistory::ShownSource(Instrument instrument) const
{
    const State& s = state(instrument);
    CsvSource source;
    if (!s.inHistory) {
        // Live exports are stamped with the newest ring capture's time, 0 with an empty ring, and
        // carry no source text.
        const int size = static_cast<int>(instrument == Instrument::Scope ? scopeRing_.size() : spectrumRing_.size());
        source.timeMs = size > 0 ? (instrument == Instrument::Scope ? scopeRing_.back().timeMs
                                                                     : spectrumRing_.back().timeMs)
                                 : 0;
        return source;
    }
    source.timeMs = s.shownTimeMs;
    source.text = fromRecording() ? QStringLiteral("recording %1, capture %2 of %3")
                                        .arg(QFileInfo(reader_.Path()).fileName())
                                        .arg(s.position + 1)
                                        .arg(Size(instrument))
                                  : QStringLiteral("history capture %1 of %2").arg(s.position + 1).arg(Size(instrument));
    return source;
}

bw::ScopeCaptureSettings cls_CaptureHistory::ShownScopeSettings() const
{
    // In history the settings come from the copy made by ShowAt, not from the model's current
    // ones.
    return InHistory(Instrument::Scope) ? shownScope_.capture.settings : dso_.CaptureSettings();
}

bw::SpectrumCaptureSettings cls_CaptureHistory::ShownSpectrumSettings() const
{
    return InHistory(Instrument::Spectrum) ? shownSpectrum_.capture.settings : analyzer_.CaptureSettings();
}

// ---- recording -------------------------------------------------------------------------------------------

bool cls_CaptureHistory::StartRecording(const QString& path, QString& error)
{
    // Any running recording is closed first, so a new file never shares the writer with the old
    // one.
    StopRecording();
    if (!writer_.Open(path, clock_(), error))
        return false;
    // The elapsed clock starts only once the file is open, so a failed start shows no time.
    recordingClock_.start();
    recordingChanged();
    return true;
}

void cls_CaptureHistory::StopRecording()
{
    // Returns without telling the view when nothing records, so no spurious notification follows.
    if (!writer_.IsOpen())
        return;
    writer_.Close();
    recordingChanged();
}

void cls_CaptureHistory::recordingFailed(const QString& error)
{
    // Path and count are read before the writer is closed, so the message names the file and the
    // captures it holds.
    const QString path = writer_.Path();
    const int captures = writer_.Captures();
    StopRecording();
    bw::ui::message(QStringLiteral("The recording stopped: %1.\r\n\r\n%2 holds the %3 captures recorded before.")
                        .arg(error, path)
                        .arg(captures),
                    bw::ui::Buttons::Ok, QStringLiteral("Recording Stopped"), bw::ui::Icon::Exclamation);
}

QByteArray cls_CaptureHistory::Csv(Instrument instrument, ScopeRange range) const
{
    if (instrument == Instrument::Scope)
        return ScopeCsv(dso_, range, ShownScopeSettings(), ShownSource(instrument));
    // The spectrum has no range; `range` is ignored for it.
    return SpectrumCsv(analyzer_, ShownSpectrumSettings(), ShownSource(instrument));
}

QString cls_CaptureHistory::RecordingStatusText() const
{
    if (!IsRecording())
        return {};
    // Whole seconds split into two-digit fields: 83 s gives 00:01:23. Hours do not wrap, so 100
    // hours show as "100".
    const qint64 s = RecordingElapsedMs() / 1000;
    return QStringLiteral("Recording %1  %2:%3:%4  %5  %6 captures")
        .arg(QFileInfo(writer_.Path()).fileName())
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'))
        .arg(sizeText(writer_.Bytes()))
        .arg(writer_.Captures());
}

void cls_CaptureHistory::recordingChanged()
{
    if (recordingView_)
        recordingView_->RecordingChanged();
}

// ---- opened recordings ------------------------------------------------------------------------------------

bool cls_CaptureHistory::OpenRecording(const QString& path, QString& message)
{
    // Any opened recording is closed first. Only Whole and Damaged are opened; for Damaged the
    // reader's message says where it stopped, and true is still returned.
    CloseRecording();
    const RecordingReader::Opened opened = reader_.Open(path, message);
    if (opened != RecordingReader::Opened::Whole && opened != RecordingReader::Opened::Damaged) {
        reader_.Close();
        return false;
    }
    for (Instrument i : {Instrument::Scope, Instrument::Spectrum}) {
        // Playback of the ring is stopped, since positions now refer to the file.
        state(i).player.stop();
        // An instrument with records in the file shows its first one; one without is only told,
        // its state unchanged.
        if (reader_.Count(i) > 0)
            ShowAt(i, 0);
        else
            changed(i);
    }
    recordingChanged();
    return true;
}

void cls_CaptureHistory::CloseRecording()
{
    if (!reader_.IsOpen())
        return;
    reader_.Close();
    // After the reader closes, Size and ShowAt read the ring again, so any instrument still
    // showing a file capture leaves the history through its model.
    for (Instrument i : {Instrument::Scope, Instrument::Spectrum}) {
        if (InHistory(i)) {
            if (i == Instrument::Scope)
                dso_.LeaveHistory();
            else
                analyzer_.LeaveHistory();
        }
        changed(i);
    }
    recordingChanged();
}

} // namespace bw::capture
