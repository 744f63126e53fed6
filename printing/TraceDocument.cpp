/*
 * Builds the printed trace page. Filter settings are snapshotted into PrintFilterState and turned
 * into CR LF lines. The body lays out the title, a trace area sized to leave room for those lines,
 * and then the lines themselves. The document's current format is changed in place between
 * paragraphs and its current Y carries the layout forward, so the order of these steps sets what
 * each paragraph looks like and where it lands.
 */
#include "TraceDocument.h"

#include "PrintDocument.h"
#include "cls_GeneralSettings.h"
#include "lMisc.h"
#include "lPrinting.h"

using bw::printdoc::Align;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Each line is a tab, the label and, when a frequency is passed, the value formatted with the
// pattern "0" followed by " Hz".
QString filterLine(const QString& label, const double* hz = nullptr)
{
    QString line = u'\t' + label;
    if (hz)
        line += lMisc_FormatInvariant(*hz, QStringLiteral("0")) + QStringLiteral(" Hz");
    return line + kCrLf;
}

} // namespace

PrintFilterState PrintFilterState::From(cls_GeneralSettings& s)
{
    return PrintFilterState{s.Filt_50_Enabled(), s.Filt_60_Enabled(), s.Filt_BW_Enabled(),
                            s.Filt_BWType(),     s.Filt_BW_LowF(),    s.Filt_BW_HighF()};
}

QString lPrinting_FilterText(const PrintFilterState& f)
{
    // An empty result lets the body skip the filter paragraph and give its height to the trace.
    if (!f.Reject50 && !f.Reject60 && !f.Bandwidth)
        return {};
    QString text = kCrLf + QStringLiteral("Filter(s) Engaged: ") + kCrLf;
    if (f.Reject50)
        text += filterLine(QStringLiteral("- 50 Hz Rejection Filter"));
    if (f.Reject60)
        text += filterLine(QStringLiteral("- 60 Hz Rejection Filter"));
    if (!f.Bandwidth)
        return text;
    const QString lp4 = QStringLiteral(" - Butterworth Low-Pass (N=4) fc=");
    const QString hp4 = QStringLiteral(" - Butterworth High-Pass (N=4) fc=");
    const QString lp2 = QStringLiteral(" - Butterworth LowPass (N=2) fc=");
    const QString hp2 = QStringLiteral(" - Butterworth HighPass (N=2) fc=");
    const QString notch = QStringLiteral(" - Notch Filter fc=");
    // Low-pass and first-notch lines take LowF, high-pass lines take HighF, and types 3, 6 and 9
    // add one line of each. Types 10 to 12 print no frequency, and any other type adds only the
    // heading.
    switch (f.BWType) {
    case 1: text += filterLine(lp4, &f.LowF); break;
    case 2: text += filterLine(hp4, &f.HighF); break;
    case 3: text += filterLine(lp4, &f.LowF) + filterLine(hp4, &f.HighF); break;
    case 4: text += filterLine(lp2, &f.LowF); break;
    case 5: text += filterLine(hp2, &f.HighF); break;
    case 6: text += filterLine(lp2, &f.LowF) + filterLine(hp2, &f.HighF); break;
    case 7: text += filterLine(QStringLiteral(" - BandPass Filter fc="), &f.LowF); break;
    case 8: text += filterLine(notch, &f.LowF); break;
    case 9: text += filterLine(notch, &f.LowF) + filterLine(notch, &f.HighF); break;
    case 10: text += filterLine(QStringLiteral(" - DTMF Low-Pass Filter")); break;
    case 11: text += filterLine(QStringLiteral(" - DTMF High-Pass Filter")); break;
    case 12: text += filterLine(QStringLiteral(" - CMessage Filter")); break;
    default: break;
    }
    return text;
}

void lPrinting_WriteTraceBody(bw::printdoc::PrintDocument& doc, bw::TraceSource& source, const QString& title,
                              const PrintFilterState& filters)
{
    auto& f = doc.format();
    doc.applyStyle(QStringLiteral("Normal"));
    f.fontSize = 10;
    f.bold = true;
    f.align = Align::Center;
    f.indentLeft = 0;
    doc.addParagraph(QString());
    doc.addParagraph(title);
    doc.addParagraph(QString());
    f.align = Align::Left;
    f.bold = false;
    f.fontSize = 7;

    const double top = doc.currentY();
    const QString filterText = lPrinting_FilterText(filters);

    // The filter paragraph's format is set before measuring, so its height is taken in italic
    // 10-point justified text.
    f.fontSize = 10;
    f.italic = true;
    f.align = Align::Justify;
    f.indentLeft = 2 * 1440;
    const double filterHeight = filterText.isEmpty() ? 0 : doc.paragraphHeight(filterText);

    // The trace runs from the current Y down to the bottom margin less the filter height; with a
    // page height of 15840, a bottom margin of 1440, a top of 2000 and a filter height of 800, it
    // gets 11600.
    const QRectF area(doc.marginLeft(), top, doc.pageWidth() - doc.marginLeft() - doc.marginRight(),
                      doc.pageHeight() - doc.marginBottom() - top - filterHeight);
    // When the title or filters leave no room, no graphic is drawn.
    if (area.width() > 0 && area.height() > 0) {
        GraphSurface& surface = doc.beginGraphic(area);
        source.PaintSignal(surface, area, false);
        doc.endGraphic();
    }

    f.indentLeft = 0.5 * 1440;
    f.spaceBefore = 0;
    // Y is moved past the trace, or left at top when the area was negative, so the filter text
    // follows it.
    doc.setCurrentY(top + std::max(area.height(), 0.0));
    if (!filterText.isEmpty())
        doc.addParagraph(filterText);
}

void lPrinting_PrintTrace(bw::TraceSource& source, const QString& title, const QString& documentName,
                          cls_GeneralSettings& settings)
{
    // lPrinting_EndDocument sets regenerate when the preview asks for a new format; the document
    // and the filter snapshot are rebuilt on each pass, and a null document from BeginDocument
    // ends printing.
    bool regenerate = true;
    while (regenerate) {
        bw::printdoc::PrintDocument* doc = nullptr;
        lPrinting_BeginDocument(doc);
        if (!doc)
            return;
        lPrinting_WriteTraceBody(*doc, source, title, PrintFilterState::From(settings));
        source.RepaintTrace();
        regenerate = false;
        lPrinting_EndDocument(documentName, true, regenerate);
    }
}
