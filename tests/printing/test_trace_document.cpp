// Trace documents: content read back from PDF, HTML and RTF with real readers,
// the page format rules, printing and its failures.

#include "PrintingFixture.h"
#include "TraceDocument.h"
#include "cls_GeneralSettings.h"
#include "frmPrintPreview.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <functional>

using bw::printdoc::kTwipsPerCm;

namespace {

// Filter state with only the 60 Hz rejection on; used as build's default filters.
PrintFilterState only60()
{
    PrintFilterState f;
    f.Reject60 = true;
    return f;
}

// Fixture that builds trace documents with the trace, printer and ui members it inherits from
// PrintingTest and reads the results back through outside PDF readers.
class TraceDocument : public PrintingTest {
protected:
    // Builds the oscilloscope's document with the page setup as it is and ends
    // it without the preview (an unscripted print dialog is cancelled).
    frmPrintPreview &build(const PrintFilterState &filters = only60())
    {
        // Starts null so the check below shows that lPrinting_BeginDocument supplied a document.
        bw::printdoc::PrintDocument *doc = nullptr;
        lPrinting_BeginDocument(doc);
        EXPECT_NE(doc, nullptr);
        lPrinting_WriteTraceBody(*doc, trace, kScopeTitle, filters);
        bool regenerate = true;
        // regenerate goes in as true and is read back after the call; lastRegenerate keeps what it
        // was left as for the last build.
        lPrinting_EndDocument(kScopeTitle + u' ', false, regenerate);
        lastRegenerate = regenerate;
        // The preview is still reachable after EndDocument, so tests read its document and its
        // copy of the page setup.
        return *lPrinting_Preview();
    }

    QString pdfOf(frmPrintPreview &preview, const QString &folder)
    {
        // Always the same file name inside the folder given; each test passes its own folder.
        const QString path = folder + QStringLiteral("/trace.pdf");
        EXPECT_TRUE(preview.SaveAsPdf(path));
        return path;
    }

