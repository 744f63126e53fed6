// bw-demodata: writes the demonstration files (*.dmd) from live captures of the
// simulated unit. For each line scene it starts a simulated NK-4630 on a private
// virtual USB bus, connects the program's own models to it, takes one scope
// capture in Single mode and a spectrum, and saves both with the program's
// SaveToConfigurationFile. Run by hand (scripts/regen-demodata.sh); no window is
// needed.
//
//   bw-demodata [--out FOLDER] [--only NAME]

#include "Hwc.h"
#include "InstrumentSuite.h"
#include "RunEvents.h"
#include "Simulator.h"
#include "cls_DSO.h"
#include "cls_SpectAna.h"
#include "fil_CfgFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

struct Scene {
    const char* name;  // the file name, which is the signal's name in the demonstration window
    int scene;         // Sim.Scene
    int hSpanIndex;    // scope time base
    int vSpanIndex;    // scope range
    double trigLevel;  // volts, rising edges on the analogue input
    int trigMode;      // 2 single; 0 auto where the line has nothing to trigger on
    double minPeakToPeak, maxPeakToPeak; // the capture wanted (volts)
    int decIndex;      // spectrum span
    double centerFreq; // Hz
    double minPeakDbv; // the spectrum wanted: its highest level at least this,
    double peakLowHz, peakHighHz; // at a frequency in this band
};

// The scenes a technician wants to see (see the simulator's --scene list).
const Scene kScenes[] = {
    {"Dial Tone", 2, 4, 3, 0.05, 2, 0.5, 2.0, 8, 1250, -25, 300, 500},
    {"Ringing", 3, 7, 0, 1.0, 2, 8.0, 12.0, 0, 31.25, -10, 15, 25},
    {"Busy Tone", 4, 4, 3, 0.05, 2, 0.5, 2.0, 8, 1250, -25, 450, 650},
    {"DTMF Digits", 5, 5, 4, 0.05, 2, 0.4, 2.0, 8, 1250, -25, 650, 1700},
    {"Caller ID", 6, 6, 4, 0.1, 2, 0.3, 1.0, 9, 1953.125, -35, 1000, 2400},
    {"1 kHz Test Tone", 7, 2, 2, 0.0, 2, 1.8, 2.2, 6, 1562.5, -10, 950, 1050},
    {"Mains Hum", 0, 5, 7, 0.0, 0, 0.02, 0.2, 1, 78.125, -45, 55, 65},
    {"Overloaded Ring", 8, 7, 0, 1.0, 2, 10.0, 40.0, 0, 31.25, -5, 15, 25},
};

void say(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

double peakToPeak(const cls_DSO& dso)
{
    const bw::SignalArray signal = dso.Full_Signal();
    if (signal.size() < 100)
        return 0;
    const auto [low, high] = std::minmax_element(signal.y.begin(), signal.y.end());
    return *high - *low;
}

// True when the spectrum's highest level is at least `minDbv` and lies in the band.
bool spectrumWanted(const cls_SpectAna& analyzer, const Scene& s)
{
    const bw::SignalArray spectrum = analyzer.SpectSignal();
    if (spectrum.size() < 100)
        return false;
    const auto top = std::max_element(spectrum.y.begin(), spectrum.y.end());
    const double hz = spectrum.x[static_cast<std::size_t>(top - spectrum.y.begin())];
    return *top >= s.minPeakDbv && hz >= s.peakLowHz && hz <= s.peakHighHz;
}

// One Single capture of the wanted kind (a caller-ID burst rather than a ring, a
// tone rather than its pause).
bool captureScope(cls_DSO& dso, const Scene& s)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        const auto packets = dso.PacketsRX();
        dso.SetRunStop(true);
        if (!dso.RunStop())
            return false;
        const int waitMs = s.trigMode == 2 ? 30000 : 3000;
        bw::RunEventsUntil([&] { return dso.PacketsRX() > packets && (s.trigMode != 2 || !dso.RunStop()); }, waitMs);
        if (dso.RunStop())
            dso.SetRunStop(false);
        bw::RunEventsFor(1200); // the rest of the capture's records
        const double pp = peakToPeak(dso);
        if (pp >= s.minPeakToPeak && pp <= s.maxPeakToPeak)
            return true;
        say(QStringLiteral("  scope: %1 V peak to peak, again").arg(pp));
        // Arm a little later each time, so that a short signal between longer
        // ones (the caller-ID burst after a ring) comes first at some point.
        bw::RunEventsFor((attempt % 8) * 150);
    }
    return false;
}

