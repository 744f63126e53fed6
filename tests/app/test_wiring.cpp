// The application object's wiring: the order of the start-up and shutdown steps,
// the page setup through settings.dat, the unload order of the windows when the
// main window closes, and a bind error during termination.
#include "AppFixture.h"
#include "HostedWindows.h"
#include "PageSetup.h"
#include "StepLog.h"
#include "frmDemoMode.h"
#include "frmPrintPreview.h"
#include "frmSplash.h"
#include "frmTechSupport.h"
#include "lPrinting.h"
#include "nkdsp_bind.h"

#include <QAction>

namespace {

using namespace apptest;

// Every named step the program reports is recorded in steps_. When a step equals throwAt_, a
// BindError is thrown right after it is recorded, so the failing step is the last one in the list.
// The destructor removes the recorder, whose lambda holds this, and puts back the program's window
// factories that one test replaces.
class WiringTest : public ProgramTest {
protected:
    WiringTest()
    {
        installBuildData();
        bw::app::setStepRecorder([this](const QString& step) {
            steps_ << step;
            if (step == throwAt_)
                throw nkdsp::BindError("NKDsp1 routine not found: Test");
        });
    }
    ~WiringTest() override
    {
        bw::app::setStepRecorder({});
        // hostedWindows() is shared state, so a test that swaps its factories would otherwise
        // leave them in place for later tests.
        bw::app::hostedWindows() = bw::app::programWindows();
    }

