// The capture history, recordings and the line decoder as the program offers
// them: the Instrument menu's recording entries with the status line, the
// history bar of both instrument windows (stepping, live, CSV to a file and to
// the clipboard, the line decoder from the scope) and their settings kept in
// settings.dat.
#include "AppFixture.h"
#include "FileChooser.h"
#include "HistoryBar.h"
#include "cls_CaptureHistory.h"
#include "cls_DSO.h"
#include "cls_LineDecode.h"
#include "frmScope.h"
#include "frmSpectAna.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>

namespace {

using namespace apptest;
using bw::capture::Instrument;

// Installs the build's data folders and replaces the file dialog: each request's title is logged
// in requests_ and the dialog answers with chosen_, an empty chosen_ acting as a cancelled dialog.
class CaptureWiring : public ProgramTest {
protected:
    CaptureWiring()
    {
        installBuildData();
        bw::app::setFileChooser([this](QWidget*, const bw::app::FileRequest& request) {
            requests_ << request.title;
            return chosen_;
        });
    }
    // Puts the default chooser back, since the fixture's lambda captures `this` and must not
    // outlive the fixture.
    ~CaptureWiring() override { bw::app::setFileChooser({}); }

    HistoryBar* bar(QWidget* window)
    {
        // EXPECT rather than ASSERT: a missing bar is recorded as a failure and null is returned
        // for the caller to check.
        auto* bar = window->findChild<HistoryBar*>();
        EXPECT_NE(bar, nullptr);
        return bar;
    }
    QAction* menuEntry(QMenu* menu, const QString& text)
    {
        // Matches the action text exactly; when no entry matches, a failure is recorded and null
        // returned.
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        ADD_FAILURE() << "no entry " << text.toStdString();
        return nullptr;
    }
    // Triggers a menu entry as the user does: the menu opens first.
    void choose(const char* caption)
    {
        // The entries' enabled states are checked after aboutToShow, as the tests below do when
        // they read them, and a disabled entry fails the step because a user could not pick it.
        emit main().Menu(QStringLiteral("Instrument"))->aboutToShow();
        QAction* entry = main().Action(QString::fromLatin1(caption));
        ASSERT_TRUE(entry->isEnabled()) << caption;
        entry->trigger();
    }
    // The label is looked up by its object name on each call.
    QString statusLine() { return main().findChild<QLabel*>(QStringLiteral("RecordingStatus"))->text(); }

