// The main window: its menus and their enabling rules, docking, the
// low-resolution banner, unit information, technical support, and the entries
// that open windows contributed by other parts of the program.
#include "AppFixture.h"
#include "Docking.h"
#include "FileChooser.h"
#include "HostedWindows.h"
#include "LowResolutionBanner.h"
#include "TechSupportContacts.h"
#include "cls_DSO.h"
#include "cls_GeneralSettings.h"
#include "cls_SpectAna.h"
#include "frmTechSupport.h"
#include "frmUnitInfo.h"
#include "nkGlowButton.h"
#include "nkShapeOutline.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>

namespace {

using namespace apptest;

// The visible entries of a menu, separators left out.
QStringList entries(QMenu* menu)
{
    // Hidden entries are skipped, so conditional entries such as the debug ones count only once
    // they are made visible.
    QStringList out;
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->isVisible())
            out << action->text();
    return out;
}

// Fixture for main-window tests; it restores the shared table of contributed windows that some
// tests replace.
class MainWindowTest : public ProgramTest {
protected:
    MainWindowTest() { installBuildData(); }
    // hostedWindows() returns a reference to state that outlives the fixture, so a test's
    // replacement makers would otherwise carry into the next test.
    ~MainWindowTest() override { bw::app::hostedWindows() = bw::app::programWindows(); }

    bool enabled(const char* caption) { return main().Action(QString::fromLatin1(caption))->isEnabled(); }
    // Opens a menu as the user does: its entries are brought up to date first.
    void open(const char* title) { emit main().Menu(QString::fromLatin1(title))->aboutToShow(); }
};

TEST_F(MainWindowTest, MenusCarryTheirEntriesInOrder)
{
    startProgram();
    frmMain& m = main();
    // The lists are compared whole, so an added, dropped or reordered entry fails, not just a
    // missing one.
    EXPECT_EQ(entries(m.Menu("File")), (QStringList{"Printer Setup", "Page Setup", "Load Configuration",
                                                    "Save Configuration", "Preferences", "Exit"}));
    EXPECT_EQ(entries(m.Menu("Instrument")),
              (QStringList{"Connect to NK-4630", "Disconnect from  NK-4630", "Show Osciloscope",
                           "Show Spectrum Analyzer", "Line Decoder", "Start Recording...", "Stop Recording",
                           "Open Recording...", "Close Recording", "Demonstration Data Selector"}))
        << "demonstration mode: the selector is listed";
    EXPECT_EQ(entries(m.Menu("Window")), QStringList{"Dock Instruments"});
    EXPECT_EQ(entries(m.Menu("Help")),
              (QStringList{"Users Manual", "NK-4630 Unit Information", "Technical Support",
                           "Nardek Instruments Web Site", "Check for Software/Firmware Updates", "About"}));
    // Debug mode makes three extra entries visible at the end of Help; mid(6) skips the six
    // regular ones.
    g_Main->setIsDebugOn(true);
    EXPECT_EQ(entries(m.Menu("Help")).mid(6), (QStringList{"Show Scope Debug", "Show Spectrum Debug", "Show Comm Debug"}));
}

