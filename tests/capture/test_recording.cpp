// Recording files: every capture of both instruments written and read back
// unchanged, stepped through in the instrument models; damaged and truncated
// files opening up to their last whole capture, a newer format refused, and a
// full disk (a file size limit of the process) ending the recording with a
// message and a readable file.

#include "CaptureFixture.h"
#include "RecordingFile.h"

#include <QFile>

#include <csignal>
#include <sys/resource.h>

using bw::capture::Instrument;
using bw::capture::RecordingReader;
using capturetest::CaptureFixture;

namespace {

// Gives an empty array when the file cannot be opened, so a missing file turns up as a size
// mismatch in the checks.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(data), data.size());
}

} // namespace

using Recording = CaptureFixture;

TEST_F(Recording, EveryCaptureOfBothInstrumentsReadsBackUnchanged)
{
    QString error;
    ASSERT_TRUE(history_->StartRecording(path("session.nkrec"), error)) << error.toStdString();
    for (int k = 1; k <= 3; ++k) {
        feedScope(k, 300 + k);
        feedSpectrum(k);
    }
    // Three captures of each instrument go into the one file, six in all.
    EXPECT_EQ(history_->RecordedCaptures(), 6);
    EXPECT_TRUE(history_->RecordingStatusText().startsWith("Recording session.nkrec  00:00:00  "));
    EXPECT_TRUE(history_->RecordingStatusText().endsWith("6 captures"));
    history_->StopRecording();
    EXPECT_FALSE(history_->IsRecording());
    // Once stopped, the byte count the history reports equals the file's size on disk.
    EXPECT_EQ(QFile(path("session.nkrec")).size(), history_->RecordedBytes());

    RecordingReader reader;
    QString message;
    ASSERT_EQ(reader.Open(path("session.nkrec"), message), RecordingReader::Opened::Whole);
    EXPECT_TRUE(message.isEmpty());
    ASSERT_EQ(reader.Count(Instrument::Scope), 3);
    ASSERT_EQ(reader.Count(Instrument::Spectrum), 3);
    for (int k = 0; k < 3; ++k) {
        bw::capture::ScopeRecord scope;
        bw::capture::SpectrumRecord spectrum;
        ASSERT_TRUE(reader.Read(k, scope));
        ASSERT_TRUE(reader.Read(k, spectrum));
        // Comparing by index needs the ring to still hold every recorded capture in the order the
        // file has them.
        EXPECT_EQ(scope, history_->ScopeRing()[static_cast<std::size_t>(k)]);
        EXPECT_EQ(spectrum, history_->SpectrumRing()[static_cast<std::size_t>(k)]);
    }
    bw::capture::ScopeRecord beyond;
    // Index 3 is one past the last of three captures, so Read refuses it.
    EXPECT_FALSE(reader.Read(3, beyond));
}

TEST_F(Recording, AnOpenedRecordingIsSteppedThroughInBothInstruments)
{
    QString error;
    ASSERT_TRUE(history_->StartRecording(path("steps.nkrec"), error));
    std::vector<std::vector<double>> fed;
    for (int k = 1; k <= 3; ++k) {
        fed.push_back(feedScope(k));
        feedSpectrum(k);
    }
    history_->StopRecording();
    // This capture is not in the file, so the checks below pass only if opening the recording
    // replaced the display.
    feedScope(8); // the display moves on

    QString message;
    ASSERT_TRUE(history_->OpenRecording(path("steps.nkrec"), message));
    EXPECT_TRUE(message.isEmpty());
    EXPECT_EQ(history_->Size(Instrument::Scope), 3);
    EXPECT_TRUE(history_->InHistory(Instrument::Scope) && history_->InHistory(Instrument::Spectrum));
    EXPECT_EQ(dso_.Full_Signal().y, fed[0]);
    // Opening shows the oldest capture of each instrument; feedSpectrum(1) gave this centre.
    EXPECT_EQ(analyzer_.SignalCenter(), 17001);
    history_->StepNewer(Instrument::Scope);
    history_->StepNewer(Instrument::Scope);
    EXPECT_EQ(dso_.Full_Signal().y, fed[2]);
    // Two steps newer from index 0 reach index 2, shown as capture 3 of 3.
    EXPECT_EQ(history_->ShownSource(Instrument::Scope).text, "recording steps.nkrec, capture 3 of 3");
    EXPECT_TRUE(history_->StateText(Instrument::Scope).startsWith("steps.nkrec 3/3  "));

    history_->CloseRecording();
    EXPECT_FALSE(history_->InHistory(Instrument::Scope));
    // Four is the three recorded captures plus the one fed after recording stopped.
    EXPECT_EQ(history_->Size(Instrument::Scope), 4); // the ring again
}

