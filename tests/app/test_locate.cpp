// Device location and demonstration mode: the search with its status window, the
// message and the caption without a unit, connecting from demonstration mode,
// disconnecting and connecting again, a unit in the wrong mode, and the
// demonstration window with one button per demonstration file.
#include "AppFixture.h"
#include "BusyAnimation.h"
#include "StepLog.h"
#include "cls_DSO.h"
#include "cls_SpectAna.h"
#include "frmDemoMode.h"
#include "frmStatusForm.h"
#include "nkGlowButton.h"
#include "nkShapeOutline.h"

#include <QAction>

namespace {

using namespace apptest;

// The notice the program shows when its search finds no unit, compared character for character,
// CR-LF breaks included.
const QString kNoUnitMessage = QStringLiteral(
    "No NK-4630 units could be located on USB.\r\nPlease insure the unit is connected and powered on.\r\n\r\n"
    "The software will continue to run in \"Demonstration Mode\"");

class LocateTest : public ProgramTest {
protected:
    // The recorder is installed in the constructor, before any test calls startProgram, so every
    // step of start-up is caught.
    LocateTest()
    {
        installBuildData();
        // The recorder lambda captures this, which is why the destructor must remove it before the
        // fixture's members are destroyed.
        bw::app::setStepRecorder([this](const QString& step) {
            steps_ << step;
            // While the search runs, the status window is up with its animation playing.
            if (step == QStringLiteral("InitializeComm") && g_Main && g_Main->MainForm()->StatusForm())
                animationRan_ = g_Main->MainForm()->StatusForm()->isVisible()
                                && g_Main->MainForm()->StatusForm()->Animation()->IsRunning();
        });
    }
    // Clearing the recorder stops any later step report from calling into this destroyed fixture
    // through the captured pointer.
    ~LocateTest() override { bw::app::setStepRecorder({}); }

    // Entries are found by their visible caption, so the text must match the menu exactly.
    void connectFromMenu() { main().Action(QStringLiteral("Connect to NK-4630"))->trigger(); }
    // Demonstration mode shows or hides this entry rather than enabling or disabling it, so
    // visibility is what the tests check.
    bool demoEntryVisible() { return main().Action(QStringLiteral("Demonstration Data Selector"))->isVisible(); }