    QStringList steps_;
    QString throwAt_;
};

TEST_F(WiringTest, StartUpAndShutdownRunTheirStepsInOrder)
{
    // A saved page setup with margins of its own.
    PageSetupRecord saved;
    // A top margin and orientation that differ from a default-built record, so the equality check
    // after start-up can only pass if the saved setup was applied.
    saved.MarginTop = 3.0f;
    saved.IsPortrait = false;
    const QString savedText = PageSetupToText(saved);
    fil_CfgFile seed;
    // Seeds GEN_SETTINGS/PrintSettings in the settings file before start-up, when the
    // ReadSettingsFile step loads it.
    seed.ckelm_AddModifySetting(QStringLiteral("GEN_SETTINGS"), QStringLiteral("PrintSettings"), fil_CfgFile::TypeText,
                                savedText);
    QString error;
    QDir().mkpath(dataFolder_);
    ASSERT_TRUE(seed.ckelm_WriteConfigFile(settingsPath_, error, true)) << error.toStdString();

    startProgram();
    // Settings are read before any model initialises. Every link is made before the communication
    // classes are linked, printing is set up before the saved page setup is applied, and
    // communication starts only after the main window is shown.
    EXPECT_EQ(steps_,
              (QStringList{"ReadSettingsFile", "Settings.InitSettings", "DSO.InitSettings", "Analyzer.InitSettings",
                           "DSO.LinkCommObject", "Analyzer.LinkCommObject", "Settings.LinkCommObject",
                           "Comm.LinkClass(DSO)", "Comm.LinkClass(Analyzer)", "Comm.LinkClass(Settings)",
                           "Hwc_Initialize", "lPrinting_Init", "lPrinting_SettingsFromText", "LoadMainWindow",
                           "ShowMainWindow", "Status: Searching for NK-4630 on USB", "InitializeComm"}));
    EXPECT_EQ(lPrinting_PageSetup(), saved) << "the saved page setup replaces the defaults";

    steps_.clear();
    closeMainWindow(bw::ui::Answer::Yes);
    ASSERT_EQ(g_Main, nullptr);
    // Printing shuts down first and the models save before being unlinked. Communication ends
    // before the models are released, and the settings file is written last, after the main window
    // has been unloaded.
    EXPECT_EQ(steps_, (QStringList{"lPrinting_Shutdown", "DSO.SaveSettings", "Analyzer.SaveSettings",
                                   "Settings.SaveSettings", "DSO.UnlinkCommObject", "Analyzer.UnlinkCommObject",
                                   "Settings.UnlinkCommObject", "DSO.UnlinkForm", "Comm.UnLinkClasses",
                                   "Comm.TerminateCOMM", "ReleaseModels", "Hwc_Shutdown", "UnloadMainWindow",
                                   "WriteSettingsFile"}));
    fil_CfgFile written;
    written.ckelm_ReadConfigFile(settingsPath_, error);
    QString text;
    written.cfg_GetSetting(QStringLiteral("GEN_SETTINGS"), QStringLiteral("PrintSettings"), fil_CfgFile::TypeText, text, {});
    // The page setup text makes the round trip through shutdown unchanged.
    EXPECT_EQ(text, savedText);
}

TEST_F(WiringTest, WithoutASavedPageSetupThePrintingDefaultsStay)
{
    // No settings file was seeded, so no PrintSettings entry exists, the text step is skipped and
    // the page setup equals a default-built record.
    startProgram();
    EXPECT_FALSE(steps_.contains(QStringLiteral("lPrinting_SettingsFromText")));
    EXPECT_EQ(lPrinting_PageSetup(), PageSetupRecord{});
}

// A window that reports its destruction under a name.
QWidget* recordingWindow(QStringList& log, const QString& name, QWidget* parent = nullptr)
{
    // With a parent the widget is a child, which Qt deletes along with its parent; without one it
    // is a separate top-level window.
    auto* window = new QWidget(parent, parent ? Qt::Widget : Qt::Window);
    window->setWindowTitle(name);
    // log is captured by reference and must outlive the window; name is copied.
    QObject::connect(window, &QObject::destroyed, [&log, name] { log << name; });
    return window;
}

TEST_F(WiringTest, ClosingUnloadsTheWindowsInOrderBeforeTheModelsGo)
{
    QStringList unloaded;
    auto& hosted = bw::app::hostedWindows();
    hosted = {};
    // Scope, spectrum and the two debug windows are made top-level, while the three dialogs are
    // children of the main window. One log records when each is destroyed.
    hosted.scope = [&](frmMain&) { return recordingWindow(unloaded, "scope"); };
    hosted.spectrum = [&](frmMain&) { return recordingWindow(unloaded, "spectrum"); };
    hosted.filterDialog = [&](frmMain& m) { return recordingWindow(unloaded, "filter", &m); };
    hosted.colourDialog = [&](frmMain& m) { return recordingWindow(unloaded, "colour", &m); };
    hosted.preferences = [&](frmMain& m) { return recordingWindow(unloaded, "preferences", &m); };
    hosted.scopeDebug = [&](frmMain&) { return recordingWindow(unloaded, "scope debug"); };
    hosted.spectrumDebug = [&](frmMain&) { return recordingWindow(unloaded, "spectrum debug"); };
    startProgram();
    // Replaces the fixture's recorder after start-up so that only ReleaseModels joins the same
    // list. Its position there shows that every window was gone before the models were released.
    bw::app::setStepRecorder([&](const QString& step) {
        if (step == QStringLiteral("ReleaseModels"))
            unloaded << step;
    });

    frmMain& m = main();
    EXPECT_EQ(m.Instruments().size(), 2);
    g_Main->setIsDebugOn(true);
    m.Action(QStringLiteral("Show Scope Debug"))->trigger();
    m.Action(QStringLiteral("Show Spectrum Debug"))->trigger();
    m.Action(QStringLiteral("About"))->trigger();
    ASSERT_NE(m.AboutForm(), nullptr);
    // With no unit attached the program runs in demonstration mode, so the demonstration form must
    // exist.
    ASSERT_NE(m.DemoForm(), nullptr) << "demonstration mode: no unit";
    ASSERT_NE(lPrinting_Preview(), nullptr);
    // The program's own windows get their destruction logged in the same list under fixed names.
    QObject::connect(lPrinting_Preview(), &QObject::destroyed, [&] { unloaded << "print preview"; });
    QObject::connect(m.AboutForm(), &QObject::destroyed, [&] { unloaded << "splash"; });
    QObject::connect(m.TechSupportForm(), &QObject::destroyed, [&] { unloaded << "technical support"; });
    QObject::connect(m.DemoForm(), &QObject::destroyed, [&] { unloaded << "demonstration"; });

    closeMainWindow(bw::ui::Answer::Yes);
    // Print preview goes first, then the hosted windows, the splash, technical support, the debug
    // windows and demonstration, and the models are released only after all of them.
    EXPECT_EQ(unloaded, (QStringList{"print preview", "scope", "spectrum", "filter", "colour", "preferences", "splash",
                                     "technical support", "scope debug", "spectrum debug", "demonstration",
                                     "ReleaseModels"}));
}

TEST_F(WiringTest, ABindErrorDuringTerminationIsShownAndTheSettingsAreStillWritten)
{
    startProgram();
    // Messages from start-up are dropped so that the count only covers the close: the close
    // question first, then the error.
    ui_.clearMessages();
    // The recorder throws right after the analyzer's save step is recorded.
    throwAt_ = QStringLiteral("Analyzer.SaveSettings");
    closeMainWindow(bw::ui::Answer::Yes);
    EXPECT_EQ(g_Main, nullptr);
    ASSERT_EQ(ui_.messages().size(), 2u);
    // The error box shows the exception's text followed by a CR LF, with the critical icon.
    EXPECT_TRUE(ui_.messages()[1].text.startsWith(QStringLiteral("NKDsp1 routine not found: Test\r\n")));
    EXPECT_EQ(ui_.messages()[1].icon, bw::ui::Icon::Critical);
    const QByteArray written = readBytes(settingsPath_);
    // The DSO section saved before the failing step is in the file, while SPECT_SETTINGS, whose
    // save came at or after the throw, is absent.
    EXPECT_TRUE(written.contains("[DSO_SETTINGS]")) << "the steps before the failing one count";
    EXPECT_FALSE(written.contains("[SPECT_SETTINGS]"));
}

} // namespace
