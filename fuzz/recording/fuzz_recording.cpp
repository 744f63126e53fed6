// Recording files as the program opens them: the input is written to a file and
// opened with the recording reader, which must refuse it or index it without
// reading past anything, and every record it indexed must then read back and
// write back to the same body (and that body read again to the same bytes).

#include "RecordingFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz_recording: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace bw::capture;
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.nkrec"));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the input file");
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    RecordingReader reader;
    QString message;
    const RecordingReader::Opened opened = reader.Open(path, message);
    if (opened != RecordingReader::Opened::Whole && opened != RecordingReader::Opened::Damaged) {
        check(!reader.IsOpen(), "a refused file stays open");
        check(!message.isEmpty(), "a refused file without a reason");
        return 0;
    }
    check(opened == RecordingReader::Opened::Whole || !message.isEmpty(), "damage without a message");
    const qsizetype records = reader.Count(Instrument::Scope) + reader.Count(Instrument::Spectrum);
    check(records * 20 + kRecordingHeaderSize <= static_cast<qsizetype>(size), "more records than the file holds");
    for (int i = 0; i < reader.Count(Instrument::Scope); ++i) {
        ScopeRecord r;
        check(reader.Read(i, r), "an indexed scope record does not read");
        check(r.timeMs == reader.TimeOf(Instrument::Scope, i), "the index's time differs from the record's");
        const QByteArray body = ScopeRecordBody(r);
        ScopeRecord again;
        SpectrumRecord unused;
        check(ParseRecordBody(body, again, unused) == BodyKind::Scope && ScopeRecordBody(again) == body,
              "a scope record does not write back to itself");
    }
    for (int i = 0; i < reader.Count(Instrument::Spectrum); ++i) {
        SpectrumRecord r;
        check(reader.Read(i, r), "an indexed spectrum record does not read");
        const QByteArray body = SpectrumRecordBody(r);
        SpectrumRecord again;
        ScopeRecord unused;
        check(ParseRecordBody(body, unused, again) == BodyKind::Spectrum && SpectrumRecordBody(again) == body,
              "a spectrum record does not write back to itself");
    }
    return 0;
}
