/*
 * Builds and presents one print document per trace. DocStart sets paper, orientation and margins
 * from its copy of the page setup, keeps a minimum printable area, defines the named styles and
 * may write the notes first; the caller then writes into the returned document. While the body is
 * written, the PageEvents overrides draw the logo, company name and title on each new page and
 * switch styles around the user header and footer. DocEnd adds notes placed at the end, closes the
 * document, writes any HTML or RTF file and overlays date and page numbers. It then runs the modal
 * preview or prints at once, and regenerate_ tells the caller when a changed paper format needs
 * the document built again.
 */
#include "frmPrintPreview.h"

#include "Artwork.h"
#include "PreviewPane.h"
#include "PrinterService.h"
#include "UiService.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using bw::printdoc::Align;
using bw::printdoc::PrintDocument;
using bw::printdoc::kTwipsPerCm;

namespace {

constexpr double kMinPrintWidth = 5760;  // 4 inches
constexpr double kMinPrintHeight = 4320; // 3 inches

// Style name under which the format in force is saved before a temporary style is applied and
// reapplied afterwards; each addStyle(kCurrent) pairs with a later applyStyle(kCurrent).
const QString kCurrent = QStringLiteral("Current");

// The company logo of the page header, drawn at a quarter of its size: its
// natural size is set so that the quarter fits left of the company name.
QImage companyLogo()
{
    constexpr int kScale = 4; // rendered finer than its natural size, for print
    const QSize natural(213, 53);
    QImage image = bw::art::logo(natural, kScale).toImage();
    // Pixels per meter for 4 × 96 dots per inch: 384 / 0.0254 ≈ 15118, so the image, four times
    // finer than its natural size, still measures its natural size at 96 dpi.
    const int dotsPerMeter = static_cast<int>(std::lround(kScale * 96 / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

} // namespace

frmPrintPreview::frmPrintPreview(bw::printdoc::PrinterService& printer, QWidget* parent)
    : QDialog(parent), printer_(printer)
{
    setWindowTitle(QStringLiteral("Print Preview"));
    setObjectName(QStringLiteral("frmPrintPreview"));
    // At least 1000 by 1000 twips inside.
    setMinimumSize(240, 240);
    resize(800, 900);

    pane_ = new bw::printdoc::PreviewPane(this);
    btnPrint_ = new QPushButton(QStringLiteral("&Print..."), this);
    btnPrint_->setObjectName(QStringLiteral("btnPrint"));
    btnPdf_ = new QPushButton(QStringLiteral("Save as P&DF..."), this);
    btnPdf_->setObjectName(QStringLiteral("btnPdf"));
    btnClose_ = new QPushButton(QStringLiteral("&Close"), this);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    auto* zoomIn = new QPushButton(QStringLiteral("Zoom &In"), this);
    auto* zoomOut = new QPushButton(QStringLiteral("Zoom &Out"), this);
    auto* fit = new QPushButton(QStringLiteral("&Whole Page"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(zoomIn);
    buttons->addWidget(zoomOut);
    buttons->addWidget(fit);
    buttons->addStretch(1);
    buttons->addWidget(btnPdf_);
    buttons->addWidget(btnPrint_);
    buttons->addWidget(btnClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pane_, 1);
    layout->addLayout(buttons);

    connect(zoomIn, &QPushButton::clicked, pane_, &bw::printdoc::PreviewPane::zoomIn);
    connect(zoomOut, &QPushButton::clicked, pane_, &bw::printdoc::PreviewPane::zoomOut);
    connect(fit, &QPushButton::clicked, pane_, &bw::printdoc::PreviewPane::fitInView);
    connect(btnPrint_, &QPushButton::clicked, this, [this] { Print(); });
    connect(btnPdf_, &QPushButton::clicked, this, &frmPrintPreview::saveAsPdfDialog);
    // Close, Escape and the close box only hide the window.
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);
    // Makes this window the target of the page events of the one document it owns; the destructor
    // clears it again.
    doc_.setEvents(this);
}

frmPrintPreview::~frmPrintPreview()
{
    // doc_ is a member destroyed after this body runs, so the event target is cleared first and
    // the document keeps no pointer to this window while it is torn down.
    doc_.setEvents(nullptr);
}

void frmPrintPreview::SetPageSetup(const PageSetupRecord& setup)
{
    setup_ = setup;
}

bool frmPrintPreview::IsPortrait() const
{
    // Reads the orientation from the printer service, not from setup_, so it reflects what the
    // printer dialog last chose.
    return printer_.setup().portrait;
}

void frmPrintPreview::ShowPrinterSetup()
{
    printer_.setupDialog(isVisible() ? this : parentWidget());
}

QString frmPrintPreview::DateTimeText(const QDateTime& when)
{
    // The C locale keeps month abbreviations in English whatever the system language; three spaces
    // separate the date from the time.
    return QLocale::c().toString(when, QStringLiteral("MMM-dd-yyyy   hh:mm:ss"));
}

// ---------------------------------------------------------------------------
// Document set-up

void frmPrintPreview::applyMinimumArea()
{
    // Works in twips on copies of the margins and writes them back in centimetres, so setup_
    // itself changes and DocStart and drawPageFooters later read the reduced margins.
    const double w = doc_.pageWidth(), h = doc_.pageHeight();
    double l = setup_.MarginLeft * kTwipsPerCm, r = setup_.MarginRight * kTwipsPerCm;
    double t = setup_.MarginTop * kTwipsPerCm, b = setup_.MarginBottom * kTwipsPerCm;
    // When the space between left and right margins is under the minimum, left shrinks by half the
    // shortfall, then right by half of whatever is still missing once the new left is counted;
    // neither goes below zero.
    if (w - l - r < kMinPrintWidth) {
        l = std::max(0.0, l - (kMinPrintWidth - (w - l - r)) / 2);
        r = std::max(0.0, r - (kMinPrintWidth - (w - l - r)) / 2);
    }
    // The same halving for top and bottom against the minimum height.
    if (h - t - b < kMinPrintHeight) {
        t = std::max(0.0, t - (kMinPrintHeight - (h - t - b)) / 2);
        b = std::max(0.0, b - (kMinPrintHeight - (h - t - b)) / 2);
    }
    setup_.MarginLeft = static_cast<float>(l / kTwipsPerCm);
    setup_.MarginRight = static_cast<float>(r / kTwipsPerCm);
    setup_.MarginTop = static_cast<float>(t / kTwipsPerCm);
    setup_.MarginBottom = static_cast<float>(b / kTwipsPerCm);
}

void frmPrintPreview::defineStyles()
{
    using bw::printdoc::TextFormat;
    // Sizes are in points, spacing in points × 20 and indents in inches × 1440, both giving twips;
    // e.g. Normal's 2 pt before becomes 40 twips and its 0.5 in indents 720 twips.
    auto style = [this](const QString& name, const QString& font, double size, bool bold, double before, double after,
                        double left, double first, double right) {
        TextFormat f;
        f.fontName = font;
        f.fontSize = size;
        f.bold = bold;
        f.spaceBefore = before * 20;
        f.spaceAfter = after * 20;
        f.indentLeft = left * 1440;
        f.indentFirst = first * 1440;
        f.indentRight = right * 1440;
        // addStyle records the format in force under the name, so f is swapped in only for that
        // call and the previous format is put back.
        const TextFormat saved = doc_.format();
        doc_.format() = f;
        doc_.addStyle(name);
        doc_.format() = saved;
    };
    const QString arial = QStringLiteral("Arial");
    doc_.clearStyles();
    style(QStringLiteral("Normal"), arial, 8, false, 2, 2, 0.5, 0, 0.5);
    style(QStringLiteral("Table"), arial, 7, false, 0, 0, 0.05, 0, 0.05);
    // Header1's first line starts 0.25 in left of its 0.25 in indent (360 - 360 = 0 twips), so
    // wrapped lines hang 360 twips in.
    style(QStringLiteral("Header1"), arial, 12, true, 12, 8, 0.25, -0.25, 0);
    style(QStringLiteral("Header2"), arial, 10, true, 8, 8, 0.25, 0, 0);
    style(QStringLiteral("Header3"), arial, 8, true, 4, 4, 0.5, 0, 0);
    style(QStringLiteral("UserHeader"), arial, 10, false, 0, 0, 0, 0, 0);
    style(QStringLiteral("UserFooter"), arial, 10, false, 0, 0, 0, 0, 0);
    style(QStringLiteral("NkHeader"), arial, 8, true, 0, 0, 0, 0, 0);
    style(QStringLiteral("NkFooter"), arial, 8, false, 0, 0, 0, 0, 0);
    style(QStringLiteral("LogText"), QStringLiteral("Courier New"), 7, false, 0, 0, 0.5, 0, 0);
}

void frmPrintPreview::DocStart(const QString& AppTitle, const QString& AppVersion, PrintDocument*& PrinterObj)
{
    appTitle_ = AppTitle;
    appVersion_ = AppVersion;
    regenerate_ = false;

    // The printer gets the page setup's orientation before the document takes its paper size from
    // the printer's setup.
    printer_.setPortrait(setup_.IsPortrait);
    doc_.setPaper(printer_.setup().paperTwips());
    doc_.setPortrait(setup_.IsPortrait);

    // HTML and RTF output count as exporting: NewPage draws no page header and Print reports the
    // file instead of printing.
    exporting_ = setup_.OutputTo == PageSetupRecord::ToHtml || setup_.OutputTo == PageSetupRecord::ToRtf;

    // Must run before the margins below are read, since it may reduce them.
    applyMinimumArea();
    const double l = setup_.MarginLeft * kTwipsPerCm, r = setup_.MarginRight * kTwipsPerCm;
    const double t = setup_.MarginTop * kTwipsPerCm, b = setup_.MarginBottom * kTwipsPerCm;
    // The header line sits 500 twips below the top margin; body text starts 1000 twips down with a
    // header line and 500 without. E.g. a 1 cm top margin (about 567 twips) puts the header at
    // 1067 and the body at 1567. The footer works the same way with 700 and 1000.
    doc_.setMarginHeader(t + 500);
    doc_.setMarginTop(setup_.IsHeaderAdded ? t + 1000 : t + 500);
    doc_.setHeaderText(setup_.IsHeaderAdded ? setup_.Header : QString());
    doc_.setMarginFooter(b + 700);
    doc_.setMarginBottom(setup_.IsFooterAdded ? b + 1000 : b + 700);
    doc_.setFooterText(setup_.IsFooterAdded ? setup_.Footer : QString());
    doc_.setMarginLeft(l);
    doc_.setMarginRight(r);

    // A fresh format, so the styles and notes inherit nothing from the previous document.
    doc_.format() = bw::printdoc::TextFormat{};
    defineStyles();

    doc_.startDoc();
    if (!setup_.IsNotesAtEnd)
        writeNotes();
    // The caller writes into doc_ through this pointer until DocEnd; the document stays owned by
    // this window.
    PrinterObj = &doc_;
}

void frmPrintPreview::writeNotes()
{
    // Empty notes add nothing, not even their blank lines.
    if (setup_.Notes.isEmpty())
        return;
    doc_.addStyle(kCurrent);
    doc_.applyStyle(QStringLiteral("Normal"));
    auto& f = doc_.format();
    // Based on Normal, with 1 pt (20 twips) after, none before and a 0.3 in (432 twips) left
    // indent: a blank line, a bold heading, the notes in plain text, a blank line.
    f.spaceAfter = 20;
    f.spaceBefore = 0;
    f.indentLeft = 0.3 * 1440;
    f.bold = true;
    doc_.addParagraph(QString());
    doc_.addParagraph(QStringLiteral("Notes:"));
    f.bold = false;
    doc_.addParagraph(setup_.Notes);
    doc_.addParagraph(QString());
    doc_.applyStyle(kCurrent);
}

// ---------------------------------------------------------------------------
// Page events

void frmPrintPreview::NewPage(PrintDocument& doc, int)
{
    // File output gets no page header.
    if (exporting_)
        return;
    // The header is placed at absolute positions, so the writing position and format are saved and
    // restored; the body continues where it was.
    const double savedY = doc.currentY();
    doc.addStyle(kCurrent);
    doc.applyStyle(QStringLiteral("NkHeader"));

    // DocStart sets marginHeader to top margin + 500, so this is the page setup's top margin
    // itself.
    const double top = doc.marginHeader() - 500;
    doc.drawPicture(companyLogo(), QPointF(doc.marginLeft(), top), 25, 25);

    // The company name in small capitals: each word's first letter at 10 pt,
    // the rest at 8 pt lowered so that both share the baseline.
    auto& f = doc.format();
    f.italic = true;
    // The name starts 850 twips right of the left margin, beside the logo, and x advances by each
    // piece's measured width. E.g. the word "ABC" prints "A" at 10 pt, then "BC " at 8 pt 30 twips
    // lower, whose trailing space separates the words.
    double x = doc.marginLeft() + 850;
    const double y = top + 50;
    for (const QString& word : CompanyName().split(u' ')) {
        f.fontSize = 10;
        const QString initial = word.left(1);
        doc.textAt(QPointF(x, y), initial);
        x += doc.textWidth(initial);
        f.fontSize = 8;
        const QString rest = word.mid(1) + u' ';
        doc.textAt(QPointF(x, y + 30), rest);
        x += doc.textWidth(rest);
    }

    // With bold and italic cleared, the title prints plain at 8 pt, the last size set in the loop,
    // right-aligned 10 twips inside the right margin.
    f.bold = false;
    f.italic = false;
    const QString title = appVersion_.isEmpty() ? appTitle_ : appTitle_ + QStringLiteral(" [") + appVersion_ + u']';
    doc.textAt(QPointF(doc.pageWidth() - doc.marginRight() - doc.textWidth(title) - 10, y + 30), title);

    doc.applyStyle(kCurrent);
    doc.setCurrentY(savedY);
}

void frmPrintPreview::BeforeHeader(PrintDocument& doc)
{
    // Saves the body format before the user header line is drawn in UserHeader; AfterHeader
    // reapplies it, so the two must bracket each header. The footer pair works the same way.
    doc.addStyle(kCurrent);
    doc.applyStyle(QStringLiteral("UserHeader"));
}

void frmPrintPreview::AfterHeader(PrintDocument& doc)
{
    doc.applyStyle(kCurrent);
}

void frmPrintPreview::BeforeFooter(PrintDocument& doc)
{
    doc.addStyle(kCurrent);
    doc.applyStyle(QStringLiteral("UserFooter"));
}

void frmPrintPreview::AfterFooter(PrintDocument& doc)
{
    doc.applyStyle(kCurrent);
}

void frmPrintPreview::Error(PrintDocument&, const QString& text)
{
    bw::ui::message(text, bw::ui::Buttons::Ok, QStringLiteral("Error in Printing"), bw::ui::Icon::Exclamation);
}

// ---------------------------------------------------------------------------
// Document end

void frmPrintPreview::writeFileOutput()
{
    if (!exporting_)
        return;
    QString error;
    bool ok = false;
    // A blank or whitespace-only file name is refused before any write; the HTML title joins
    // application and document name as "Title - Name".
    if (setup_.OutputFile.trimmed().isEmpty())
        error = QStringLiteral("No output file is named in the Page Setup.");
    else if (setup_.OutputTo == PageSetupRecord::ToHtml)
        ok = doc_.writeHtml(setup_.OutputFile, appTitle_ + QStringLiteral(" - ") + documentName_.trimmed(), error);
    else
        ok = doc_.writeRtf(setup_.OutputFile, error);
    if (!ok)
        doc_.raiseError(error);
}

void frmPrintPreview::drawPageFooters()
{
    // Runs after endDoc, when the page count is final, so "Page 2 of 5" is right on every page; it
    // also runs after the file output, so an exported file carries none of these overlays.
    const int pages = doc_.pageCount();
    // Taken once, so every page shows the same date and time.
    const QString when = DateTimeText(QDateTime::currentDateTime());
    for (int page = 1; page <= pages; ++page) {
        doc_.startOverlay(page);
        doc_.applyStyle(QStringLiteral("NkFooter"));
        // One NkFooter line just above the bottom margin: date at the left margin, page number
        // right-aligned 10 twips inside the right margin.
        const double y = doc_.pageHeight() - setup_.MarginBottom * kTwipsPerCm - doc_.textHeight();
        if (setup_.IsDateTimeAdded)
            doc_.textAt(QPointF(doc_.marginLeft(), y), when);
        if (setup_.IsPageNumberAdded) {
            const QString text = QStringLiteral("Page %1 of %2").arg(page).arg(pages);
            doc_.textAt(QPointF(doc_.pageWidth() - doc_.marginRight() - doc_.textWidth(text) - 10, y), text);
        }
        doc_.endOverlay();
    }
}

void frmPrintPreview::DocEnd(const QString& DocumentName, bool IsPreviewShown, bool& RegenerateDocument)
{
    documentName_ = DocumentName;
    if (setup_.IsNotesAtEnd)
        writeNotes();
    // Notes go before endDoc, the file is written from the finished document, and the overlays
    // come after the file.
    doc_.endDoc();
    writeFileOutput();
    drawPageFooters();

    // exec() runs until Close, Escape, or Print hiding the window after a paper change;
    // regenerate_ then tells the caller to rebuild.
    regenerate_ = false;
    if (IsPreviewShown) {
        pane_->setDocument(&doc_);
        exec();
        RegenerateDocument = regenerate_;
    } else {
        Print();
        RegenerateDocument = regenerate_;
    }
    pane_->setDocument(nullptr);
}

// ---------------------------------------------------------------------------
// Buttons

bool frmPrintPreview::Print()
{
    QWidget* parent = isVisible() ? this : parentWidget();
    // Printing needs a printer and file output does not; with no printer the print dialog is
    // skipped and the file is only reported.
    if (!exporting_ && !printer_.isAvailable()) {
        bw::ui::message(QStringLiteral("No printer is available. Install a printer, or save the document as PDF."),
                        bw::ui::Buttons::Ok, QStringLiteral("Print"), bw::ui::Icon::Exclamation);
        return false;
    }
    // The paper setup is compared before and after the print dialog; cancelling returns false and
    // leaves regenerate_ unchanged.
    const bw::printdoc::PaperSetup before = printer_.setup();
    // With no printer there is nothing to choose before reporting the file.
    if (printer_.isAvailable() && !printer_.printDialog(parent))
        return false;
    const bw::printdoc::PaperSetup after = printer_.setup();
    if (!(after == before)) {
        // A new page format: the caller builds the document again for it.
        setup_.IsPortrait = after.portrait;
        // Hiding ends the modal exec in DocEnd, which hands regenerate_ to the caller.
        regenerate_ = true;
        hide();
        return false;
    }
    regenerate_ = false;
    if (exporting_) {
        bw::ui::message(QStringLiteral("Document exported to:  ") + setup_.OutputFile, bw::ui::Buttons::Ok,
                        QStringLiteral("Output Document to File"), bw::ui::Icon::Information);
        return true;
    }
    QString error;
    if (!printer_.print(doc_, appTitle_ + QStringLiteral(" - ") + documentName_.trimmed(), error)) {
        doc_.raiseError(error);
        return false;
    }
    return true;
}

bool frmPrintPreview::SaveAsPdf(const QString& path)
{
    QString error;
    if (doc_.writePdf(path, appTitle_ + QStringLiteral(" - ") + documentName_.trimmed(), error))
        return true;
    bw::ui::message(error, bw::ui::Buttons::Ok, QStringLiteral("Error Saving File"), bw::ui::Icon::Exclamation);
    return false;
}

void frmPrintPreview::saveAsPdfDialog()
{
    QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save the Document as PDF"), QDir::homePath(),
                                                QStringLiteral("PDF Document (*.pdf)"));
    if (path.isEmpty())
        return;
    // A name without a suffix gets .pdf, e.g. "trace" becomes "trace.pdf", while "trace.txt" is
    // kept as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    SaveAsPdf(path);
}
