// The decoders of what the unit streams and of the stored signals: scope and
// spectrum record payloads, the scope model taking a decoded record, and the
// packed array text of the configuration files' data sections.
//
// Input: byte 0 chooses the decoder (0 scope record, 1 spectrum record, 2 packed
// array text, 3 a configuration file with the scope's DSO_SETTINGS and DSO_DATA
// sections, loaded into the scope model as a saved configuration is); the rest
// is the payload, the text as 8-bit characters, or the file.

#include "KelmRecords.h"
#include "PackedArrayText.h"
#include "cls_DSO.h"

#include "ScriptedUi.h"
#include "fil_CfgFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz_records: %s\n", what);
    std::abort();
}

// Stored elements are singles: a value read back must be the one written.
bool sameSingles(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i]))))
            return false;
    return true;
}

void scopeRecord(const QByteArray& payload)
{
    static cls_DSO dso; // no unit, no window: the model on its own
    bw::ScopeRecord record;
    const auto result = bw::DecodeScopeRecord(payload, record);
    const qsizetype samples = payload.size() - 9;
    check((result == bw::RecordCheck::Ok) == (samples >= 2 && samples % 2 == 0), "scope length check");
    if (result != bw::RecordCheck::Ok)
        return;
    check(record.volts.size() == static_cast<std::size_t>(samples / 2), "scope sample count");
    dso.UpdateScopeSamples(record.volts, record.decrate, record.isNewCapture, record.trigIdx, record.seqNum);
    const bw::SignalArray signal = dso.ASignal();
    check(signal.x.size() == signal.y.size(), "scope signal rows of different lengths");
}

void spectrumRecord(const QByteArray& payload)
{
    bw::SpectrumRecord record;
    const auto result = bw::DecodeSpectrumRecord(payload, record);
    const qsizetype words = payload.size() - 9;
    check((result == bw::RecordCheck::BadLength) == (words < 0 || words % 4 != 0), "spectrum length check");
    if (result == bw::RecordCheck::BadLength)
        return;
    check(record.words.size() == static_cast<std::size_t>(words / 4), "spectrum word count");
    check((result == bw::RecordCheck::Empty) == (words == 0 || record.decrate == 0), "spectrum empty check");
}

// Round trips are checked on arrays up to this size; larger bounds (up to the
// reader's limit) only cost time here, as the text holds few of their elements.
constexpr std::size_t kRoundTripElements = std::size_t{1} << 16;

void packedText(const QString& text)
{
    bw::PackedArray array;
    const int dims = bw::HexTextToArray(text, array);
    if (dims == 1 || dims == 2) {
        check(array.dimensions == dims && array.upperBounds.size() == static_cast<std::size_t>(dims),
              "packed array shape");
        std::size_t count = 1;
        for (long ub : array.upperBounds)
            count *= ub >= 0 ? static_cast<std::size_t>(ub) + 1 : 0;
        check(array.values.size() == count, "packed array element count");
    }

    std::vector<double> values;
    if (bw::HexTextToVector(text, values) && values.size() <= kRoundTripElements) {
        std::vector<double> back;
        check(bw::HexTextToVector(bw::ArrayToHexText(values), back) && sameSingles(values, back),
              "a one-dimensional array does not read back as written");
    }
    bw::SignalArray signal;
    if (bw::HexTextToSignal(text, signal)) {
        check(signal.x.size() == signal.y.size(), "signal rows of different lengths");
        if (signal.size() > kRoundTripElements / 2)
            return;
        bw::SignalArray back;
        check(bw::HexTextToSignal(bw::ArrayToHexText(signal), back) && sameSingles(signal.x, back.x)
                  && sameSingles(signal.y, back.y),
              "a signal does not read back as written");
    }
}

void scopeConfiguration(const QByteArray& content)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath("scope.cfg");
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the configuration file");
        file.write(content);
    }
    fil_CfgFile cfg;
    QString errorText;
    cfg.ckelm_ReadConfigFile(path, errorText); // what was read before a fault is loaded all the same

    cls_DSO dso;
    dso.InitSettings(&cfg, "DSO_SETTINGS");
    dso.LoadSignalData(&cfg, "DSO_DATA");
    dso.UpdateKelmWithSettings(false);
    for (int i = 0; i < 4; ++i)
        dso.GetMeasurementText(i);
    dso.GetCursorTexts();
    const bw::SignalArray signal = dso.ASignal();
    check(signal.x.size() == signal.y.size(), "loaded signal rows of different lengths");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bw::ui::ScriptedUi ui;
    static bw::ui::ScopedService scoped(ui);
    if (size < 1)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    switch (data[0] % 4) {
    case 0:
        scopeRecord(rest);
        break;
    case 1:
        spectrumRecord(rest);
        break;
    case 2:
        packedText(QString::fromLatin1(rest));
        break;
    default:
        scopeConfiguration(rest);
        break;
    }
    ui.clearMessages();
    return 0;
}
