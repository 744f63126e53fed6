// bw-manual-shots: the pictures of the user's manual, taken from the running
// program. packaging/manual/take-screenshots.sh runs it on an X server of its own
// against a simulated unit on a dial-tone line.
//
//   bw-manual-shots IMAGE_FOLDER
//
// It starts the program as Benchware does, drives it through its models and
// windows to each scene the manual shows, and saves each window as a PNG into
// IMAGE_FOLDER. Message boxes are answered with their default button (and
// printed), so nothing waits for a hand. Ends with status 1 when a scene could not
// be set up (no unit found, a window missing), naming it.

#include "BenchwareApplication.h"
#include "Startup.h"
#include "WidgetUi.h"
#include "cls_DSO.h"
#include "cls_GeneralSettings.h"
#include "cls_Main.h"
#include "cls_SpectAna.h"
#include "frmDemoMode.h"
#include "frmLoadConfig.h"
#include "frmMain.h"
#include "frmSpectAna.h"
#include "frmUnitInfo.h"
#include "nkdsp_bind.h"
#include "nkGlowButton.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

struct Failure {
    QString text;
};

// Message boxes answered with their default button, and written to standard error.
class AnsweringUi : public bw::app::WidgetUi {
public:
    bw::ui::Answer showMessage(const bw::ui::Message& m) override
    {
        std::fprintf(stderr, "message box \"%s\": %s\n", qPrintable(m.title),
                     qPrintable(QString(m.text).replace(QStringLiteral("\r\n"), QStringLiteral(" / "))));
        return bw::ui::buttonAnswer(m.buttons, m.defaultButton);
    }
};

// Lets the program run (timers, unit traffic, painting) for `ms` milliseconds.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

frmMain& mainWindow()
{
    if (!g_Main || !g_Main->MainForm())
        throw Failure{QStringLiteral("the program has no main window")};
    return *g_Main->MainForm();
}

QWidget* required(QWidget* window, const char* what)
{
    if (!window)
        throw Failure{QStringLiteral("no ") + QLatin1String(what)};
    return window;
}

class Camera {
public:
    explicit Camera(const QString& folder) : folder_(folder) {}

    // Saves what `window` shows, after it has painted, as NAME.png.
    void take(QWidget* window, const QString& name)
    {
        settle(400);
        save(window->grab().toImage(), name);
    }

    void save(const QImage& picture, const QString& name)
    {
        const QString file = folder_.filePath(name + QStringLiteral(".png"));
        if (picture.isNull() || !picture.save(file))
            throw Failure{QStringLiteral("cannot save ") + file};
        std::printf("%s\n", qPrintable(file));
    }

    // What the screen shows where `window` is, windows standing over it included.
    void takeScreen(QWidget* window, const QString& name)
    {
        settle(400);
        const QRect area = window->frameGeometry();
        const QImage picture =
            QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        save(picture, name);
    }

    // A modal window: `open` shows it (and returns once it is closed); meanwhile
    // it is found with `find`, photographed and closed with `close`.
    void takeModal(const QString& name, const std::function<void()>& open, const std::function<QWidget*()>& find,
                   const std::function<void(QWidget*)>& close)
    {
        bool taken = false;
        QString error;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* window = find();
            if (!window || !window->isVisible())
                return;
            poll.stop();
            try {
                take(window, name);
                taken = true;
            } catch (const Failure& failure) {
                error = failure.text;
            }
            close(window);
        });
        poll.start();
        open();
        poll.stop();
        if (!error.isEmpty())
            throw Failure{error};
        if (!taken)
            throw Failure{QStringLiteral("the window for ") + name + QStringLiteral(" never showed")};
    }

private:
    QDir folder_;
};

// Both instruments running on the dial tone, docked in the main window.
void instruments(Camera& camera)
{
    frmMain& main = mainWindow();
    if (!g_Main->IsCommRunning())
        throw Failure{QStringLiteral("no unit connected: start nk4630-sim first")};
    main.showNormal();
    main.resize(1004, 716);
    main.move(0, 0);

    cls_DSO& dso = g_Main->DSO();
    dso.SetVisible(true);
    dso.SetTrigMode(0);
    dso.SetTrigSlope(1);
    dso.SetClosestHSpan(0.02);
    dso.SetVerticalSpan(2.0);
    dso.SetRunStop(true);

    cls_SpectAna& analyzer = g_Main->Analyzer();
    analyzer.SetVisible(true);
    analyzer.SetDecIndex(5);
    analyzer.SetCenterFreq(500);
    analyzer.SetVSpanIndex(4);
    analyzer.SetVref(0);
    analyzer.SetFFTWindowType(2);
    analyzer.SetEnable(true);
    settle(500);
    // Docked: the spectrum analyzer stands below the oscilloscope at the top left.
    if (main.IsDockingChecked())
        main.ToggleDocking();
    frmMain::FrameOf(required(main.ScopeWindow(), "oscilloscope window"))->move(0, 0);
    main.ToggleDocking();
    settle(3500);
    camera.take(&main, QStringLiteral("instruments"));
}

// Each instrument on its own, stopped, with cursors and readings.
void instrumentDetails(Camera& camera)
{
    cls_DSO& dso = g_Main->DSO();
    dso.SetRunStop(false);
    dso.SetMeasurementsOn(true);
    dso.SetCursorMode(1);
    dso.SetCursorTime(0, 0.002);
    dso.SetCursorTime(1, 0.0077);
    camera.take(required(mainWindow().ScopeWindow(), "oscilloscope window"), QStringLiteral("scope"));

    cls_SpectAna& analyzer = g_Main->Analyzer();
    analyzer.SetCursorsOn(true);
    analyzer.SetCursorAFreq(350);
    analyzer.SetCursorBFreq(440);
    analyzer.SetMaxFindOn(true);
    settle(2500);
    analyzer.SetEnable(false);
    camera.take(required(mainWindow().SpectrumWindow(), "spectrum analyzer window"), QStringLiteral("spectrum"));
}

