// Configuration files through the File menu: the file dialog, the load choice,
// the overwrite and disconnect questions, the remembered folder, the sections in
// their order with the communication log, and files that cannot be loaded.
#include "AppFixture.h"
#include "FileChooser.h"
#include "InstrumentSuite.h"
#include "cls_DSO.h"
#include "cls_GeneralSettings.h"
#include "cls_SpectAna.h"
#include "fil_CfgFile.h"
#include "frmLoadConfig.h"
#include "nkGlowButton.h"

#include <QAction>
#include <QTimer>

#include <cmath>
#include <functional>

namespace {

using namespace apptest;

// The folder part of the chosen path is kept: a file's parent, the root for a file in /, the path
// itself when it ends in a slash, and the previous folder ("/before") for a bare name that has no
// folder.
TEST(ConfigPaths, TheFolderOfTheChosenFileIsRemembered)
{
    struct Case {
        const char* chosen;
        const char* remembered;
    } cases[] = {
        {"/home/tech/configs/line 3.cfg", "/home/tech/configs"},
        {"/line.cfg", "/"},
        {"/home/tech/configs/", "/home/tech/configs/"},
        {"line.cfg", "/before"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bw::app::FolderOfChosenFile(QString::fromUtf8(c.chosen), QStringLiteral("/before")),
                  QString::fromUtf8(c.remembered))
            << c.chosen;
}

// The sections of a configuration file, in file order.
QStringList sectionsOf(fil_CfgFile& file)
{
    QStringList names;
    // Section indices run from 1 to the count, both ends included.
    for (int i = 1; i <= file.ckelm_GetNumSections(); ++i)
        names << file.ckelm_GetSectionName(i);
    return names;
}

QString settingOf(fil_CfgFile& file, const char* section, const char* name, int type)
{
    QString value;
    file.cfg_GetSetting(QString::fromLatin1(section), QString::fromLatin1(name), type, value, QStringLiteral("<none>"));
    return value;
}

class ConfigTest : public ProgramTest {
protected:
    // This chooser keeps the whole request, so tests can check its title, filter, starting folder
    // and save flag.
    ConfigTest()
    {
        installBuildData();
        bw::app::setFileChooser([this](QWidget*, const bw::app::FileRequest& request) {
            requests_ << request;
            return chosen_;
        });
    }
    // Puts the default chooser back, since the lambda captures `this`.
    ~ConfigTest() override { bw::app::setFileChooser({}); }

    void save() { main().Action(QStringLiteral("Save Configuration"))->trigger(); }

    // Runs `action`, pressing the load-choice button `choice` (0, 1 or -1) once
    // the load choice shows; true when it showed.
    bool answerLoadChoice(int choice, const std::function<void()>& action)
    {
        // A 20 ms timer looks for the visible load-choice form; it can fire only while `action`
        // processes events, as a shown form does. If the form never appears, the local timer ends
        // with the function and `shown` stays false.
        bool shown = false;
        QTimer press;
        press.setInterval(20);
        QObject::connect(&press, &QTimer::timeout, [&] {
            frmLoadConfig* form = main().LoadConfigForm();
            if (form && form->isVisible()) {
                press.stop();
                shown = true;
                // Choice -1 is pressed as button index 2; 0 and 1 are pressed as themselves.
                form->ChoiceButton(choice == -1 ? 2 : choice)->performClick();
            }
        });
        press.start();
        action();
        return shown;
    }

    // Loads through the menu, pressing the load-choice button `choice` (0, 1 or -1).
    void load(int choice)
    {
        answerLoadChoice(choice, [this] { main().Action(QStringLiteral("Load Configuration"))->trigger(); });
    }

    // A configuration file of a scope capture with trigger level `level`,
    // written by a second set of models.
    QString writeCaptureFile(const QString& name, double level)
    {
        // A separate InstrumentSuite builds the file, so the running program's models are
        // untouched; its LastCfgPath "/from/the/file" travels in the file's general settings.
        bw::app::InstrumentSuite other;
        other.DSO().SetTrigLevel(level);
        other.Settings().SetLastCfgPath(QStringLiteral("/from/the/file"));
        // 2000 samples of a sine with amplitude 0.8 and a period of about 126 samples (2π / 0.05)
        // give the file a capture larger than the 1000 samples the load tests look for.
        std::vector<double> samples(2000);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.8 * std::sin(static_cast<double>(i) * 0.05);
        other.DSO().UpdateScopeSamples(samples, 1, true, 0, 1);
        const QString path = root_.filePath(name);
        QString error;
        EXPECT_TRUE(other.SaveToConfigurationFile(path, error)) << error.toStdString();
        return path;
    }

    QString chosen_;
    QList<bw::app::FileRequest> requests_;
};

TEST_F(ConfigTest, SaveWritesTheHeaderAndTheSectionsInOrder)
{
    startProgram();
    ui_.clearMessages();
    // The stored folder is offered as the dialog's starting folder; after saving, it becomes the
    // saved file's folder.
    g_Main->Settings().SetLastCfgPath(QStringLiteral("/earlier"));
    chosen_ = root_.filePath(QStringLiteral("saved/first.cfg"));
    // The folder is made first so that the save can succeed.
    QDir().mkpath(root_.filePath(QStringLiteral("saved")));
    save();

    ASSERT_EQ(requests_.size(), 1);
    EXPECT_TRUE(requests_[0].save);
    EXPECT_EQ(requests_[0].title, QStringLiteral("Save To Configuration File"));
    EXPECT_EQ(requests_[0].filter, QStringLiteral("Configuration File (*.cfg)"));
    EXPECT_EQ(requests_[0].folder, QStringLiteral("/earlier"));
    EXPECT_EQ(g_Main->Settings().LastCfgPath(), root_.filePath(QStringLiteral("saved")));
    EXPECT_TRUE(ui_.messages().empty());

    // The file starts with a two-line header, "[PROGRAM]" and the quoted program name with its
    // version, in CR LF lines; reading it back therefore declares two header lines.
    EXPECT_TRUE(readBytes(chosen_).startsWith("[PROGRAM]\r\n\"NK-4630 Instrument Suite\",1.0\r\n[DSO_SETTINGS]\r\n"));
    fil_CfgFile file;
    file.cfg_SetNumHeaderLines(2);
    QString error;
    ASSERT_TRUE(file.ckelm_ReadConfigFile(chosen_, error)) << error.toStdString();
    EXPECT_EQ(sectionsOf(file), (QStringList{"DSO_SETTINGS", "SPECT_SETTINGS", "GEN_SETTINGS", "SPECT_DATA",
                                             "DSO_DATA", "COM_LOG"}));
    const int gen = file.ckelm_FindSection(QStringLiteral("GEN_SETTINGS"));
    // PrintSettings is the last setting in GEN_SETTINGS and holds the program's print settings as
    // text.
    EXPECT_EQ(file.ckelm_GetSettingName(gen, file.ckelm_GetNumSettings(gen)), QStringLiteral("PrintSettings"));
    EXPECT_EQ(settingOf(file, "GEN_SETTINGS", "PrintSettings", fil_CfgFile::TypeText), g_Main->PrintSettings());
    // No unit: both logs say there is no channel.
    EXPECT_EQ(settingOf(file, "COM_LOG", "Errors", fil_CfgFile::TypeMultiLine), QStringLiteral("(Invalid Channel ID Specified)"));
    EXPECT_EQ(settingOf(file, "COM_LOG", "Trace", fil_CfgFile::TypeMultiLine), QStringLiteral("(Invalid Channel ID Specified)"));
}

TEST_F(ConfigTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees)
{
    startProgram();
    chosen_ = root_.filePath(QStringLiteral("existing.cfg"));
    writeBytes(chosen_, "mine");
    ui_.clearMessages();

    // No to the overwrite question: that question is the only message, and the file keeps its own
    // bytes.
    ui_.queueAnswer(bw::ui::Answer::No);
    save();
    ASSERT_EQ(ui_.messages().size(), 1u) << "no error after declining";
    EXPECT_EQ(ui_.messages()[0].text, QStringLiteral("Configuration file ") + chosen_ + QStringLiteral(" already exists! Overwrite?"));
    EXPECT_EQ(ui_.messages()[0].title, QStringLiteral("Confirm File Overwrite"));
    EXPECT_EQ(ui_.messages()[0].buttons, bw::ui::Buttons::YesNo);
    EXPECT_EQ(readBytes(chosen_), QByteArray("mine"));

    // Yes replaces the file with a configuration.
    ui_.queueAnswer(bw::ui::Answer::Yes);
    save();
    EXPECT_TRUE(readBytes(chosen_).startsWith("[PROGRAM]"));
}

TEST_F(ConfigTest, AFailedSaveIsReportedAndACancelledDialogDoesNothing)
{
    startProgram();
    ui_.clearMessages();
    // An empty choice is a cancelled dialog: nothing is written or shown, and LastCfgPath stays
    // empty.
    chosen_.clear();
    save();
    EXPECT_TRUE(ui_.messages().empty());
    EXPECT_TRUE(g_Main->Settings().LastCfgPath().isEmpty());

    chosen_ = root_.filePath(QStringLiteral("no/such/folder/x.cfg"));
    save();
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_TRUE(ui_.messages()[0].text.startsWith(QStringLiteral("Error saving configuration: ")));
    // The error text must carry a reason after its prefix.
    EXPECT_GT(ui_.messages()[0].text.size(), QStringLiteral("Error saving configuration: ").size());
    EXPECT_EQ(ui_.messages()[0].title, QStringLiteral("Error Saving Configuration"));
    EXPECT_EQ(ui_.messages()[0].icon, bw::ui::Icon::Exclamation);
}

TEST_F(ConfigTest, EachLoadChoiceAndAnswer)
{
    const double fileLevel = 0.5;
    const QString disconnectQuestion = QStringLiteral(
        "In order to display the data properly commications with the NK-4630 will be terminated. Do you want to "
        "continue?\r\nNote: You can re-connect to the NK-4630 through the [Instrument][Connect to NK-4630] menu at any time.");
    // Choice 0 loads settings and data, 1 settings only, -1 cancels; `answer` is queued in every
    // case but is used only when the disconnect question comes.
    struct Case {
        const char* name;
        int choice;
        bw::ui::Answer answer; // to the disconnect question, when asked
        bool asked, settingsLoaded, dataLoaded, stillConnected;
        const char* lastCfgPath; // "chosen": the chosen file's folder
    } cases[] = {
        // A loaded file brings its own general settings, LastCfgPath among them.
        {"settings only", 1, bw::ui::Answer::Yes, false, true, false, true, "/from/the/file"},
        {"settings and data, declined", 0, bw::ui::Answer::No, true, false, false, true, "chosen"},
        {"settings and data", 0, bw::ui::Answer::Yes, true, true, true, false, "/from/the/file"},
        {"cancel", -1, bw::ui::Answer::Yes, false, false, false, true, ""},
    };
    // Each case starts from scratch with a new file, unit and program; at its end the program is
    // released, the unit dropped and settings.dat removed so the next case does not inherit this
    // one's settings.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chosen_ = writeCaptureFile(QStringLiteral("capture.cfg"), fileLevel);
        startUnit();
        startProgram();
        ASSERT_TRUE(g_Main->IsCommRunning());
        const double levelBefore = g_Main->DSO().TrigLevel();
        // The file's level must differ from the start-up level, otherwise a load could not be told
        // apart from no load.
        ASSERT_NE(levelBefore, fileLevel);
        ui_.clearMessages();

        // Queued before the load; it stays unused when no disconnect question is asked.
        ui_.queueAnswer(c.answer);
        load(c.choice);

        EXPECT_EQ(ui_.messages().size(), c.asked ? 1u : 0u);
        if (c.asked && !ui_.messages().empty()) {
            EXPECT_EQ(ui_.messages()[0].text, disconnectQuestion);
            EXPECT_EQ(ui_.messages()[0].title, QStringLiteral("Confirm Disconnect"));
        }
        // Only loading the data with Yes ends the connection to the unit.
        EXPECT_EQ(g_Main->IsCommRunning(), c.stillConnected);
        EXPECT_NEAR(g_Main->DSO().TrigLevel(), c.settingsLoaded ? fileLevel : levelBefore, 0.01);
        // A full signal of more than 1000 samples means the file's 2000-sample capture was loaded.
        EXPECT_EQ(g_Main->DSO().Full_Signal().size() > 1000, c.dataLoaded);
        // "chosen" expects root_.path(), the folder of the chosen file, kept when the disconnect
        // is declined; a loaded file brings "/from/the/file", and a cancel leaves the path empty
        // as on a fresh start.
        EXPECT_EQ(g_Main->Settings().LastCfgPath(),
                  qstrcmp(c.lastCfgPath, "chosen") == 0 ? root_.path() : QString::fromLatin1(c.lastCfgPath));
        // The load-choice form must not remain visible after any case.
        EXPECT_FALSE(main().LoadConfigForm() && main().LoadConfigForm()->isVisible());

        ReleaseApplication();
        unit_.reset();
        QFile::remove(settingsPath_);
    }
}

TEST_F(ConfigTest, AFileThatCannotBeLoadedChangesNothing)
{
    startProgram();
    const QString header = QStringLiteral("[PROGRAM]\r\n\"NK-4630 Instrument Suite\",1.0\r\n");
    // Four failures: no file; a good header with a section name missing its closing bracket; only
    // the first header line; and a file without the program's header. Each is identified by the
    // start of its error text.
    struct Case {
        const char* name;
        QByteArray content; // empty: no file
        const char* error;  // the start of the error text
    } cases[] = {
        {"missing", {}, "Configuration file "},
        {"damaged", header.toLatin1() + "[DSO_SETTINGS]\r\n3 TriggerLevel=0.7\r\n[SPECT_DATA\r\n", "Error in config file "},
        {"cut short", "[PROGRAM]\r\n", "Error reading configuration file headers "},
        {"another program's", "[GEN_SETTINGS]\r\n1 PrintSettings=\r\n[DSO_SETTINGS]\r\n3 TriggerLevel=0.7\r\n",
         "The file "},
    };
    // A known level before the loads; no failed load may change it from 0.25.
    g_Main->DSO().SetTrigLevel(0.25);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = root_.filePath(QStringLiteral("broken.cfg"));
        // Removed first, so the "missing" case really has no file and the others start from their
        // own content only.
        QFile::remove(path);
        if (!c.content.isEmpty())
            writeBytes(path, c.content);
        QString error;
        // Loaded directly, the call must fail and return the error text.
        EXPECT_FALSE(g_Main->LoadFromConfigurationFile(path, error, false));
        EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.error))) << error.toStdString();

        ui_.clearMessages();
        chosen_ = path;
        // The same file loaded through the menu with choice 1 also fails, but shows no message
        // box.
        load(1);
        EXPECT_TRUE(ui_.messages().empty()) << "a failed load is not reported from the menu";
        EXPECT_EQ(g_Main->DSO().TrigLevel(), 0.25);
    }
}