    static int pdfPages(const QString &path)
    {
        // pdfinfo reports the page count on a "Pages:" line; -1 when no such line is found, so a
        // page-count check then fails instead of passing by chance.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(runReader(QStringLiteral("pdfinfo"), {path}));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    static QString pdfText(const QString &path)
    {
        // -layout keeps lines in their printed order, which the index comparisons in the tests
        // depend on; "-" sends the text to standard output, which runReader returns.
        return runReader(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    }

    bool lastRegenerate = false;
};

TEST_F(TraceDocument, PdfCarriesTitleFiltersNotesHeaderFooterDateAndPageNumbers)
{
    PageSetupRecord &setup = lPrinting_PageSetup();
    setup.IsHeaderAdded = true;
    setup.Header = QStringLiteral("Exchange 4 north & south");
    setup.IsFooterAdded = true;
    setup.Footer = QStringLiteral("Technician R. Miles");
    setup.Notes = QStringLiteral("Pair 7 noisy after rain");
    setup.IsNotesAtEnd = false;
    const QString folder = outputFolder(QStringLiteral("pdf_content"));
    const QString path = pdfOf(build(), folder);
    // With notes at the start and date, header and footer on, everything fits on one page.
    EXPECT_EQ(pdfPages(path), 1);
    const QString text = pdfText(path);
    // Position of a text in the extracted PDF text, or -1 when it is absent.
    auto at = [&text](const QString &s) { return text.indexOf(s); };
    for (const QString &s : {kScopeTitle, QStringLiteral("Filter(s) Engaged:"),
                             QStringLiteral("- 60 Hz Rejection Filter"), QStringLiteral("Exchange 4 north & south"),
                             QStringLiteral("Technician R. Miles"), QStringLiteral("Notes:"),
                             QStringLiteral("Pair 7 noisy after rain"), QStringLiteral("Page 1 of 1"),
                             QStringLiteral("NK-4630 Instrument Suite [1.0.47]")})
        EXPECT_GE(at(s), 0) << s.toStdString() << "\n" << text.toStdString();
    // Only the 60 Hz filter was on, so no 50 Hz line is printed.
    EXPECT_LT(at(QStringLiteral("50 Hz")), 0);
    // Date and time: a three-letter month, two-digit day and four-digit year joined by dashes,
    // then hh:mm:ss.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("[A-Z][a-z]{2}-\\d\\d-\\d{4}\\s+\\d\\d:\\d\\d:\\d\\d"))))
        << text.toStdString();
    // Notes at the start come before the title, the header line above both.
    EXPECT_LT(at(QStringLiteral("Exchange 4")), at(QStringLiteral("Pair 7")));
    EXPECT_LT(at(QStringLiteral("Pair 7")), at(kScopeTitle));
    EXPECT_LT(at(kScopeTitle), at(QStringLiteral("Filter(s) Engaged:")));
    // The footer line comes after the filter list.
    EXPECT_LT(at(QStringLiteral("Filter(s) Engaged:")), at(QStringLiteral("Technician")));
    // The trace was last painted for a printed document, without its on-screen print controls.
    EXPECT_EQ(trace.lastKind, GraphSurface::PrinterDocument);
    EXPECT_FALSE(trace.lastPrintControls);
}

TEST_F(TraceDocument, NotesAtTheEndGoOnANewPageAndEveryPageIsNumbered)
{
    PageSetupRecord &setup = lPrinting_PageSetup();
    setup.Notes = QStringLiteral("Second visit\nRinger checked");
    setup.IsNotesAtEnd = true;
    setup.IsDateTimeAdded = false;
    // With no filters the page has no "Filter(s) Engaged" block.
    const QString path = pdfOf(build(PrintFilterState{}), outputFolder(QStringLiteral("pdf_two_pages")));
    // Notes at the end start a page of their own, so the document has two.
    EXPECT_EQ(pdfPages(path), 2);
    const QString text = pdfText(path);
    EXPECT_LT(text.indexOf(QStringLiteral("Page 1 of 2")), text.indexOf(QStringLiteral("Ringer checked")));
    EXPECT_LT(text.indexOf(QStringLiteral("Second visit")), text.indexOf(QStringLiteral("Page 2 of 2")));
    EXPECT_LT(text.indexOf(kScopeTitle), text.indexOf(QStringLiteral("Second visit")));
    EXPECT_FALSE(text.contains(QStringLiteral("Filter(s) Engaged")));
    // With the date off no time of day appears anywhere.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d"))));

    // With page numbers off, no "Page " text is left on any page.
    setup.IsPageNumberAdded = false;
    EXPECT_FALSE(pdfText(pdfOf(build(), outputFolder(QStringLiteral("pdf_no_numbers")))).contains(QStringLiteral("Page ")));
}

TEST_F(TraceDocument, TraceFillsTheFreePageAreaInVectors)
{
    frmPrintPreview &preview = build();
    const bw::printdoc::PrintDocument &doc = preview.Document();
    // The trace area spans the printable width and ends above the filter lines.
    EXPECT_DOUBLE_EQ(trace.lastArea.left(), doc.marginLeft());
    EXPECT_DOUBLE_EQ(trace.lastArea.width(), doc.pageWidth() - doc.marginLeft() - doc.marginRight());
    EXPECT_LT(trace.lastArea.bottom(), doc.pageHeight() - doc.marginBottom());
    // Drawn as a page: the diagonal is black at its middle, the plot white beside it.
    const double dpi = 100;
    const QImage page = doc.pageImage(1, dpi);
    // tracePoint gives the point on the diagonal in twips; multiplying by dpi/1440 turns twips
    // into pixels of the page image, e.g. 2880 twips become 200 px at 100 dpi.
    const QPointF mid = FakeTrace::tracePoint(trace.lastArea, 0.5) * (dpi / 1440.0);
    // Counts dark pixels (gray below 100) in a 5×5 box around that point, so a line drawn a pixel
    // or two off the computed spot still passes.
    int dark = 0;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            dark += qGray(page.pixel(static_cast<int>(mid.x()) + dx, static_cast<int>(mid.y()) + dy)) < 100;
    EXPECT_GT(dark, 0);
    const QPointF aside = FakeTrace::tracePoint(trace.lastArea, 0.25) * (dpi / 1440.0);
    // A quarter of the way across at the middle's height lies off the diagonal, so the plot there
    // must be pure white.
    EXPECT_EQ(page.pixel(static_cast<int>(aside.x()), static_cast<int>(mid.y())), qRgb(255, 255, 255));
}

// ---------------------------------------------------------------------------
// Page format

struct AreaCase {
    const char *name;
    double paperWidthIn, paperHeightIn;
    // Margins as the page setup holds them, in centimetres.
    float left, right, top, bottom; // cm
    bool header, footer;
    // Expected margins of the built document, in twips.
    double docLeft, docRight, docTop, docBottom; // twips
};

void PrintTo(const AreaCase &c, std::ostream *os)
{
    *os << c.name;
}

class PageFormat : public TraceDocument, public testing::WithParamInterface<AreaCase> {};

TEST_P(PageFormat, MinimumAreaHeaderAndFooterMargins)
{
    const AreaCase &c = GetParam();
    // A printer with an exact custom paper size in inches, portrait orientation.
    printer.setSetup({QStringLiteral("Test Printer"),
                      QPageSize(QSizeF(c.paperWidthIn, c.paperHeightIn), QPageSize::Inch, QString(),
                                QPageSize::ExactMatch),
                      true});
    PageSetupRecord &setup = lPrinting_PageSetup();
    setup.MarginLeft = c.left;
    setup.MarginRight = c.right;
    setup.MarginTop = c.top;
    setup.MarginBottom = c.bottom;
    setup.IsHeaderAdded = c.header;
    setup.IsFooterAdded = c.footer;
    // Non-empty texts, so only the header and footer flags decide whether those lines take space.
    setup.Header = QStringLiteral("H");
    setup.Footer = QStringLiteral("F");
    frmPrintPreview &preview = build();
    const bw::printdoc::PrintDocument &doc = preview.Document();
    // Half a twip of tolerance absorbs rounding in the cm-to-twip conversion.
    EXPECT_NEAR(doc.marginLeft(), c.docLeft, 0.5);
    EXPECT_NEAR(doc.marginRight(), c.docRight, 0.5);
    // Without header and footer lines the top margin is the user's plus 500 twips and the bottom
    // plus 700 (850.4 gives 1350.4 and 1550.4); with both lines each grows by 1000 instead
    // (1850.4).
    EXPECT_NEAR(doc.marginTop(), c.docTop, 0.5);
    EXPECT_NEAR(doc.marginBottom(), c.docBottom, 0.5);
    // The adjusted margins go into the preview's copy only.
    EXPECT_NEAR(preview.PageSetup().MarginLeft * kTwipsPerCm, c.docLeft, 0.5);
    EXPECT_FLOAT_EQ(lPrinting_PageSetup().MarginLeft, c.left);
}

// Narrow page traced: 8 in is 11520 twips; 6 cm margins are 3401.6 each, leaving 4716.9 twips,
// 1043.1 short of 5760. The left margin gives up half the shortfall (3401.6 to 2880) and the right
// a quarter (to 3140.8). The short page works the same way vertically from its top and bottom
// margins.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageFormat,
    testing::Values(
        // 1.5 cm = 850.4 twips, 2 cm = 1133.9 twips.
        AreaCase{"defaults_letter", 8.5, 11, 2, 2, 1.5, 1.5, false, false, 1133.86, 1133.86, 1350.39, 1550.39},
        AreaCase{"header_and_footer_lines", 8.5, 11, 2, 2, 1.5, 1.5, true, true, 1133.86, 1133.86, 1850.39,
                 1850.39},
        // 6 cm each side of 8 inches: shortfall 1043.1, left -521.6, right -260.8.
        AreaCase{"narrow_page", 8, 11, 6, 6, 1.5, 1.5, false, false, 2880.0, 3140.79, 1350.39, 1550.39},
        // 8 cm top and bottom of 8.5 inches: shortfall 1150.9, top -575.5, bottom -287.7.
        AreaCase{"short_page", 6, 8.5, 2, 2, 8, 8, false, false, 1133.86, 1133.86, 4459.98, 4947.73}),
    [](const testing::TestParamInfo<AreaCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// HTML and RTF

const QString kHostileNote = QStringLiteral("<script>alert(1)</script> & {\\rtf1 \\b x} \"q\"");

TEST_F(TraceDocument, HtmlFileShowsTheTextAsTextAndTheTraceAsAPicture)
{
    const QString folder = outputFolder(QStringLiteral("html"));
    PageSetupRecord &setup = lPrinting_PageSetup();
    setup.OutputTo = PageSetupRecord::ToHtml;
    setup.OutputFile = folder + QStringLiteral("/trace.html");
    // Markup, an ampersand, an RTF group and quotes in the notes must come out as plain text in
    // both file formats.
    setup.Notes = kHostileNote;
    PrintFilterState filters;
    // BWType 3 lists both a low-pass and a high-pass line; LowF 3400.4 is shown rounded as 3400.
    filters.Bandwidth = true;
    filters.BWType = 3;
    filters.LowF = 3400.4;
    filters.HighF = 300;
    build(filters);

    // A python3 script at BW_HTML_PROBE reads the written HTML file and prints JSON, which is read
    // here as title, paragraphs, elements and images.
    const QJsonObject html = QJsonDocument::fromJson(
                                 runReader(QStringLiteral("python3"), {QStringLiteral(BW_HTML_PROBE), setup.OutputFile})
                                     .toUtf8())
                                 .object();
    // The page title joins the program title and the document title with " - ".
    EXPECT_EQ(html[QStringLiteral("title")].toString(), kAppTitle + QStringLiteral(" - ") + kScopeTitle);
    QStringList paragraphs;
    for (const QJsonValue &p : html[QStringLiteral("paragraphs")].toArray())
        paragraphs << p.toString();
    const QString all = paragraphs.join(u'\n');
    EXPECT_TRUE(paragraphs.contains(kScopeTitle)) << all.toStdString();
    // The hostile note comes back whole as one paragraph, so its characters were escaped, not
    // interpreted.
    EXPECT_TRUE(paragraphs.contains(kHostileNote)) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral(" - Butterworth Low-Pass (N=4) fc=3400 Hz")));
    EXPECT_TRUE(all.contains(QStringLiteral(" - Butterworth High-Pass (N=4) fc=300 Hz")));
    // No script element exists in the parsed page.
    EXPECT_FALSE(html[QStringLiteral("elements")].toArray().contains(QStringLiteral("script")));
    // No page header, date or page numbers in a file.
    for (const char *absent : {"NARDEK", "Page 1", "[1.0.47]"})
        EXPECT_FALSE(all.contains(QString::fromLatin1(absent))) << absent;

    const QJsonArray images = html[QStringLiteral("images")].toArray();
    // The trace is embedded once, as a data URL.
    ASSERT_EQ(images.size(), 1);
    const QString src = images[0].toObject()[QStringLiteral("src")].toString();
    ASSERT_TRUE(src.startsWith(QStringLiteral("data:image/png;base64,")));
    // mid(22) skips the "data:image/png;base64," prefix, which is 22 characters long.
    const QImage picture = QImage::fromData(QByteArray::fromBase64(src.mid(22).toLatin1()), "PNG");
    ASSERT_FALSE(picture.isNull());
    // The middle of the picture lies on the trace's diagonal, which must be dark there.
    const QPointF mid(picture.width() * 0.5, picture.height() * 0.5); // the diagonal's middle
    EXPECT_LT(qGray(picture.pixel(mid.toPoint())), 100);
    // 30% across at mid height is off the diagonal and must be white.
    EXPECT_EQ(picture.pixel(static_cast<int>(picture.width() * 0.3), static_cast<int>(picture.height() * 0.5)),
              qRgb(255, 255, 255));
}

TEST_F(TraceDocument, RtfFileReadsBackWithUnrtfAndCarriesAPngPicture)
{
    const QString folder = outputFolder(QStringLiteral("rtf"));
    PageSetupRecord &setup = lPrinting_PageSetup();
    setup.OutputTo = PageSetupRecord::ToRtf;
    setup.OutputFile = folder + QStringLiteral("/trace.rtf");
    setup.Notes = kHostileNote + QStringLiteral("\nJoão's line");
    setup.IsHeaderAdded = true;
    // Braces in the header must be escaped in RTF.
    setup.Header = QStringLiteral("Line card {7}");
    build();

    // unrtf saves the pictures it meets into its working folder.
    const QString text = runReader(QStringLiteral("unrtf"), {QStringLiteral("--text"), setup.OutputFile}, folder);
    // Only "Jo" is checked, since how unrtf's text output spells the non-ASCII letter is not
    // relied on.
    for (const QString &s : {kScopeTitle, kHostileNote, QStringLiteral("- 60 Hz Rejection Filter"),
                             QStringLiteral("Notes:"), QStringLiteral("Jo")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Page 1")));

    QFile file(setup.OutputFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray rtf = file.readAll();
    // The header line is the document's running header, which unrtf's text leaves out.
    EXPECT_TRUE(rtf.contains("{\\header\\pard\\ql\\f0\\fs20 Line card \\{7\\}\\par}"));
    // The non-ASCII letter is written as an RTF Unicode escape with "?" as the fallback character
    // for readers that skip it.
    EXPECT_TRUE(rtf.contains("Jo\\u227?o"));
    const qsizetype pict = rtf.indexOf("\\pngblip");
    ASSERT_GE(pict, 0);
    // The hex picture data starts on the line after \pngblip and runs to the next closing brace;
    // its line breaks are removed before decoding.
    const qsizetype hexStart = rtf.indexOf('\n', pict) + 1;
    const QByteArray hex = rtf.mid(hexStart, rtf.indexOf('}', hexStart) - hexStart).replace('\n', "");
    const QImage picture = QImage::fromData(QByteArray::fromHex(hex), "PNG");
    ASSERT_FALSE(picture.isNull());
    // The middle of the decoded picture is dark, as on the diagonal.
    EXPECT_LT(qGray(picture.pixel(picture.width() / 2, picture.height() / 2)), 100);
}

TEST_F(TraceDocument, AnOutputFileThatCannotBeWrittenIsReportedAndLeftAlone)
{
    const QString folder = outputFolder(QStringLiteral("unwritable"));
    PageSetupRecord &setup = lPrinting_PageSetup();
    setup.OutputTo = PageSetupRecord::ToHtml;
    // The "missing" subfolder does not exist, so the file cannot be created.
    setup.OutputFile = folder + QStringLiteral("/missing/trace.html");
    build();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].title, QStringLiteral("Error in Printing"));
    // The error message names the file that could not be written.
    EXPECT_TRUE(ui.messages()[0].text.contains(setup.OutputFile));
    EXPECT_FALSE(QFileInfo::exists(setup.OutputFile));

    // An existing file stays as it was when the new one cannot replace it.
    ui.clearMessages();
    setup.OutputFile = folder + QStringLiteral("/old.html");
    QFile old(setup.OutputFile);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous");
    old.close();
    // Removing the owner's write permission on the folder stops new files from being created in it
    // while old.html stays readable.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Whether the lock actually took hold decides below whether the error case can be checked.
    const bool folderLocked = !QFileInfo(folder).isWritable();
    build();
    // Write permission comes back before any assertion, so the folder can still be cleaned up.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (folderLocked) { // root writes anyway
        // Only with the folder locked: one error, and the old file keeps its content.
        ASSERT_EQ(ui.messages().size(), 1u);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("previous"));
    }
    // Listing files, hidden ones too, finds only old.html, so any temporary file used while
    // writing was removed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
}

// ---------------------------------------------------------------------------
// Printing

TEST_F(TraceDocument, PrintingSendsOneJobNamedAfterProgramAndDocument)
{
    // One print dialog answer: accepted, with the paper setup left unchanged.
    printer.queueDialogAnswer({true, std::nullopt});
    build();
    ASSERT_EQ(printer.jobs().size(), 1u);
    // The job name joins the program title and the document title with " - ".
    EXPECT_EQ(printer.jobs()[0].name, kAppTitle + QStringLiteral(" - ") + kScopeTitle);
    EXPECT_EQ(printer.jobs()[0].pages, 1);
    // After printing, regenerate comes back false.
    EXPECT_FALSE(lastRegenerate);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(TraceDocument, WithoutAPrinterPrintingSaysSoAndFileOutputStillReports)
{
    // Without a printer, printing reports it without ever showing a print dialog.
    printer.setAvailable(false);
    build();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.startsWith(QStringLiteral("No printer is available")));
    EXPECT_EQ(printer.dialogsShown(), 0);

    ui.clearMessages();
    PageSetupRecord &setup = lPrinting_PageSetup();
    // File output needs no printer and ends with a confirmation message naming the file.
    setup.OutputTo = PageSetupRecord::ToRtf;
    setup.OutputFile = outputFolder(QStringLiteral("no_printer")) + QStringLiteral("/t.rtf");
    build();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, QStringLiteral("Document exported to:  ") + setup.OutputFile);
    EXPECT_EQ(ui.messages()[0].title, QStringLiteral("Output Document to File"));
    EXPECT_TRUE(QFileInfo::exists(setup.OutputFile));
    // Exporting to a file sends no print job.
    EXPECT_TRUE(printer.jobs().empty());
}