// The small windows of the File and Help menus and of the instruments' options.
void toolWindows(Camera& camera)
{
    frmMain& main = mainWindow();
    cls_GeneralSettings& settings = g_Main->Settings();
    settings.SetFilt_60_Enabled(true);
    settings.SetFilt_BW_Enabled(true);
    settings.SetFilt_BWType(3);
    main.ShowFilterDialog();
    camera.take(required(main.FilterDialog(), "filter dialog"), QStringLiteral("filter-settings"));
    main.FilterDialog()->hide();

    main.ShowColourDialog();
    camera.take(required(main.ColourDialog(), "colour dialog"), QStringLiteral("colours"));
    main.ColourDialog()->hide();

    main.Action(QStringLiteral("Preferences"))->trigger();
    camera.take(required(main.PreferencesDialog(), "preferences dialog"), QStringLiteral("preferences"));
    main.PreferencesDialog()->hide();

    main.ShowUnitInformation();
    camera.take(required(main.UnitInfoForm(), "unit information window"), QStringLiteral("unit-info"));
    main.UnitInfoForm()->hide();
}

// Printing: the page setup and a trace in the preview.
void printing(Camera& camera)
{
    frmMain& main = mainWindow();
    const auto modalNamed = [](const char* caption) {
        return [caption]() -> QWidget* {
            QWidget* modal = QApplication::activeModalWidget();
            return modal && modal->windowTitle() == QLatin1String(caption) ? modal : nullptr;
        };
    };
    camera.takeModal(
        QStringLiteral("page-setup"), [&] { main.Action(QStringLiteral("Page Setup"))->trigger(); },
        modalNamed("Page Setup"), [](QWidget* w) { w->close(); });
    auto* spectrum = qobject_cast<frmSpectAna*>(required(mainWindow().SpectrumWindow(), "spectrum analyzer window"));
    nkGlowButton* print = spectrum ? spectrum->btn_Print() : nullptr;
    camera.takeModal(
        QStringLiteral("print-preview"), [&] { static_cast<nkGlowButton*>(required(print, "print button"))->performClick(); },
        modalNamed("Print Preview"), [](QWidget* w) { w->close(); });
}

// The load choice, as a configuration file named on the command line asks it.
void loadChoice(Camera& camera, const QString& folder)
{
    const QString file = QDir(folder).filePath(QStringLiteral("dial tone.cfg"));
    QString error;
    if (!g_Main->SaveToConfigurationFile(file, error))
        throw Failure{QStringLiteral("cannot save a configuration: ") + error};
    camera.takeModal(
        QStringLiteral("load-choice"), [&] { mainWindow().LoadConfigurationFile(file); },
        [] { return static_cast<QWidget*>(mainWindow().LoadConfigForm()); },
        [](QWidget* w) { static_cast<frmLoadConfig*>(w)->ChoiceButton(2)->performClick(); });
}

// Demonstration mode: no unit with the serial number asked for, the selector
// open, a stored signal loaded.
void demonstration(Camera& camera)
{
    frmMain& main = mainWindow();
    cls_GeneralSettings& settings = g_Main->Settings();
    settings.SetFilt_60_Enabled(false);
    settings.SetFilt_BW_Enabled(false);
    g_Main->TerminateDeviceComm();
    settings.SetConnectSerial(QStringLiteral("SN119999"));
    settings.SetConnectToSerial(true);
    g_Main->LocateDevice();
    auto* demo = static_cast<frmDemoMode*>(required(main.DemoForm(), "demonstration window"));
    if (demo->SignalButtons().isEmpty())
        throw Failure{QStringLiteral("no demonstration signals")};
    demo->SignalButtons().front()->performClick();
    g_Main->Analyzer().SetVisible(false);
    settle(1000);
    demo->move(main.geometry().right() - demo->width() - 40, main.geometry().bottom() - demo->height() - 20);
    camera.takeScreen(&main, QStringLiteral("demonstration"));
    settings.SetConnectToSerial(false);
}

} // namespace

int main(int argc, char** argv)
{
    BenchwareApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Benchware"));
    QApplication::setDesktopFileName(QStringLiteral("com.nardek.benchware"));
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QApplication::arguments();
    if (args.size() != 2) {
        std::fputs("usage: bw-manual-shots IMAGE_FOLDER\n", stderr);
        return 2;
    }
    QDir().mkpath(args.at(1));

    AnsweringUi ui;
    bw::ui::install(&ui);
    int result = 0;
    try {
        if (!CheckNKDsp1Library())
            throw Failure{QStringLiteral("NKDsp1 not found")};
        Main();
        settle(1500);
        Camera camera(args.at(1));
        instruments(camera);
        instrumentDetails(camera);
        toolWindows(camera);
        printing(camera);
        QTemporaryDir scratch;
        loadChoice(camera, scratch.path());
        demonstration(camera);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "bw-manual-shots: %s\n", qPrintable(failure.text));
        result = 1;
    }
    RestartPending = true; // leave without the close prompt and without writing settings
    ReleaseApplication();
    RestartPending = false;
    bw::ui::install(nullptr);
    return result;
}
