// A missing NKDsp1 library or routine is a message, never the end of the program:
// at start-up the program says where it looked and does not start; later a routine
// that cannot be bound stops only the event that called it.
#include "../common/RunElsewhere.h"
#include "BenchwareApplication.h"
#include "ScriptedUi.h"
#include "nkdsp_bind.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(BindErrors, ARoutineMissingWhileRunningBecomesAMessageAndTheProgramGoesOn)
{
    bw::ui::ScriptedUi ui;
    bw::ui::ScopedService scope(ui);
    bool before = false;
    bool after = false;
    bool later = false;
    // The first timer event calls a routine the library does not have; the call is expected to
    // leave this lambda at once, so `before` is set but `after` never is, and nothing beyond this
    // one event is affected.
    QTimer::singleShot(0, [&] {
        before = true;
        nkdsp::routine<"NoSuchRoutine", void()>()();
        after = true;
    });
    // Queued after the failing event; it still running shows that the event loop went on
    // delivering events after the failure.
    QTimer::singleShot(0, [&] { later = true; });
    // Five passes of processEvents let both zero-delay timers fire without entering a full event
    // loop of their own.
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();

    EXPECT_TRUE(before);
    EXPECT_FALSE(after);
    EXPECT_TRUE(later) << "events after the failed one are still delivered";
    // Exactly one message box is expected: critical, with only an Ok button, its text starting
    // with the routine's name and a CR LF.
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.startsWith(QStringLiteral("NKDsp1 routine not found: NoSuchRoutine\r\n")))
        << ui.messages()[0].text.toStdString();
    EXPECT_EQ(ui.messages()[0].icon, bw::ui::Icon::Critical);
    EXPECT_EQ(ui.messages()[0].buttons, bw::ui::Buttons::Ok);
}

// With the library beside the test program, the start-up check passes silently: it returns true
// and shows no message.
TEST(BindErrors, TheLibraryIsFoundBesideTheProgram)
{
    bw::ui::ScriptedUi ui;
    bw::ui::ScopedService scope(ui);
    EXPECT_TRUE(CheckNKDsp1Library());
    EXPECT_TRUE(ui.messages().empty());
}

// Run in a copy of this program with no library beside it (below).
TEST(NKDsp1Missing, Report)
{
    // A null report path means this process is not the child started by RunTestInCopyElsewhere, so
    // the test skips itself when run directly.
    const char* report = bw::test::ElsewhereReportPath();
    if (!report)
        GTEST_SKIP() << "runs only as the child of AMissingLibraryStopsTheStartWithAMessage";
    bw::ui::ScriptedUi ui;
    bw::ui::ScopedService scope(ui);
    std::ofstream out(report);
    // If a library is still found somewhere else, the child writes "available: " and that path,
    // which the parent turns into a skip instead of a failure.
    if (nkdsp::available()) {
        out << "available: " << nkdsp::libraryPath();
        return;
    }
    // Report layout read by the parent: "started" or "stopped" on the first line, then for each
    // message its icon as a number on its own line followed by its text.
    out << (CheckNKDsp1Library() ? "started" : "stopped") << '\n';
    for (const bw::ui::Message& message : ui.messages())
        out << static_cast<int>(message.icon) << '\n' << message.text.toStdString();
}

TEST(BindErrors, AMissingLibraryStopsTheStartWithAMessage)
{
    // Runs only NKDsp1Missing.Report in a copy of this program; the child's report comes back in
    // run.report and the copy's folder in run.folder.
    const bw::test::ElsewhereRun run = bw::test::RunTestInCopyElsewhere("NKDsp1Missing.Report");
    ASSERT_TRUE(run.exitedCleanly) << run.report;
    const QString got = QString::fromStdString(run.report);
    if (got.startsWith(QStringLiteral("available: ")))
        GTEST_SKIP() << "an installed copy of the library is found: " << run.report;
    // The expected start: "stopped", the Critical icon's number, then the message naming the
    // library file and listing the searched places with four-space indents, the copy's own folder
    // first.
    const QString expectedStart = QStringLiteral("stopped\n%1\nNK-4630 Instrument Suite cannot start: its library NKDsp1 "
                                                 "(libNKDsp1.so.1) could not be loaded.\r\n\r\nLooked for it in:\r\n    %2\r\n")
                                      .arg(static_cast<int>(bw::ui::Icon::Critical))
                                      .arg(QString::fromStdString(run.folder.string()));
    EXPECT_TRUE(got.startsWith(expectedStart)) << run.report;
    // The system's search path is listed after the copy's folder, and the loader's own error for
    // the file in that folder is quoted in the text.
    EXPECT_TRUE(got.contains(QStringLiteral("\r\n    the system's library search path\r\n"))) << run.report;
    EXPECT_TRUE(got.contains(QString::fromStdString((run.folder / "libNKDsp1.so.1").string())
                             + QStringLiteral(": cannot open shared object file")))
        << run.report;
}

} // namespace