TEST_F(MainWindowTest, EntriesFollowTheConnectionAndTheInstrumentsEachTimeAMenuOpens)
{
    startProgram(); // no unit yet
    // Each check opens the menu first, since enabling is only recomputed then.
    open("Instrument");
    EXPECT_TRUE(enabled("Connect to NK-4630"));
    EXPECT_FALSE(enabled("Disconnect from  NK-4630"));
    EXPECT_TRUE(enabled("Show Osciloscope"));
    EXPECT_TRUE(enabled("Show Spectrum Analyzer"));
    open("File");
    // With no unit connected, both configuration entries are enabled.
    EXPECT_TRUE(enabled("Save Configuration"));
    EXPECT_TRUE(enabled("Load Configuration"));

    startUnit();
    main().Action(QStringLiteral("Connect to NK-4630"))->trigger();
    ASSERT_TRUE(g_Main->IsCommRunning());
    open("Instrument");
    EXPECT_FALSE(enabled("Connect to NK-4630"));
    EXPECT_TRUE(enabled("Disconnect from  NK-4630"));

    // The four combinations of a running scope and an enabled analyzer. Only when both are off are
    // the configuration entries enabled; for example {true, false} gives disabled because the
    // scope runs.
    struct Case {
        bool scopeRuns, analyzerOn, configEntries;
    } cases[] = {{true, false, false}, {false, true, false}, {true, true, false}, {false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scope " << c.scopeRuns << ", analyzer " << c.analyzerOn);
        g_Main->DSO().SetRunStop(c.scopeRuns);
        g_Main->Analyzer().SetEnable(c.analyzerOn);
        // Asserted so that a setter that did not take effect is reported here, not as a misleading
        // enabling failure.
        ASSERT_EQ(g_Main->DSO().RunStop(), c.scopeRuns);
        ASSERT_EQ(g_Main->Analyzer().Enable(), c.analyzerOn);
        open("File");
        EXPECT_EQ(enabled("Save Configuration"), c.configEntries);
        EXPECT_EQ(enabled("Load Configuration"), c.configEntries);
        // Its keyboard shortcut follows the same rule, whatever state the menu was last left in.
        main().Action(QStringLiteral("Save Configuration"))->setEnabled(true);
        int asked = 0;
        // The stub counts how often a file is asked for and returns no path.
        bw::app::setFileChooser([&](QWidget*, const bw::app::FileRequest&) {
            ++asked;
            return QString();
        });
        main().Action(QStringLiteral("Save Configuration"))->activate(QAction::Trigger);
        // The stub captures the loop's local counter, so it is removed straight after the trigger.
        bw::app::setFileChooser({});
        EXPECT_EQ(asked, c.configEntries ? 1 : 0);
    }

    main().Action(QStringLiteral("Disconnect from  NK-4630"))->trigger();
    open("Instrument");
    EXPECT_TRUE(enabled("Connect to NK-4630"));
    EXPECT_FALSE(enabled("Disconnect from  NK-4630"));
}

// Each frame keeps its size and moves into the anchor's column. The anchor does not move, a frame
// above ends at the next one's top, and a frame below starts at the previous one's bottom.
TEST(Docking, WindowsStackIntoOneColumnAroundTheAnchor)
{
    struct Case {
        const char* name;
        QList<QRect> frames;
        qsizetype anchor;
        QList<QPoint> placed;
    } cases[] = {
        {"lower window dragged: the upper one ends at its top",
         {{0, 0, 300, 200}, {40, 500, 300, 150}}, 1, {{40, 300}, {40, 500}}},
        {"upper window dragged: the lower one starts at its bottom",
         {{10, 20, 300, 200}, {400, 900, 250, 150}}, 0, {{10, 20}, {10, 220}}},
        {"middle of three", {{0, 0, 100, 50}, {70, 300, 100, 80}, {0, 0, 100, 60}}, 1,
         {{70, 250}, {70, 300}, {70, 380}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QRect> frames = c.frames;
        bw::app::StackAround(frames, c.anchor);
        for (qsizetype i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].topLeft(), c.placed[i]) << "window " << i;
            EXPECT_EQ(frames[i].size(), c.frames[i].size());
        }
    }
    // By top edge; equal tops: the later entry first.
    EXPECT_EQ(bw::app::OrderByTop({{0, 300, 1, 1}, {0, 100, 1, 1}, {0, 300, 1, 1}}), (QList<qsizetype>{1, 2, 0}));
}

TEST_F(MainWindowTest, SwitchingDockingOnReordersAndStacksTheInstrumentWindows)
{
    // Two plain windows stand in for the instruments.
    bw::app::hostedWindows().scope = {};
    bw::app::hostedWindows().spectrum = {};
    startProgram();
    frmMain& m = main();
    // Docking is switched off through the setting, and the menu's check mark must follow it
    // without the entry being used.
    g_Main->Settings().SetUseDocking(false);
    EXPECT_FALSE(m.IsDockingChecked()) << "the check mark follows the setting";

    auto* scope = new QWidget;
    scope->resize(400, 200);
    auto* spectrum = new QWidget;
    spectrum->resize(380, 150);
    // Each widget is wrapped in a frame; FrameOf returns that frame, and the frame's position is
    // what docking reads and moves.
    m.AddInstrument(scope);
    m.AddInstrument(spectrum);
    QWidget* scopeFrame = frmMain::FrameOf(scope);
    QWidget* spectrumFrame = frmMain::FrameOf(spectrum);
    // A newly added instrument is placed directly under the last one: same x, with y at the
    // previous frame's bottom.
    EXPECT_EQ(spectrumFrame->pos(), QPoint(scopeFrame->x(), scopeFrame->y() + scopeFrame->height()))
        << "loaded below the last one";

    // The user puts the spectrum window above the scope window, docking off.
    scopeFrame->move(50, 400);
    spectrumFrame->move(10, 30);
    // MoveDockedWindows is what a drag calls; with docking off it changes nothing.
    m.MoveDockedWindows(spectrum);
    EXPECT_EQ(scopeFrame->pos(), QPoint(50, 400)) << "nothing moves while docking is off";

    // Switching docking on reorders the instruments by top edge, spectrum at 30 before scope at
    // 400. The upper window stays, and the scope is stacked under it at 30 plus the spectrum's
    // height.
    m.Action(QStringLiteral("Dock Instruments"))->trigger();
    EXPECT_TRUE(g_Main->Settings().UseDocking());
    EXPECT_TRUE(m.IsDockingChecked());
    ASSERT_EQ(m.Instruments().size(), 2);
    EXPECT_EQ(m.Instruments()[0], spectrum);
    EXPECT_EQ(m.Instruments()[1], scope);
    EXPECT_EQ(spectrumFrame->pos(), QPoint(10, 30));
    EXPECT_EQ(scopeFrame->pos(), QPoint(10, 30 + spectrumFrame->height()));

    // Dragging the lower window takes the upper one along.
    scopeFrame->move(200, 500);
    m.MoveDockedWindows(scope);
    // The window above the dragged one ends at its new top: y = 500 minus the spectrum frame's
    // height.
    EXPECT_EQ(spectrumFrame->pos(), QPoint(200, 500 - spectrumFrame->height()));

    m.UnloadInstrument(scope);
    EXPECT_EQ(m.Instruments().size(), 1);
}

TEST_F(MainWindowTest, ALowScreenResolutionShowsTheBannerUntilClosed)
{
    startProgram();
    frmMain& m = main();
    LowResolutionBanner* banner = m.Banner();
    // The warning is cleared first, so the outcome does not depend on the real screen the tests
    // run on.
    m.Banner()->SetWarning(false);
    // 1024x768 is the minimum itself and gives no warning, so the banner collapses to zero height.
    m.CheckScreenResolution(QSize(1024, 768));
    EXPECT_FALSE(banner->Warning());
    EXPECT_EQ(banner->height(), 0);

    // 1280x720 is wider than the minimum but 720 is below 768, so the warning shows: both
    // dimensions are checked.
    m.CheckScreenResolution(QSize(1280, 720));
    EXPECT_TRUE(banner->Warning());
    EXPECT_EQ(banner->Heading(), QStringLiteral("Low Screen Resolution Warning"));
    EXPECT_EQ(banner->Text(),
              QStringLiteral("Your screen resolution appears to be set to 1280x720! This program is designed for a "
                             "minimum screen resolution of 1024x768 and since your screen resolution seems to be lower "
                             "some of the forms may be too large to be displayed properly on the screen!"));
    EXPECT_GT(banner->height(), 0);
    const QRect button = banner->CloseButton()->geometry();
    EXPECT_EQ(banner->width() - button.right() - 1, 7) << "100 twips from the right edge";
    EXPECT_EQ(banner->height() - button.bottom() - 1, 7) << "100 twips from the bottom edge";

    // Narrower: the text wraps onto more lines and the banner grows, within a second.
    m.showNormal();
    // showNormal lets the resize take effect, and each wait of 1100 ms allows for the banner's
    // relayout happening within a second.
    m.resize(1200, 700);
    runEvents(1100);
    const int wide = banner->height();
    m.resize(560, 700);
    runEvents(1100);
    // At 560 pixels the text wraps onto more lines than at 1200, so the banner must be taller.
    EXPECT_GT(banner->height(), wide);
    EXPECT_EQ(banner->width() - banner->CloseButton()->geometry().right() - 1, 7);

    // Closing clears the warning and collapses the banner back to zero height.
    banner->CloseButton()->performClick();
    EXPECT_FALSE(banner->Warning());
    EXPECT_EQ(banner->height(), 0);
}

TEST_F(MainWindowTest, UnitInformationWithAndWithoutAUnit)
{
    startProgram();
    main().Action(QStringLiteral("NK-4630 Unit Information"))->trigger();
    ASSERT_NE(main().UnitInfoForm(), nullptr);
    EXPECT_TRUE(main().UnitInfoForm()->isVisible());
    EXPECT_EQ(main().UnitInfoForm()->Text(), QStringLiteral("No NK-4630 Connected"));
    // The fields are given as name, serial, unit ID, firmware, hardware and mode, but the text
    // puts the unit ID after the two versions, with CR-LF between lines.
    EXPECT_EQ(frmUnitInfo::InfoText(true, {"NK-4630", "SN1", "ID", "1.02", "2.10", "2"}),
              QStringLiteral("NK-4630\r\nSerial: SN1\r\nFirmware Version: 1.02\r\nHardware Version: 2.10\r\n"
                             "Unit ID: ID\r\nOperating Mode: 2"));

    startUnit();
    main().Action(QStringLiteral("Connect to NK-4630"))->trigger();
    main().Action(QStringLiteral("NK-4630 Unit Information"))->trigger();
    // Once connected there are six lines, filled from what the test unit reports.
    const QStringList lines = main().UnitInfoForm()->Text().split(u'\n');
    ASSERT_EQ(lines.size(), 6) << main().UnitInfoForm()->Text().toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("NK-4630")));
    EXPECT_EQ(lines[1], QStringLiteral("Serial: SN110042"));
    EXPECT_EQ(lines[2], QStringLiteral("Firmware Version: 1.02"));
    EXPECT_EQ(lines[3], QStringLiteral("Hardware Version: 2.10"));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("Unit ID: ")));
    EXPECT_EQ(lines[5], QStringLiteral("Operating Mode: 2"));
}