    // Every step name in the order reported; tests compare positions found with indexOf to check
    // that one step came before another.
    QStringList steps_;
    // Set only at the "InitializeComm" step, so it stays false if that step never comes or no
    // status window exists at that moment.
    bool animationRan_ = false;
};

TEST_F(LocateTest, WithoutAUnitTheProgramGoesOnInDemonstrationMode)
{
    startProgram();
    // Exactly one message is expected, so any other dialog raised during start-up changes the
    // count.
    ASSERT_EQ(ui_.messages().size(), 1u);
    const bw::ui::Message& shown = ui_.messages()[0];
    EXPECT_EQ(shown.text, kNoUnitMessage);
    EXPECT_EQ(shown.title, QStringLiteral("Communications failed"));
    EXPECT_EQ(shown.icon, bw::ui::Icon::Critical);
    EXPECT_EQ(shown.buttons, bw::ui::Buttons::Ok);

    // The status window is sampled during the search because it is already unloaded by the time
    // startProgram returns.
    EXPECT_TRUE(animationRan_);
    EXPECT_EQ(main().StatusForm(), nullptr) << "the status window is unloaded after the search";
    EXPECT_EQ(main().windowTitle(), QStringLiteral("NK-4630 Instrument Suite  (Demonstration Mode)"));
    EXPECT_TRUE(demoEntryVisible());
    ASSERT_NE(main().DemoForm(), nullptr);
    EXPECT_TRUE(main().DemoForm()->isVisible());
    EXPECT_FALSE(g_Main->IsCommRunning());

    // The "x" only hides the window; the menu entry shows it again.
    main().DemoForm()->CloseButton()->performClick();
    EXPECT_FALSE(main().DemoForm()->isVisible());
    main().Action(QStringLiteral("Demonstration Data Selector"))->trigger();
    EXPECT_TRUE(main().DemoForm()->isVisible());
}

TEST_F(LocateTest, ConnectingFromDemonstrationModeThenDisconnectingAndConnectingAgain)
{
    startProgram();
    ASSERT_NE(main().DemoForm(), nullptr);
    // The unit is started only after the program has settled in demonstration mode, so the menu
    // entry must find it on its own.
    startUnit();
    // Drops the earlier no-unit notice, so the empty check after connecting covers only the
    // connection.
    ui_.clearMessages();

    connectFromMenu();
    EXPECT_TRUE(ui_.messages().empty());
    EXPECT_TRUE(g_Main->IsCommRunning());
    EXPECT_EQ(main().windowTitle(), QStringLiteral("NK-4630 Instrument Suite"));
    // Connecting destroys the demonstration window rather than hiding it, so DemoForm returns
    // null.
    EXPECT_EQ(main().DemoForm(), nullptr) << "the demonstration window is unloaded";
    EXPECT_FALSE(demoEntryVisible());
    EXPECT_EQ(main().StatusForm(), nullptr);

    // This entry's caption has two spaces before the unit name, and the lookup must match it
    // exactly.
    main().Action(QStringLiteral("Disconnect from  NK-4630"))->trigger();
    EXPECT_FALSE(g_Main->IsCommRunning());
    // Disconnecting does not put the program back into demonstration mode: the plain caption and
    // the hidden selector entry stay.
    EXPECT_EQ(main().windowTitle(), QStringLiteral("NK-4630 Instrument Suite")) << "the caption stays";
    EXPECT_FALSE(demoEntryVisible());
    EXPECT_EQ(main().DemoForm(), nullptr);

    // The unit restarted when it was let go; it is found and initialised again.
    ASSERT_TRUE(runEventsUntil([&] { return unit_->stats().bootCount >= 2 && unit_->present(); }, 8000));
    connectFromMenu();
    EXPECT_TRUE(g_Main->IsCommRunning()) << messageTexts().join(u'\n').toStdString();
    EXPECT_TRUE(ui_.messages().empty()) << messageTexts().join(u'\n').toStdString();
}

TEST_F(LocateTest, AUnitInAnotherModeIsChangedWhileTheStatusWindowSaysSo)
{
    // The program is started against a unit that is not yet in mode 2, and the search must switch
    // it.
    startUnit(1);
    startProgram();
    EXPECT_TRUE(g_Main->IsCommRunning()) << messageTexts().join(u'\n').toStdString();
    EXPECT_EQ(unit_->stats().mode, 2);
    // indexOf gives -1 for a step that never came, so the GE 0 check catches a missing search and
    // the GT check requires the mode change to follow it.
    const qsizetype searching = steps_.indexOf(QStringLiteral("Status: Searching for NK-4630 on USB"));
    const qsizetype changing = steps_.indexOf(QStringLiteral("Status: Changing Device Mode"));
    EXPECT_GE(searching, 0);
    EXPECT_GT(changing, searching);
}

// Button geometry in twips of the demonstration window's panel.
int twips(const QWidget* w, int pixels)
{
    // One inch is 1440 twips, so at 96 dpi each pixel is 15 twips; a 7-pixel gap gives 105, inside
    // the 15-twip tolerance used below.
    return static_cast<int>(std::lround(pixels * 1440.0 / w->logicalDpiY()));
}

TEST_F(LocateTest, TheDemonstrationWindowHasOneButtonPerFileThatLoadsIt)
{
    const QString folder = root_.filePath(QStringLiteral("demo"));
    // The contents are never parsed, because the loader handed to the window is a stub.
    writeBytes(folder + QStringLiteral("/Line A.dmd"), "x");
    writeBytes(folder + QStringLiteral("/Ringing.dmd"), "x");
    // A non-.dmd file in the folder must not get a button.
    writeBytes(folder + QStringLiteral("/notes.txt"), "not a demonstration file");
    QStringList loaded;
    // The stub records which file it was asked for and always fails with a message, so the test
    // sees how the window reports a failed load.
    frmDemoMode window(folder, [&](const QString& path, QString& error) {
        loaded << QFileInfo(path).fileName();
        error = QStringLiteral("Error reading line 1 of ") + path;
        return false;
    });
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Demo Data Selector"));
    EXPECT_EQ(window.Outline()->Caption(), QStringLiteral("Demonstration Mode"));
    const QList<nkGlowButton*> buttons = window.SignalButtons();
    // Two buttons for the two .dmd files, in name order: "Line A" before "Ringing".
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->Caption(), QStringLiteral("Line A"));
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("Line A"));
    EXPECT_EQ(buttons[1]->Caption(), QStringLiteral("Ringing"));
    EXPECT_EQ(buttons[0]->x(), buttons[1]->x());
    // geometry().bottom() is the last pixel row, so subtracting one more gives the empty rows
    // between the buttons, about 100 twips.
    EXPECT_NEAR(twips(&window, buttons[1]->y() - buttons[0]->geometry().bottom() - 1), 100, 15);
    // The panel leaves about 200 twips below the last button.
    EXPECT_NEAR(twips(&window, window.Outline()->height() - buttons[1]->geometry().bottom() - 1), 200, 15);
    EXPECT_EQ(window.size(), window.Outline()->size()) << "the window is exactly its panel";
    EXPECT_TRUE(ui_.messages().empty());

    window.show();
    buttons[1]->performClick();
    // Only the clicked button's file reaches the loader, passed as a full path and reduced here to
    // its name.
    EXPECT_EQ(loaded, QStringList{"Ringing.dmd"});
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(ui_.messages()[0].text, QStringLiteral("Error reading line 1 of ") + folder + QStringLiteral("/Ringing.dmd"));
    EXPECT_EQ(ui_.messages()[0].title, QString());
    EXPECT_EQ(buttons[1]->Value(), 0) << "the button goes dark again";
    EXPECT_TRUE(window.isVisible()) << "the window stays open for another signal";
}