TEST_F(Recording, DamagedFilesOpenUpToTheirLastWholeCapture)
{
    QString error;
    ASSERT_TRUE(history_->StartRecording(path("whole.nkrec"), error));
    // ends[0] is also where the second capture starts, ends[1] where the third starts.
    std::vector<qint64> ends; // file size after each capture
    for (int k = 1; k <= 4; ++k) {
        feedScope(k);
        ends.push_back(history_->RecordedBytes());
    }
    history_->StopRecording();
    const QByteArray whole = readAll(path("whole.nkrec"));
    ASSERT_EQ(whole.size(), ends.back());

    struct Case {
        const char* what;
        QByteArray bytes;
        int captures;
        const char* says; // in the message; empty: no message
    };
    QByteArray flipped = whole;
    // Flipping one bit 40 bytes into the third capture must make it fail its check, leaving 2
    // whole.
    flipped[static_cast<qsizetype>(ends[1] + 40)] ^= 0x10; // inside the third capture's samples
    QByteArray badLength = whole;
    // Overwriting two bytes at the start of the second capture gives a length the case expects to
    // be refused, leaving 1 whole.
    badLength[static_cast<qsizetype>(ends[0])] = '\xFF'; // the second capture's length
    badLength[static_cast<qsizetype>(ends[0] + 3)] = '\x7F';
    // Worked: cutting at ends[2] - 5 leaves captures 1 and 2 whole and the third 5 bytes short;
    // cutting at ends[0] + 2 leaves only two bytes of the second capture's length.
    const Case cases[] = {
        {"cut at a capture's end", whole.left(ends[1]), 2, ""},
        {"cut inside a capture", whole.left(ends[2] - 5), 2, "ends in the middle of the capture that follows 2 whole"},
        {"cut inside a length", whole.left(ends[0] + 2), 1, "ends in the middle"},
        {"a changed byte", flipped, 2, "is damaged after 2 whole captures"},
        {"an impossible length", badLength, 1, "is damaged after 1 whole captures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(path("cut.nkrec"), c.bytes);
        QString message;
        ASSERT_TRUE(history_->OpenRecording(path("cut.nkrec"), message));
        EXPECT_EQ(history_->Size(Instrument::Scope), c.captures);
        if (*c.says) {
            EXPECT_TRUE(message.contains(c.says)) << message.toStdString();
            EXPECT_TRUE(message.contains(QString("The %1 captures before that are open.").arg(c.captures)));
        } else {
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        }
        // Showing the last capture opened proves it is whole, as each scope capture here has 400
        // samples.
        history_->ShowAt(Instrument::Scope, c.captures - 1);
        EXPECT_EQ(dso_.Full_Signal().size(), 400u);
        history_->CloseRecording();
    }
}

TEST_F(Recording, NewerFormatsAndOtherFilesAreRefusedWithAClearText)
{
    QString error;
    ASSERT_TRUE(history_->StartRecording(path("v1.nkrec"), error));
    feedScope(1);
    history_->StopRecording();
    QByteArray newer = readAll(path("v1.nkrec"));
    // The expected message shows this header byte is read as the format version; 2 is one above
    // what this build reads.
    newer[8] = 2; // format version
    writeAll(path("v2.nkrec"), newer);
    writeAll(path("notes.nkrec"), "Key=value\n");

    QString message;
    EXPECT_FALSE(history_->OpenRecording(path("v2.nkrec"), message));
    EXPECT_EQ(message, "v2.nkrec was written in recording format 2 by a newer version of Benchware. This version "
                       "reads format 1 and older: open the file with a newer version.");
    EXPECT_FALSE(history_->HasOpenRecording());
    EXPECT_FALSE(history_->OpenRecording(path("notes.nkrec"), message));
    EXPECT_EQ(message, "notes.nkrec is not a Benchware recording.");
    EXPECT_FALSE(history_->OpenRecording(path("missing.nkrec"), message));
    EXPECT_TRUE(message.startsWith("missing.nkrec cannot be read: "));
}

// The process may not make files larger than the limit: to the recording this is
// a full disk, as writes past it fail (EFBIG; SIGXFSZ ignored).
class FileSizeLimit {
public:
    // SIGXFSZ is ignored before the soft limit is lowered, so a write past it fails with EFBIG
    // instead of ending the process; the hard limit is left as it was.
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit comes back before the old handler, the reverse of the constructor's order.
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(Recording, AFullDiskEndsTheRecordingWithAMessageAndAReadableFile)
{
    QString error;
    ASSERT_TRUE(history_->StartRecording(path("full.nkrec"), error));
    feedScope(1);
    const qint64 first = history_->RecordedBytes();
    // One capture's size is the first file size less the header, assuming equal-sized scope
    // captures.
    const qint64 perCapture = first - bw::capture::kRecordingHeaderSize;
    {
        // Worked: the limit is header plus 2.5 captures, so capture 2 fits and capture 3 fails
        // halfway.
        FileSizeLimit limit(static_cast<rlim_t>(first + perCapture + perCapture / 2)); // room for one more and a half
        // The loop stops once recording ends, so capture 3 is the last fed and the only failed
        // write.
        for (int k = 2; k <= 6 && history_->IsRecording(); ++k)
            feedScope(k);
    }
    EXPECT_FALSE(history_->IsRecording());
    ASSERT_EQ(ui_.messages().size(), 1u);
    const bw::ui::Message& m = ui_.messages().front();
    EXPECT_EQ(m.title, "Recording Stopped");
    EXPECT_TRUE(m.text.startsWith("The recording stopped: ")) << m.text.toStdString();
    EXPECT_TRUE(m.text.endsWith("full.nkrec holds the 2 captures recorded before.")) << m.text.toStdString();
    // The file ends at the second capture: the half-written third was cut off again.
    EXPECT_EQ(QFile(path("full.nkrec")).size(), first + perCapture); // the half capture taken back

    RecordingReader reader;
    QString message;
    EXPECT_EQ(reader.Open(path("full.nkrec"), message), RecordingReader::Opened::Whole);
    EXPECT_EQ(reader.Count(Instrument::Scope), 2);
    // The ring went on without the file.
    EXPECT_EQ(history_->ScopeRing().size(), 3u);
}
