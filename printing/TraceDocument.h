#pragma once
// The trace document that both instrument windows print: a centred title, the
// trace in the free page area (drawn by the window's painting procedure in the
// printing colours), and the list of the input filters that were engaged.

#include "TraceSource.h"

#include <QString>

class cls_GeneralSettings;

namespace bw::printdoc {
class PrintDocument;
}

// The input filters as the document lists them.
struct PrintFilterState {
    bool Reject50 = false;
    bool Reject60 = false;
    bool Bandwidth = false;
    int BWType = 1;
    double LowF = 1000;  // first frequency
    double HighF = 1000; // second frequency

    static PrintFilterState From(cls_GeneralSettings& settings);
};

// "Filter(s) Engaged: " and one line per engaged filter, lines ending in CR LF;
// empty when no filter is on.
QString lPrinting_FilterText(const PrintFilterState& filters);

// Writes the body into a document begun with lPrinting_BeginDocument: title,
// trace area painted by `source`, filter lines.
void lPrinting_WriteTraceBody(bw::printdoc::PrintDocument& doc, bw::TraceSource& source, const QString& title,
                              const PrintFilterState& filters);

// The Print button of an instrument window: builds the document, repaints the
// on-screen trace, shows the preview, and builds the document again as long
// as the preview asks for a new page format.
void lPrinting_PrintTrace(bw::TraceSource& source, const QString& title, const QString& documentName,
                          cls_GeneralSettings& settings);
