#pragma once
// The printing module: one page setup for the whole program, the Page Setup and
// printer setup dialogs, and the frame of every trace document (begin, preview,
// print or file output).
//
// The application object calls lPrinting_Init at start-up (then applies the
// saved PrintSettings with lPrinting_SettingsFromText) and, at exit,
// lPrinting_Shutdown followed by lPrinting_SettingsToText. The instrument
// windows print through lPrinting_PrintTrace and save images through
// lPrinting_SaveImage (TraceDocument.h, ImageExport.h).

#include "PageSetup.h"

#include <QString>

class frmPrintPreview;

namespace bw::printdoc {
class PrintDocument;
class PrinterService;
} // namespace bw::printdoc

// Stores title and version (shown in every page header), sets the page setup to
// its defaults and loads the preview window hidden.
void lPrinting_Init(const QString& appTitle, const QString& appVersion);
// Unloads the Page Setup dialog and the preview window.
void lPrinting_Shutdown();

// The page setup as a settings text, and applying one (see PageSetup.h).
void lPrinting_SettingsFromText(const QString& text);
void lPrinting_SettingsToText(QString& text);

// The Page Setup dialog, modal; OK copies its values into the page setup.
void lPrinting_PageSetupDialog();
// The printer setup dialog (paper, orientation); the page setup's orientation
// follows the dialog.
void lPrinting_PrinterSetup();

// Begins a trace document in the preview window with the page setup and returns
// the document to write into.
void lPrinting_BeginDocument(bw::printdoc::PrintDocument*& printer);
// Ends the document: writes the HTML or RTF file when the page setup asks for
// one, shows the preview (or prints at once) and takes the orientation back into
// the page setup. regenerate is true when the document must be built again for
// a new page format.
void lPrinting_EndDocument(const QString& documentName, bool showPreview, bool& regenerate);

// ---- for the program around it and for tests ----
PageSetupRecord& lPrinting_PageSetup();
// The preview window while loaded, else null.
frmPrintPreview* lPrinting_Preview();
// The printer used from now on (nullptr: Qt's printing support); the caller
// keeps ownership. A loaded preview window is reloaded with it.
void lPrinting_SetPrinterService(bw::printdoc::PrinterService* service);