TEST_F(TraceDocument, PrinterFailureIsReported)
{
    printer.queueDialogAnswer({true, std::nullopt});
    // The printer's own failure text becomes the message text.
    printer.setFailure(QStringLiteral("Printer out of paper"));
    build();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, QStringLiteral("Printer out of paper"));
    EXPECT_EQ(ui.messages()[0].title, QStringLiteral("Error in Printing"));
    EXPECT_FALSE(lastRegenerate);
}

TEST_F(TraceDocument, PrinterSetupOrientationBecomesThePageSetups)
{
    bw::printdoc::PaperSetup landscape = printer.setup();
    landscape.portrait = false;
    // The printer setup dialog answers with landscape paper.
    printer.queueDialogAnswer({true, landscape});
    lPrinting_PrinterSetup();
    // The orientation chosen in the printer setup is copied into the shared page setup.
    EXPECT_FALSE(lPrinting_PageSetup().IsPortrait);
    frmPrintPreview &preview = build();
    // The next document is built in landscape, wider than tall.
    EXPECT_GT(preview.Document().pageWidth(), preview.Document().pageHeight());
}

// The preview's Print... button with a new orientation: the preview closes,
// the document is built again in landscape and shown again; Close ends it.
TEST_F(TraceDocument, ChangingTheOrientationInThePrintDialogRebuildsTheDocument)
{
    bw::printdoc::PaperSetup landscape = printer.setup();
    landscape.portrait = false;
    // The queued answer is used by the print dialog that the preview's Print... button opens.
    printer.queueDialogAnswer({true, landscape});
    std::vector<bool> shownPortrait;
    // The preview opens modally twice, so a repeating timer checks every 20 ms and acts only when
    // a preview is the active modal widget: Print on the first showing, Close on the second.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *preview = qobject_cast<frmPrintPreview *>(QApplication::activeModalWidget());
        if (!preview)
            return;
        shownPortrait.push_back(preview->Document().pageWidth() < preview->Document().pageHeight());
        const char *button = shownPortrait.size() == 1 ? "btnPrint" : "btnClose";
        preview->findChild<QPushButton *>(QString::fromLatin1(button))->click();
    });
    timer.start(20);
    cls_GeneralSettings settings;
    // Builds the document, shows the preview and returns only once Close ends it.
    lPrinting_PrintTrace(trace, kScopeTitle, kScopeTitle + u' ', settings);
    // First shown in portrait, then rebuilt in landscape.
    EXPECT_EQ(shownPortrait, (std::vector<bool>{true, false}));
    // One paint and one repaint of the trace for each of the two builds.
    EXPECT_EQ(trace.paints, 2);
    EXPECT_EQ(trace.repaints, 2);
    EXPECT_FALSE(lPrinting_PageSetup().IsPortrait);
    // The orientation change rebuilt the document instead of printing it, and Close then ended the
    // run without a job.
    EXPECT_TRUE(printer.jobs().empty());
}