    QString chosen_;
    QStringList requests_;
};

TEST_F(CaptureWiring, RecordingFromTheMenuShowsItsStatusAndReopensToStepThrough)
{
    startUnit();
    startProgram();
    ASSERT_TRUE(g_Main->IsCommRunning());
    frmMain& m = main();
    bw::capture::cls_CaptureHistory& history = g_Main->History();
    cls_DSO& dso = g_Main->DSO();

    // The file chooser answers this path to the Start Recording dialog.
    chosen_ = root_.filePath(QStringLiteral("session.nkrec"));
    choose("Start Recording...");
    ASSERT_TRUE(history.IsRecording());
    EXPECT_TRUE(m.statusBar()->isVisible());
    // The recording has only just begun, so just the leading digits "00:00:0" of the elapsed time
    // are checked.
    EXPECT_TRUE(statusLine().startsWith(QStringLiteral("Recording session.nkrec  00:00:0"))) << statusLine().toStdString();
    emit m.Menu(QStringLiteral("Instrument"))->aboutToShow();
    EXPECT_FALSE(m.Action(QStringLiteral("Start Recording..."))->isEnabled());
    EXPECT_TRUE(m.Action(QStringLiteral("Stop Recording"))->isEnabled());

    dso.SetRunStop(true);
    // Allows up to 20 seconds for three captures to be recorded while the scope runs against the
    // simulated unit.
    ASSERT_TRUE(runEventsUntil([&] { return history.RecordedCaptures() >= 3; }, 20000));
    runEvents(1100); // the status line follows once a second
    // Once the line has been refreshed, it carries the recording's size, recognised by its " kB  "
    // unit.
    EXPECT_TRUE(statusLine().contains(QStringLiteral(" kB  "))) << statusLine().toStdString();
    choose("Stop Recording");
    dso.SetRunStop(false);
    EXPECT_FALSE(history.IsRecording());
    EXPECT_FALSE(m.statusBar()->isVisible());

    // Open Recording asks the chooser too, and chosen_ still names the file just recorded.
    choose("Open Recording...");
    ASSERT_TRUE(history.HasOpenRecording());
    EXPECT_TRUE(statusLine().startsWith(QStringLiteral("Recording open: session.nkrec"))) << statusLine().toStdString();
    HistoryBar* scopeBar = bar(m.ScopeWindow());
    ASSERT_NE(scopeBar, nullptr);
    // Opening a recording puts the scope into history at capture 1 of the file; one click on Newer
    // moves to capture 2.
    EXPECT_TRUE(scopeBar->State()->text().startsWith(QStringLiteral("session.nkrec 1/")))
        << scopeBar->State()->text().toStdString();
    EXPECT_TRUE(dso.IsShowingHistory());
    scopeBar->Newer()->click();
    EXPECT_TRUE(scopeBar->State()->text().startsWith(QStringLiteral("session.nkrec 2/")));

    choose("Close Recording");
    EXPECT_FALSE(history.HasOpenRecording());
    EXPECT_FALSE(m.statusBar()->isVisible());
    EXPECT_TRUE(ui_.messages().empty());

    // A file that cannot be made: said so, nothing records.
    chosen_ = root_.filePath(QStringLiteral("no-such-folder/session.nkrec"));
    // The folder does not exist, so the file cannot be made: the one error message is the only
    // outcome and nothing records.
    choose("Start Recording...");
    EXPECT_FALSE(history.IsRecording());
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_TRUE(ui_.messages()[0].text.startsWith(QStringLiteral("The recording could not start: ")));
}

TEST_F(CaptureWiring, HistoryBarsStepExportAndOpenTheLineDecoder)
{
    startUnit();
    startProgram();
    frmMain& m = main();
    bw::capture::cls_CaptureHistory& history = g_Main->History();
    cls_DSO& dso = g_Main->DSO();
    HistoryBar* scopeBar = bar(m.ScopeWindow());
    HistoryBar* spectrumBar = bar(m.SpectrumWindow());
    ASSERT_TRUE(scopeBar && spectrumBar);
    // Before any capture the bar reads "Live, 0 kept", and neither stepping back nor going live is
    // possible.
    EXPECT_EQ(scopeBar->State()->text(), QStringLiteral("Live, 0 kept"));
    EXPECT_FALSE(scopeBar->Older()->isEnabled());
    EXPECT_FALSE(scopeBar->Live()->isEnabled());

    dso.SetRunStop(true);
    // Waits for at least three scope captures so there is room to step back twice.
    ASSERT_TRUE(runEventsUntil([&] { return history.Size(Instrument::Scope) >= 3; }, 20000));
    scopeBar->Older()->click();
    // The size is read after the first Older click, which stops the scope; "History size/size"
    // means the newest kept capture is shown, e.g. with 5 kept it reads 5/5 and the next click
    // moves Position to 3.
    const int size = history.Size(Instrument::Scope);
    EXPECT_FALSE(dso.RunStop()) << "looking back stops the scope";
    EXPECT_TRUE(scopeBar->State()->text().startsWith(QStringLiteral("History %1/%1").arg(size)));
    EXPECT_TRUE(scopeBar->State()->property("history").toBool()) << "the history state is lit";
    scopeBar->Older()->click();
    EXPECT_EQ(history.Position(Instrument::Scope), size - 2);
    EXPECT_TRUE(scopeBar->Newer()->isEnabled());
    EXPECT_TRUE(scopeBar->Live()->isEnabled());

    // CSV of the capture shown, to a file and to the clipboard, the same text.
    QMenu* menu = scopeBar->Menu();
    chosen_ = root_.filePath(QStringLiteral("trace.csv"));
    menuEntry(menu, QStringLiteral("Save Whole Capture as CSV..."))->trigger();
    QFile csv(chosen_);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray saved = csv.readAll();
    // The CSV header names the capture as size - 1 of size, the 1-based form of Position size - 2
    // after the two steps back, e.g. capture 4 of 5.
    EXPECT_TRUE(saved.contains("# Source: history capture " + QByteArray::number(size - 1) + " of "
                               + QByteArray::number(size)))
        << saved.left(400).toStdString();
    EXPECT_TRUE(saved.contains("\nTime (s),Voltage (V)"));
    menuEntry(menu, QStringLiteral("Copy Whole Capture as CSV"))->trigger();
    // The same text but for the moment of the export.
    const auto withoutExported = [](QByteArray text) {
        const qsizetype at = text.indexOf("# Exported: ");
        return at < 0 ? text : text.remove(at, text.indexOf('\n', at) - at);
    };
    EXPECT_EQ(withoutExported(QApplication::clipboard()->text().toUtf8()), withoutExported(saved));
    chosen_.clear(); // cancelled: nothing written, nothing said
    // With chosen_ empty the dialog counts as cancelled: no file is written and no message shown.
    menuEntry(menu, QStringLiteral("Save Displayed View as CSV..."))->trigger();
    // A file in a folder that does not exist gives the one error message, which starts with "Error
    // saving " and the path.
    chosen_ = root_.filePath(QStringLiteral("missing/trace.csv"));
    menuEntry(menu, QStringLiteral("Save Displayed View as CSV..."))->trigger();
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_TRUE(ui_.messages()[0].text.startsWith(QStringLiteral("Error saving ") + chosen_));

    // Live leaves history, sets the scope running again and turns off the lit history state.
    scopeBar->Live()->click();
    EXPECT_FALSE(dso.IsShowingHistory());
    EXPECT_TRUE(dso.RunStop());
    EXPECT_FALSE(scopeBar->State()->property("history").toBool());

    // The spectrum's menu exports the spectrum; the scope's opens the line decoder.
    EXPECT_NE(menuEntry(spectrumBar->Menu(), QStringLiteral("Copy Spectrum as CSV")), nullptr);
    // The scope bar's menu opens the line decoder window, and decoding is active while it is open.
    menuEntry(menu, QStringLiteral("Line Decoder"))->trigger();
    ASSERT_NE(m.LineDecoderWindow(), nullptr);
    EXPECT_TRUE(m.LineDecoderWindow()->isVisible());
    EXPECT_TRUE(g_Main->LineDecoder().Active()) << "decoding runs while the panel is open";

    // Captures kept, from either bar's menu: fewer drops the oldest at once.
    spectrumBar->Kept()->setValue(2);
    // Setting 2 on the spectrum bar's spin box changes the count shared by both instruments and
    // trims the scope's kept captures to 2 at once.
    EXPECT_EQ(history.Count(), 2);
    EXPECT_EQ(history.Size(Instrument::Scope), 2);
    // The scope bar's spin box is read after its menu's aboutToShow, which is when it takes up the
    // new count.
    emit menu->aboutToShow();
    EXPECT_EQ(scopeBar->Kept()->value(), 2) << "the other bar's menu shows the count when it opens";
}

// Count and folder are set through the model, the window is closed with Yes to the close prompt,
// and the program is released and started again on the same data folder; both values must come
// back from settings.dat.
TEST_F(CaptureWiring, PreferencesSurviveARunInSettingsDat)
{
    startProgram();
    g_Main->History().SetCount(37);
    g_Main->History().SetRecordingFolder(QStringLiteral("/tmp/recordings"));
    closeMainWindow(bw::ui::Answer::Yes);
    ReleaseApplication();
    startProgram();
    EXPECT_EQ(g_Main->History().Count(), 37);
    EXPECT_EQ(g_Main->History().RecordingFolder(), QStringLiteral("/tmp/recordings"));
}

} // namespace