// A spectrum of the wanted kind: the analyzer runs until one arrives (a signal
// that comes once in a long cadence takes a while), then stops.
bool captureSpectrum(cls_SpectAna& analyzer, const Scene& s)
{
    const int scanMs = static_cast<int>(analyzer.ScanRate() * 1000);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const auto packets = analyzer.PacketsRX();
        analyzer.SetEnable(true);
        if (!analyzer.Enable())
            return false;
        bw::RunEventsUntil([&] { return analyzer.PacketsRX() > packets + 1 && spectrumWanted(analyzer, s); }, 4 * scanMs + 30000);
        analyzer.SetEnable(false);
        bw::RunEventsFor(std::max(1200, scanMs + 600)); // a spectrum on its way still lands
        if (spectrumWanted(analyzer, s))
            return true;
        say(QStringLiteral("  spectrum: not yet the wanted one, again"));
    }
    return false;
}

bool writeScene(const Scene& s, const QString& runtime, const QString& outFolder)
{
    say(QStringLiteral("%1 (scene %2)").arg(QLatin1String(s.name)).arg(s.scene));
    nksim::SimulatorOptions options;
    options.unit.serial = "SN110001";
    options.unit.mode = 2;
    options.unit.powerUpValues.emplace_back("Sim.Scene", s.scene);
    options.busFolder = (runtime + QStringLiteral("/nk4630-usb")).toStdString();
    nksim::Simulator unit(options);
    std::string simError;
    if (!unit.open(simError)) {
        say(QStringLiteral("  the simulated unit did not start: ") + QString::fromStdString(simError));
        return false;
    }
    unit.runInBackground();

    bw::app::InstrumentSuite suite;
    fil_CfgFile defaults; // the settings of a first start
    suite.InitSettings(defaults);
    suite.LinkModels();
    QString error;
    if (!suite.InitializeComm(error)) {
        say(QStringLiteral("  no connection: ") + error);
        return false;
    }

    cls_DSO& dso = suite.DSO();
    dso.SetTrigSource(0);
    dso.SetTrigSlope(1);
    dso.SetTrigMode(s.trigMode);
    dso.SetTrigLevel(s.trigLevel);
    dso.SetTrigPosition(0.1);
    dso.SetHSpanIndex(s.hSpanIndex);
    dso.SetVSpanIndex(s.vSpanIndex);
    dso.SetMeasurementsOn(true);
    cls_SpectAna& analyzer = suite.Analyzer();
    analyzer.SetDecIndex(s.decIndex);
    analyzer.SetCenterFreq(s.centerFreq);
    analyzer.SetFFTWindowType(1);

    const bool captured = captureScope(dso, s) && captureSpectrum(analyzer, s);
    bool saved = false;
    if (captured) {
        const QString path = outFolder + u'/' + QLatin1String(s.name) + QStringLiteral(".dmd");
        QFile::remove(path);
        saved = suite.SaveToConfigurationFile(path, error);
        say(saved ? QStringLiteral("  wrote ") + path : QStringLiteral("  not written: ") + error);
    } else {
        say(QStringLiteral("  no capture of the wanted kind"));
    }
    suite.TerminateDeviceComm();
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString outFolder = QStringLiteral("data/DemoData");
    QString only;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--out") && i + 1 < args.size())
            outFolder = args[++i];
        else if (args[i] == QLatin1String("--only") && i + 1 < args.size())
            only = args[++i];
        else {
            say(QStringLiteral("usage: bw-demodata [--out FOLDER] [--only NAME]"));
            return 2;
        }
    }
    if (!QDir().mkpath(outFolder)) {
        say(QStringLiteral("cannot create ") + outFolder);
        return 1;
    }

    // A private bus, and the definition files in a folder of our own (the
    // communication dump would land there).
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString comData = runtime.path() + QStringLiteral("/ComData");
    QDir().mkpath(comData);
    for (const char* file : {"A4630h0200.dat", "A4630h0100m2.dat"})
        QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/ComData/") + QLatin1String(file),
                    comData + u'/' + QLatin1String(file));
    Hwc_SetComDataFolder(comData);
    Hwc_Initialize();

    int failures = 0;
    for (const Scene& s : kScenes)
        if (only.isEmpty() || only == QLatin1String(s.name))
            failures += writeScene(s, runtime.path(), QDir(outFolder).absolutePath()) ? 0 : 1;
    Hwc_Shutdown();
    return failures == 0 ? 0 : 1;
}