// ---------------------------------------------------------------------------
// Filter lines

struct FilterCase {
    const char *name;
    PrintFilterState filters;
    QString text;
};

void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class FilterText : public testing::TestWithParam<FilterCase> {};

TEST_P(FilterText, ListsTheEngagedFilters)
{
    // The filter text is compared exactly, including tabs and CRLF line ends.
    EXPECT_EQ(lPrinting_FilterText(GetParam().filters), GetParam().text);
}

PrintFilterState bandwidth(int type)
{
    PrintFilterState f;
    f.Bandwidth = true;
    f.BWType = type;
    // 2999.5 and 120.4 are shown rounded as 3000 and 120.
    f.LowF = 2999.5;
    f.HighF = 120.4;
    return f;
}

// Every non-empty list starts with a blank line and this heading line; notch lines then begin "\t-
// " while bandwidth lines begin "\t - ".
const QString kHead = QStringLiteral("\r\nFilter(s) Engaged: \r\n");

// No filters gives an empty text without the heading. With both notches on, 50 Hz is listed before
// 60 Hz. BWType picks the bandwidth lines: 3, 6 and 9 give a pair, 7 and 8 use LowF only, 9 uses
// LowF then HighF, 10 to 12 name a filter without a frequency, and the unknown 13 leaves only the
// heading.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterText,
    testing::Values(
        FilterCase{"none", PrintFilterState{}, QString()},
        FilterCase{"only_60", only60(), kHead + QStringLiteral("\t- 60 Hz Rejection Filter\r\n")},
        FilterCase{"both_notches_50_first", PrintFilterState{true, true, false, 1, 0, 0},
                   kHead + QStringLiteral("\t- 50 Hz Rejection Filter\r\n\t- 60 Hz Rejection Filter\r\n")},
        FilterCase{"type_1", bandwidth(1), kHead + QStringLiteral("\t - Butterworth Low-Pass (N=4) fc=3000 Hz\r\n")},
        FilterCase{"type_2", bandwidth(2), kHead + QStringLiteral("\t - Butterworth High-Pass (N=4) fc=120 Hz\r\n")},
        FilterCase{"type_3", bandwidth(3),
                   kHead + QStringLiteral("\t - Butterworth Low-Pass (N=4) fc=3000 Hz\r\n"
                                          "\t - Butterworth High-Pass (N=4) fc=120 Hz\r\n")},
        FilterCase{"type_4", bandwidth(4), kHead + QStringLiteral("\t - Butterworth LowPass (N=2) fc=3000 Hz\r\n")},
        FilterCase{"type_5", bandwidth(5), kHead + QStringLiteral("\t - Butterworth HighPass (N=2) fc=120 Hz\r\n")},
        FilterCase{"type_6", bandwidth(6),
                   kHead + QStringLiteral("\t - Butterworth LowPass (N=2) fc=3000 Hz\r\n"
                                          "\t - Butterworth HighPass (N=2) fc=120 Hz\r\n")},
        FilterCase{"type_7", bandwidth(7), kHead + QStringLiteral("\t - BandPass Filter fc=3000 Hz\r\n")},
        FilterCase{"type_8", bandwidth(8), kHead + QStringLiteral("\t - Notch Filter fc=3000 Hz\r\n")},
        FilterCase{"type_9", bandwidth(9),
                   kHead + QStringLiteral("\t - Notch Filter fc=3000 Hz\r\n\t - Notch Filter fc=120 Hz\r\n")},
        FilterCase{"type_10", bandwidth(10), kHead + QStringLiteral("\t - DTMF Low-Pass Filter\r\n")},
        FilterCase{"type_11", bandwidth(11), kHead + QStringLiteral("\t - DTMF High-Pass Filter\r\n")},
        FilterCase{"type_12", bandwidth(12), kHead + QStringLiteral("\t - CMessage Filter\r\n")},
        FilterCase{"unknown_type", bandwidth(13), kHead}),
    [](const testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

} // namespace