TEST_F(LocateTest, WithoutDemonstrationFilesTheWindowSaysSo)
{
    // An existing empty folder and a missing one must give the same notice; mkpath runs on each
    // pass, but only "empty" is ever created.
    for (const char* sub : {"/empty", "/missing"}) {
        SCOPED_TRACE(sub);
        ui_.clearMessages();
        QDir().mkpath(root_.filePath(QStringLiteral("empty")));
        // An empty loader is passed; with no buttons it is never called.
        frmDemoMode window(root_.path() + QLatin1String(sub), {});
        EXPECT_TRUE(window.SignalButtons().isEmpty());
        ASSERT_EQ(ui_.messages().size(), 1u);
        EXPECT_EQ(ui_.messages()[0].text,
                  QStringLiteral("Unable to read demonstration data. Demonstration data is unavailable"));
    }
}

TEST_F(LocateTest, AShippedDemonstrationFileShowsItsSignalsThroughTheProgram)
{
    startProgram();
    frmDemoMode* demo = main().DemoForm();
    ASSERT_NE(demo, nullptr);
    ASSERT_FALSE(demo->SignalButtons().isEmpty());
    ui_.clearMessages();
    // Loads the first shipped file by name order through the program's real loader instead of a
    // stub.
    demo->SignalButtons().front()->performClick();
    EXPECT_TRUE(ui_.messages().empty()) << messageTexts().join(u'\n').toStdString();
    EXPECT_GT(g_Main->DSO().ASignal().size(), 100u);
    EXPECT_GT(g_Main->Analyzer().SpectSignal().size(), 100u);
}

} // namespace
