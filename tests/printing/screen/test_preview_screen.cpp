// The preview window on a real X server (run under xvfb-run): a trace document
// shown, photographed into the build tree, checked for a page with the trace
// on it, and closed with its Close button.

#include "FakeTrace.h"
#include "ScriptedPrinter.h"
#include "RunEvents.h"
#include "ScriptedUi.h"
#include "TraceDocument.h"
#include "frmPrintPreview.h"
#include "lPrinting.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(PreviewOnScreen, ShowsThePageWithTheTraceAndCloses)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under xvfb-run";
    bw::ui::ScriptedUi ui;
    bw::ui::ScopedService uiScope(ui);
    bw::printdoc::ScriptedPrinter printer;
    lPrinting_SetPrinterService(&printer);
    lPrinting_Init(QStringLiteral("NK-4630 Instrument Suite"), QStringLiteral("1.0.47"));
    PageSetupRecord& setup = lPrinting_PageSetup();
    setup.IsHeaderAdded = true;
    setup.Header = QStringLiteral("Exchange 4, pair 7");
    setup.Notes = QStringLiteral("Hum on the line after rain.");

    FakeTrace trace;
    bw::printdoc::PrintDocument* doc = nullptr;
    lPrinting_BeginDocument(doc);
    ASSERT_NE(doc, nullptr);
    PrintFilterState filters;
    filters.Reject60 = true;
    lPrinting_WriteTraceBody(*doc, trace, QStringLiteral("NK-4630 Digital Oscilloscope Trace"), filters);

    QImage shot;
    QString title;
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<frmPrintPreview*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        bw::RunEventsFor(1500, {.eventsMs = 20}); // the preview lays out and paints
        title = preview->windowTitle();
        const QRect frame = preview->frameGeometry();
        shot = preview->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
        preview->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
    });
    bool regenerate = true;
    lPrinting_EndDocument(QStringLiteral("NK-4630 Digital Oscilloscope Trace "), true, regenerate);
    EXPECT_FALSE(regenerate);
    EXPECT_EQ(title, QStringLiteral("Print Preview"));

    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QStringLiteral(BW_SCREENSHOT_DIR));
    ASSERT_TRUE(shot.save(QStringLiteral(BW_SCREENSHOT_DIR "/print_preview.png")));
    // A white page on the grey preview background, with dark text and trace on it.
    int white = 0, dark = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) {
            const QRgb p = shot.pixel(x, y);
            white += p == qRgb(255, 255, 255);
            dark += qGray(p) < 60;
        }
    const int samples = (shot.width() / 2) * (shot.height() / 2);
    EXPECT_GT(white, samples / 10);
    EXPECT_GT(dark, 50);

    lPrinting_Shutdown();
    lPrinting_SetPrinterService(nullptr);
}

} // namespace
