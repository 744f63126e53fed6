// Start-up and exit end to end: the data folder refreshed from the installation,
// the settings file taken over, read and written back, the close prompt, the
// restart after a reset, and the splash window's debug key sequence.
#include "AppFixture.h"
#include "fil_CfgFile.h"
#include "frmSplash.h"
#include "nkGlowButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>

#include <algorithm>

namespace {

using namespace apptest;

// The installation folder holds small stand-ins for the data files.
// The names of a settings file's sections, in file order.
QStringList sectionNames(const QString& path)
{
    // Sections are numbered from 1 to the count, and the read error text is not checked.
    fil_CfgFile file;
    QString error;
    file.ckelm_ReadConfigFile(path, error);
    QStringList names;
    for (int i = 1; i <= file.ckelm_GetNumSections(); ++i)
        names << file.ckelm_GetSectionName(i);
    return names;
}

class StartupTest : public ProgramTest {
protected:
    // Builds the installation tree afresh before each test, with small files whose contents are
    // easy to compare.
    void SetUp() override
    {
        writeBytes(install_ + QStringLiteral("/Graphics/benchware.png"), "png");
        writeBytes(install_ + QStringLiteral("/DemoData/demo1.dmd"), "demo");
        writeBytes(install_ + QStringLiteral("/Manual/manual.pdf"), "pdf");
        writeBytes(install_ + QStringLiteral("/ComData/A4630h0200.dat"), "hops");
        // Holds a nested folder, a dot-file and a top-level program file, so the copy must recurse
        // yet leave the last two out.
        writeBytes(install_ + QStringLiteral("/ComData/nested/deeper.dat"), "deep");
        writeBytes(install_ + QStringLiteral("/DemoData/.gitkeep"), "");
        writeBytes(install_ + QStringLiteral("/Benchware"), "program");
    }
};

TEST_F(StartupTest, DataFolderKindsAndFiles)
{
    // Kinds 0, 1 and the unknown 9 all give the data folder itself, while 2 to 5 give its
    // subfolders.
    SetDataFolder(QStringLiteral("/d"));
    EXPECT_EQ(GetDataFolder(0), QStringLiteral("/d"));
    EXPECT_EQ(GetDataFolder(1), QStringLiteral("/d"));
    EXPECT_EQ(GetDataFolder(9), QStringLiteral("/d"));
    EXPECT_EQ(GetDataFolder(2), QStringLiteral("/d/Graphics"));
    EXPECT_EQ(GetDataFolder(3), QStringLiteral("/d/Manual"));
    EXPECT_EQ(GetDataFolder(4), QStringLiteral("/d/ComData"));
    EXPECT_EQ(GetDataFolder(5), QStringLiteral("/d/DemoData"));
    // File kinds: 2 is the settings file, 3 the busy animation and 0 the manual, while 1 gives an
    // empty string.
    EXPECT_EQ(GetDataFilePath(2), QStringLiteral("/d/settings.dat"));
    EXPECT_EQ(GetDataFilePath(3), QStringLiteral("/d/Graphics/progress.svg"));
    EXPECT_EQ(GetDataFilePath(0), QStringLiteral("/d/Manual/manual.pdf"));
    EXPECT_EQ(GetDataFilePath(1), QString());
    // An empty folder undoes the override and returns to the fixture's data folder.
    SetDataFolder({});
    EXPECT_EQ(GetDataFolder(1), dataFolder_);
}

TEST_F(StartupTest, FirstStartBuildsTheTreeAndTheFirstExitWritesTheSettings)
{
    Main();
    ASSERT_NE(g_Main, nullptr);
    EXPECT_EQ(readBytes(dataFolder_ + QStringLiteral("/Graphics/benchware.png")), QByteArray("png"));
    EXPECT_EQ(readBytes(dataFolder_ + QStringLiteral("/DemoData/demo1.dmd")), QByteArray("demo"));
    EXPECT_EQ(readBytes(dataFolder_ + QStringLiteral("/Manual/manual.pdf")), QByteArray("pdf"));
    EXPECT_EQ(readBytes(dataFolder_ + QStringLiteral("/ComData/A4630h0200.dat")), QByteArray("hops"));
    EXPECT_EQ(readBytes(dataFolder_ + QStringLiteral("/ComData/nested/deeper.dat")), QByteArray("deep"));
    EXPECT_FALSE(QFile::exists(dataFolder_ + QStringLiteral("/Benchware")));
    EXPECT_FALSE(QFile::exists(dataFolder_ + QStringLiteral("/DemoData/.gitkeep")));
    // The settings file is written only at exit, never during start-up.
    EXPECT_FALSE(QFile::exists(settingsPath_));
    // The stand-in installation has no busy animation, and there is no unit on the
    // (private) bus: demonstration mode.
    ASSERT_EQ(ui_.messages().size(), 2u);
    EXPECT_EQ(ui_.messages()[0].text, QStringLiteral("Unable to locate animation progress.svg"));
    EXPECT_EQ(ui_.messages()[0].title, QStringLiteral("File not found"));
    EXPECT_EQ(ui_.messages()[1].title, QStringLiteral("Communications failed"));
    ui_.clearMessages();

    frmMain* form = g_Main->MainForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("NK-4630 Instrument Suite  (Demonstration Mode)"));
    EXPECT_NE(form->findChild<QMdiArea*>(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<frmSplash*>(w), nullptr) << "the splash is gone once the main window shows";

    // Answering Yes ends the program, which resets g_Main to null and writes the settings.
    closeMainWindow(bw::ui::Answer::Yes);
    EXPECT_EQ(g_Main, nullptr);
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(ui_.messages()[0].text, QStringLiteral("Are you sure you want to close NK-4630 Instrument Suite?"));
    EXPECT_EQ(ui_.messages()[0].title, QStringLiteral("Confirm Close"));
    EXPECT_EQ(ui_.messages()[0].buttons, bw::ui::Buttons::YesNo);
    // The page setup first, then the three models' settings; the capture
    // history's and the line decoder's own sections after them.
    EXPECT_TRUE(readBytes(settingsPath_).startsWith("[GEN_SETTINGS]\r\n1 PrintSettings="));
    EXPECT_EQ(sectionNames(settingsPath_),
              (QStringList{QStringLiteral("GEN_SETTINGS"), QStringLiteral("DSO_SETTINGS"), QStringLiteral("SPECT_SETTINGS"),
                           QStringLiteral("CAPTURE_HISTORY"), QStringLiteral("LINE_DECODE")}));

    // The next start refreshes changed installation files over the copies.
    writeBytes(dataFolder_ + QStringLiteral("/Manual/manual.pdf"), "edited by the user");
    // The refresh overwrites data-folder copies from the installation, even a copy the user
    // edited.
    writeBytes(install_ + QStringLiteral("/DemoData/demo1.dmd"), "demo v2");
    PrepareDataFolder();
    EXPECT_EQ(readBytes(dataFolder_ + QStringLiteral("/Manual/manual.pdf")), QByteArray("pdf"));
    EXPECT_EQ(readBytes(dataFolder_ + QStringLiteral("/DemoData/demo1.dmd")), QByteArray("demo v2"));
}

TEST_F(StartupTest, SplashShowsTheStatusTexts)
{
    // Each run makes a fresh cls_Main and connects before StartUp, so the very first status text
    // is caught.
    auto runStartUp = [&] {
        PrepareDataFolder();
        g_Main = new cls_Main;
        QStringList shown;
        QObject::connect(g_Main, &cls_Main::splashStatusShown, [&](const QString& s) { shown << s; });
        g_Main->StartUp();
        return shown;
    };
    // With no settings file, start-up adds "Loading Default Settings..."; the second run, after
    // ReleaseApplication has written the file, leaves it out.
    EXPECT_EQ(runStartUp(), (QStringList{QStringLiteral("Loading Settings..."), QStringLiteral("Loading Default Settings..."),
                                         QStringLiteral("Loading forms..."), QStringLiteral("Loading Scope..."),
                                         QStringLiteral("Loading Spectrum Analyzer..."), QStringLiteral("Ready")}));
    ReleaseApplication();
    ASSERT_TRUE(QFile::exists(settingsPath_));
    EXPECT_EQ(runStartUp(), (QStringList{QStringLiteral("Loading Settings..."), QStringLiteral("Loading forms..."),
                                         QStringLiteral("Loading Scope..."), QStringLiteral("Loading Spectrum Analyzer..."),
                                         QStringLiteral("Ready")}));
}

TEST_F(StartupTest, SettingsFromTheInstallationFolderSeedOnlyAnEmptyDataFolder)
{
    // An installation settings file is taken over only when the data folder has none yet.
    writeBytes(install_ + QStringLiteral("/settings.dat"), "[SITE]\r\n2 Seeded=1\r\n");
    Main();
    QString value;
    EXPECT_TRUE(g_Main->SettingsFile().cfg_GetSetting(QStringLiteral("SITE"), QStringLiteral("Seeded"), 2, value, {}));
    closeMainWindow(bw::ui::Answer::Yes);

    // The data folder has its own now: the installation's copy never replaces it.
    writeBytes(settingsPath_, "[MINE]\r\n2 Own=1\r\n");
    Main();
    // FindSection gives -1 for a missing section and a positive index for a present one.
    EXPECT_EQ(g_Main->SettingsFile().ckelm_FindSection(QStringLiteral("SITE")), -1);
    EXPECT_GT(g_Main->SettingsFile().ckelm_FindSection(QStringLiteral("MINE")), 0);
}

TEST_F(StartupTest, AnUnknownSectionSurvivesARun)
{
    // A section the program does not know, with several kinds of lines; it must be written back
    // unchanged, right after GEN_SETTINGS and before DSO_SETTINGS.
    const QByteArray unknown = "[FUTURE]\r\n1 Path=\"/a b/c\"\r\n3 Gain=1.5\r\n4 Notes\r\n5line one\r\n5  * kept\r\n";
    writeBytes(settingsPath_, "[GEN_SETTINGS]\r\n1 PrintSettings=abc\r\n" + unknown);
    Main();
    closeMainWindow(bw::ui::Answer::Yes);
    ASSERT_EQ(g_Main, nullptr);
    const QByteArray written = readBytes(settingsPath_);
    EXPECT_TRUE(written.startsWith("[GEN_SETTINGS]\r\n1 PrintSettings="));
    EXPECT_TRUE(written.contains("\r\n" + unknown + "[DSO_SETTINGS]")) << written.toStdString();
}

TEST_F(StartupTest, AnsweringNoKeepsTheProgramRunning)
{
    Main();
    cls_Main* app = g_Main;
    // Answering No keeps the same object alive and writes no settings file.
    closeMainWindow(bw::ui::Answer::No);
    EXPECT_EQ(g_Main, app);
    EXPECT_TRUE(g_Main->MainForm()->isVisible());
    EXPECT_FALSE(QFile::exists(settingsPath_));
}

TEST_F(StartupTest, ARestartAfterAResetWritesNothingAndStartsAgainWithDefaults)
{
    writeBytes(settingsPath_, "[GEN_SETTINGS]\r\n1 PrintSettings=saved\r\n");
    Main();
    ui_.clearMessages();

    // File > Preferences, "Restore Program Defaults", Yes.
    g_Main->MainForm()->Action(QStringLiteral("Preferences"))->trigger();
    // The restore button is found by its object name inside the preferences window.
    auto* restore = g_Main->MainForm()->PreferencesDialog()->findChild<nkGlowButton*>(QStringLiteral("cmdRestoreDefaults"));
    ASSERT_NE(restore, nullptr);
    // Yes is queued ahead of the click, so the dialog's confirmation question gets its answer.
    ui_.queueAnswer(bw::ui::Answer::Yes);
    restore->performClick();
    // The program closes through queued steps: on a slow (sanitizer) build they take more than one pass.
    runEventsUntil([] { return g_Main == nullptr; }, 5000);
    ASSERT_EQ(ui_.messages().size(), 1u) << "the dialog's question, no close prompt";
    EXPECT_EQ(ui_.messages()[0].title, QStringLiteral("Confirm Restore Default Settings"));
    EXPECT_EQ(g_Main, nullptr);
    EXPECT_FALSE(RestartPending);
    // The settings file that existed before the reset is gone, and this close writes none.
    EXPECT_FALSE(QFile::exists(settingsPath_));

    // The restart comes between 700 ms and 1500 ms after the close, so the first wait must not see
    // it and the second must.
    runEvents(700);
    EXPECT_EQ(g_Main, nullptr) << "the restart waits a second";
    runEvents(800);
    ASSERT_NE(g_Main, nullptr);
    // Empty print settings show the program started on defaults.
    EXPECT_TRUE(g_Main->PrintSettings().isEmpty());
    EXPECT_FALSE(QFile::exists(settingsPath_));

    closeMainWindow(bw::ui::Answer::Yes);
    // The next normal exit writes the settings file again.
    EXPECT_TRUE(readBytes(settingsPath_).startsWith("[GEN_SETTINGS]\r\n1 PrintSettings="));
}

TEST_F(StartupTest, AFolderThatCannotBeCreatedIsReported)
{
    // A plain file in the middle of the path makes the folder impossible to create.
    writeBytes(root_.filePath(QStringLiteral("plain-file")), "x");
    const QString path = root_.filePath(QStringLiteral("plain-file/sub"));
    EXPECT_FALSE(EnsureFolderExists(path));
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(ui_.messages()[0].text, QStringLiteral("Path ") + path
                                          + QStringLiteral(" doesn't exist and could not be created.\r\n"
                                                           "Please check with your system administrator that you have "
                                                           "full access to this path"));
    EXPECT_EQ(ui_.messages()[0].title, QString());
    EXPECT_EQ(ui_.messages()[0].buttons, bw::ui::Buttons::Ok);
    // Several missing levels are created in one call.
    EXPECT_TRUE(EnsureFolderExists(root_.filePath(QStringLiteral("a/b/c"))));
    EXPECT_TRUE(QDir(root_.filePath(QStringLiteral("a/b/c"))).exists());
}

// Types `text` on the window, then presses Enter.
void typeThenEnter(QWidget* window, const QString& text)
{
    for (QChar c : text) {
        // Each character is sent with key code 0 and carries only its text, so the window must
        // read the text rather than the key.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(window, &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(window, &enter);
}

TEST_F(StartupTest, DebugKeySequenceOnTheSplash)
{
    Main();
    QList<QAction*> debugEntries;
    for (QAction* action : g_Main->MainForm()->findChildren<QAction*>())
        if (action->text().startsWith(QStringLiteral("Show ")) && action->text().endsWith(QStringLiteral(" Debug")))
            debugEntries << action;
    // The three debug entries are found by their caption pattern, and all start hidden.
    ASSERT_EQ(debugEntries.size(), 3);
    auto entriesVisible = [&] {
        return std::all_of(debugEntries.begin(), debugEntries.end(), [](QAction* a) { return a->isVisible(); });
    };
    EXPECT_FALSE(entriesVisible());

    frmSplash splash;
    struct Step {
        const char* typed;
        bool debugAfter;
        const char* status;
    } steps[] = {
        {"towhee", true, "Debug On"},          // lower case
        {"abctowhee", false, "Debug Off"},     // whatever came before
        {"towheex", false, "Debug Off"},       // a character between: nothing
        {"TOWHEE", true, "Debug On"},
        {"", false, "Debug Off"},              // the buffer is never cleared
        {"towh", false, "Debug Off"},
        {"ee", true, "Debug On"},              // the last six characters count, Enter presses in between do not
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed);
        typeThenEnter(&splash, QString::fromLatin1(step.typed));
        EXPECT_EQ(g_Main->IsDebugOn(), step.debugAfter);
        EXPECT_EQ(entriesVisible(), step.debugAfter);
        EXPECT_EQ(splash.loadCaption(), QString::fromLatin1(step.status));
    }
    EXPECT_EQ(splash.versionText(), QStringLiteral("Version: 1.0.47"));
}

} // namespace