// The first argument after the program name that is not an option is the file, made absolute
// against the current folder; when there is none the result is empty.
TEST(CommandLine, TheFileNamedIsTakenAbsoluteAndOptionsArePassedOver)
{
    const QString here = QDir::currentPath();
    struct Case {
        QStringList arguments;
        QString file;
    } cases[] = {
        {{"Benchware"}, {}},
        {{"Benchware", "/home/tech/line 7.cfg"}, "/home/tech/line 7.cfg"},
        {{"Benchware", "configs/line.cfg"}, here + "/configs/line.cfg"},
        {{"Benchware", "-x", "/demo/Ringing.dmd"}, "/demo/Ringing.dmd"},
        {{"Benchware", "/a/first.cfg", "/a/second.cfg"}, "/a/first.cfg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandLineFile(c.arguments), c.file) << c.arguments.join(u' ').toStdString();
}

// A file the desktop opens with the program: the instruments stop, the load
// choice is asked, and the choice is carried out as from the File menu.
TEST_F(ConfigTest, AFileNamedOnTheCommandLineIsLoadedWithTheLoadChoice)
{
    const double fileLevel = 0.5;
    const QString file = writeCaptureFile(QStringLiteral("line 7.cfg"), fileLevel);
    startUnit();
    startProgram();
    ASSERT_TRUE(g_Main->IsCommRunning());
    const double levelBefore = g_Main->DSO().TrigLevel();
    ASSERT_NE(levelBefore, fileLevel);
    // Both instruments are set running so the test can see that opening the file stops them, even
    // when the load is cancelled.
    g_Main->DSO().SetRunStop(true);
    g_Main->Analyzer().SetEnable(true);
    ui_.clearMessages();

    // Cancel still stops both instruments but leaves the settings as they were.
    EXPECT_TRUE(answerLoadChoice(-1, [&] { OpenCommandLineFile(file); }));
    EXPECT_FALSE(g_Main->DSO().RunStop());
    EXPECT_FALSE(g_Main->Analyzer().Enable());
    EXPECT_EQ(g_Main->DSO().TrigLevel(), levelBefore);

    // Settings only: the file's level arrives and the connection stays.
    EXPECT_TRUE(answerLoadChoice(1, [&] { OpenCommandLineFile(file); }));
    EXPECT_NEAR(g_Main->DSO().TrigLevel(), fileLevel, 0.01);
    EXPECT_TRUE(g_Main->IsCommRunning()) << "settings only keep the connection";
    EXPECT_TRUE(ui_.messages().empty());

    // A file that is not there asks nothing and changes nothing.
    g_Main->DSO().SetTrigLevel(0.25);
    const double level = g_Main->DSO().TrigLevel(); // as the unit read it back
    // For a missing file no load choice appears at all.
    EXPECT_FALSE(answerLoadChoice(1, [&] { OpenCommandLineFile(root_.filePath(QStringLiteral("gone.cfg"))); }));
    EXPECT_EQ(g_Main->DSO().TrigLevel(), level);
    EXPECT_TRUE(ui_.messages().empty());
}

// A second start of the program hands its file to this one: the same as a file
// named on the command line. What is not such a message changes nothing.
TEST_F(ConfigTest, AFileHandedOverByASecondStartIsLoadedWithTheLoadChoice)
{
    const double fileLevel = 0.5;
    const QString file = writeCaptureFile(QStringLiteral("line 8.cfg"), fileLevel);
    startUnit();
    startProgram();
    ui_.clearMessages();
    // The message built by HandOverMessage for the file is taken exactly like a file named on the
    // command line, so the load choice shows.
    EXPECT_TRUE(answerLoadChoice(1, [&] { TakeHandOver(HandOverMessage(file)); }));
    EXPECT_NEAR(g_Main->DSO().TrigLevel(), fileLevel, 0.01);

    g_Main->DSO().SetTrigLevel(0.25);
    const double level = g_Main->DSO().TrigLevel();
    // Rejected messages: one built with an empty name, "open" with a relative name, "open" with no
    // name, a different leading word with the full path, and an empty message; none brings up the
    // load choice.
    for (const QByteArray& message : {HandOverMessage({}), QByteArray("open\nline 8.cfg"), QByteArray("open\n"),
                                      QByteArray("load ") + QFile::encodeName(file), QByteArray()})
        EXPECT_FALSE(answerLoadChoice(1, [&] { TakeHandOver(message); })) << message.toStdString();
    EXPECT_EQ(g_Main->DSO().TrigLevel(), level);
    EXPECT_TRUE(ui_.messages().empty());
}

} // namespace
