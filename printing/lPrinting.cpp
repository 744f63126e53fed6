/*
 * Keeps the program-wide printing state in one function-local static: page setup, the Page Setup
 * dialog's last tab, title and version, the preview window and the printer service. printer()
 * prefers a service set from outside and otherwise creates Qt's on first use; loadPreview()
 * creates the preview on demand with that printer. A document runs BeginDocument, which copies the
 * page setup into the preview, then EndDocument, which copies the orientation back.
 */
#include "lPrinting.h"

#include "QtPrinterService.h"
#include "frmPrintPageSetup.h"
#include "frmPrintPreview.h"

#include <QApplication>
#include <QPointer>

#include <memory>

namespace {

struct PrintingModule {
    PageSetupRecord setup;
    // The tab the Page Setup dialog was on when last closed with OK; it reopens there.
    int lastTab = 0;
    QString appTitle;
    QString appVersion;
    std::unique_ptr<frmPrintPreview> preview;
    std::unique_ptr<bw::printdoc::PrinterService> qtPrinter;
    bw::printdoc::PrinterService* printer = nullptr;
};

PrintingModule& module()
{
    static PrintingModule m;
    return m;
}

bw::printdoc::PrinterService& printer()
{
    PrintingModule& m = module();
    if (m.printer)
        return *m.printer;
    if (!m.qtPrinter)
        m.qtPrinter = std::make_unique<bw::printdoc::QtPrinterService>();
    return *m.qtPrinter;
}

QWidget* dialogParent()
{
    return QApplication::activeWindow();
}

frmPrintPreview& loadPreview()
{
    PrintingModule& m = module();
    // A window of its own: the module owns it, no other window may take it down.
    if (!m.preview)
        m.preview = std::make_unique<frmPrintPreview>(printer());
    return *m.preview;
}

} // namespace

void lPrinting_Init(const QString& appTitle, const QString& appVersion)
{
    PrintingModule& m = module();
    m.appTitle = appTitle;
    m.appVersion = appVersion;
    m.setup = PageSetupRecord{};
    m.preview.reset();
    loadPreview().hide();
}

void lPrinting_Shutdown()
{
    // The preview holds a reference to the printer service, so it is destroyed first.
    module().preview.reset();
    module().qtPrinter.reset();
}

void lPrinting_SettingsFromText(const QString& text)
{
    PageSetupFromText(module().setup, text);
}

void lPrinting_SettingsToText(QString& text)
{
    text = PageSetupToText(module().setup);
}

void lPrinting_PageSetupDialog()
{
    PrintingModule& m = module();
    frmPrintPageSetup dialog(dialogParent());
    dialog.Fill(m.setup, m.lastTab);
    if (dialog.exec() == QDialog::Accepted)
        dialog.CopyTo(m.setup, m.lastTab);
}

void lPrinting_PrinterSetup()
{
    frmPrintPreview& preview = loadPreview();
    // The printer dialog opens with the page setup's orientation, and its choice is copied back
    // afterwards.
    printer().setPortrait(module().setup.IsPortrait);
    preview.ShowPrinterSetup();
    module().setup.IsPortrait = preview.IsPortrait();
}

void lPrinting_BeginDocument(bw::printdoc::PrintDocument*& printer)
{
    PrintingModule& m = module();
    frmPrintPreview& preview = loadPreview();
    preview.hide();
    preview.SetPageSetup(m.setup);
    preview.DocStart(m.appTitle, m.appVersion, printer);
}

void lPrinting_EndDocument(const QString& documentName, bool showPreview, bool& regenerate)
{
    PrintingModule& m = module();
    // Without a loaded preview there is nothing to end; regenerate is set so the caller builds the
    // document again.
    if (!m.preview) {
        regenerate = true;
        return;
    }
    m.preview->DocEnd(documentName, showPreview, regenerate);
    m.setup.IsPortrait = m.preview->IsPortrait();
}

PageSetupRecord& lPrinting_PageSetup()
{
    return module().setup;
}

frmPrintPreview* lPrinting_Preview()
{
    return module().preview.get();
}

void lPrinting_SetPrinterService(bw::printdoc::PrinterService* service)
{
    PrintingModule& m = module();
    m.printer = service;
    if (m.preview) {
        // The preview holds a reference to the printer service, so it is rebuilt, hidden, whenever
        // the service changes.
        m.preview.reset();
        loadPreview().hide();
    }
}