TEST_F(MainWindowTest, TheSpectrumWindowLivesInTheMdiAreaAndOpensFromItsEntry)
{
    startUnit();
    startProgram();
    ASSERT_TRUE(g_Main->IsCommRunning());
    frmMain& m = main();
    QWidget* spectrum = m.SpectrumWindow();
    ASSERT_NE(spectrum, nullptr);
    EXPECT_TRUE(m.Instruments().contains(spectrum));
    QWidget* frame = frmMain::FrameOf(spectrum);
    ASSERT_NE(frame, spectrum) << "it sits in an MDI sub-window";
    EXPECT_TRUE(frame->windowFlags() & Qt::FramelessWindowHint);
    // A connected unit opens the spectrum window at start-up.
    EXPECT_TRUE(frame->isVisible()) << "a connected unit opens it (AlwaysLaunchAna)";

    // Hiding through the analyzer model hides the frame too, and the menu entry shows both again.
    g_Main->Analyzer().SetVisible(false);
    EXPECT_FALSE(frame->isVisible());
    m.Action(QStringLiteral("Show Spectrum Analyzer"))->trigger();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(g_Main->Analyzer().Visible());
}

TEST(TechSupport, TheShippedContactsAreNeutralAndTheLinksOpenOnlyPlainAddresses)
{
    const TechSupportContacts shipped =
        TechSupportContacts::Read(QStringLiteral(BW_SOURCE_DIR "/data/Manual/TechSupport.txt"));
    EXPECT_EQ(shipped.email, QStringLiteral("support@example.com"));
    EXPECT_EQ(shipped.MailLink(), QStringLiteral("mailto:support@example.com"));
    EXPECT_TRUE(shipped.website.startsWith(QStringLiteral("https://www.example.com")));
    EXPECT_EQ(shipped.WebLink(), shipped.website);
    EXPECT_TRUE(shipped.phone.contains(QStringLiteral("555-01")));
    EXPECT_TRUE(shipped.fax.contains(QStringLiteral("555-01")));
    EXPECT_EQ(shipped.mail.size(), 3);
    EXPECT_FALSE(shipped.intro.isEmpty());

    // MailLink and WebLink give an empty string unless the address is plain. An email with ? or &
    // in it, a file: or javascript: scheme, or a scheme with no host all give no link.
    struct Case {
        const char* email;
        const char* website;
        const char* mailLink;
        const char* webLink;
    } cases[] = {
        {"help@dealer.example.org", "http://dealer.example.org/", "mailto:help@dealer.example.org",
         "http://dealer.example.org/"},
        {"a@b.example?body=x", "file:///etc/passwd", "", ""},
        {"a@b.example&cc=x@y", "javascript:alert(1)", "", ""},
        {"", "https://", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        TechSupportContacts contacts;
        contacts.email = QString::fromLatin1(c.email);
        contacts.website = QString::fromLatin1(c.website);
        EXPECT_EQ(contacts.MailLink(), QString::fromLatin1(c.mailLink));
        EXPECT_EQ(contacts.WebLink(), QString::fromLatin1(c.webLink));
    }
}

TEST_F(MainWindowTest, TechnicalSupportShowsTheContactsOfTheDataFolder)
{
    // A dealer's own file in the installation's Manual folder. The key in upper case with spaces
    // around = must still be read, and repeated Mail lines are joined with newlines.
    writeBytes(install_ + QStringLiteral("/Manual/TechSupport.txt"),
               "# a dealer's own\n[Contacts]\nEMAIL = help@dealer.example.org\nWebsite=https://dealer.example.org\n"
               "Phone=555-0100\nMail=Dealer Ltd\nMail=1 Road\n");
    startProgram();
    main().Action(QStringLiteral("Technical Support"))->trigger();
    frmTechSupport* window = main().TechSupportForm();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Technical Support Info"));
    EXPECT_EQ(window->Outline()->Caption(), QStringLiteral("Technical Suppport Info"));
    EXPECT_EQ(window->ValueText(QStringLiteral("Email:")), QStringLiteral("help@dealer.example.org"));
    EXPECT_EQ(window->ValueText(QStringLiteral("Phone:")), QStringLiteral("555-0100"));
    // No Fax key in the file gives an empty value.
    EXPECT_EQ(window->ValueText(QStringLiteral("Fax:")), QString());
    EXPECT_EQ(window->ValueText(QStringLiteral("Mail:")), QStringLiteral("Dealer Ltd\n1 Road"));
}

TEST(TechSupport, ClickingTheLinksOpensMailAndWebSite)
{
    TechSupportContacts contacts;
    contacts.email = QStringLiteral("support@example.com");
    contacts.website = QStringLiteral("https://www.example.com/support");
    QStringList opened;
    // The callback receives each address to open, so clicks are recorded instead of reaching the
    // desktop.
    frmTechSupport window(contacts, [&](const QString& address) { opened << address; });
    for (QLabel* link : {window.EmailLabel(), window.WebsiteLabel()}) {
        // A press and release at the same point make a click; the links are clicked email first,
        // then website.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(link, &press);
        QCoreApplication::sendEvent(link, &release);
    }
    EXPECT_EQ(opened, (QStringList{"mailto:support@example.com", "https://www.example.com/support"}));
}

TEST_F(MainWindowTest, ContributedWindowsLoadWithTheMainWindowAndOpenFromTheirEntries)
{
    // Without contributions their entries are greyed.
    bw::app::hostedWindows() = {};
    startProgram();
    EXPECT_FALSE(enabled("Preferences"));
    EXPECT_FALSE(enabled("Check for Software/Firmware Updates"));
    EXPECT_FALSE(enabled("Show Comm Debug"));
    closeMainWindow(bw::ui::Answer::Yes);

    QStringList made;
    int updateChecks = 0;
    // Each maker records its name and returns a hidden tool window parented to the main window,
    // which then owns it.
    auto window = [&made](const char* name) {
        return [&made, name](frmMain& m) {
            made << QString::fromLatin1(name);
            auto* w = new QWidget(&m, Qt::Tool);
            w->setObjectName(QString::fromLatin1(name));
            return w;
        };
    };
    auto& hosted = bw::app::hostedWindows();
    hosted.filterDialog = window("filter");
    hosted.colourDialog = window("colour");
    int preferencesShownByItself = 0;
    // Preferences returns its window together with its own show function; the menu entry must call
    // that function, so the count reaches one, rather than just show the window.
    hosted.preferences = [&](frmMain& m) -> bw::app::Hosted {
        made << QStringLiteral("preferences");
        auto* w = new QWidget(&m, Qt::Tool);
        return {w, [&preferencesShownByItself, w] {
                    ++preferencesShownByItself; // its own way: with its current values
                    w->show();
                }};
    };
    // The comm debug maker is not run at start-up; the window is made only when its entry is first
    // used.
    hosted.commDebug = window("comm debug");
    hosted.checkForUpdates = [&](frmMain&) { ++updateChecks; };
    startProgram();
    // Only filter, colour and preferences are made during start-up, in that order.
    EXPECT_EQ(made, (QStringList{"filter", "colour", "preferences"})) << "loaded hidden at start-up";
    frmMain& m = main();
    for (QWidget* w : {m.FilterDialog(), m.ColourDialog(), m.PreferencesDialog()})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();

    m.Action(QStringLiteral("Preferences"))->trigger();
    EXPECT_TRUE(m.PreferencesDialog()->isVisible());
    EXPECT_EQ(preferencesShownByItself, 1);
    // The instrument windows reach the main window only through the InstrumentHost interface, so
    // the dialogs are opened that way here.
    bw::InstrumentHost& host = m;
    host.ShowFilterDialog();
    host.ShowColourDialog();
    EXPECT_TRUE(m.FilterDialog()->isVisible());
    EXPECT_TRUE(m.ColourDialog()->isVisible());

    g_Main->setIsDebugOn(true);
    m.Action(QStringLiteral("Show Comm Debug"))->trigger();
    // Triggered twice, but the maker runs once: the second trigger reuses the window.
    m.Action(QStringLiteral("Show Comm Debug"))->trigger();
    EXPECT_EQ(made.count(QStringLiteral("comm debug")), 1) << "made when first shown, then reused";
    m.Action(QStringLiteral("Check for Software/Firmware Updates"))->trigger();
    EXPECT_EQ(updateChecks, 1);

    // The timers of the communication object, as the instrument windows pause them around drags.
    host.PauseUpdateTimer();
    EXPECT_FALSE(g_Main->UpdateTimersActive());
    host.ResumeUpdateTimer();
    EXPECT_TRUE(g_Main->UpdateTimersActive());
}

} // namespace
