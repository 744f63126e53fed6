#pragma once
// The preview window ("Print Preview"): owns the print document of the current
// trace document, formats it from a copy of the page setup (minimum printable
// area, header and footer lines, styles, notes, the page header with logo and
// title, date, time and page numbers) and shows it with Print..., Save PDF...
// and Close. It stays loaded, hidden between documents.

#include "PageSetup.h"
#include "PrintDocument.h"

#include <QDialog>

class QPushButton;

namespace bw::printdoc {
class PreviewPane;
class PrinterService;
} // namespace bw::printdoc

class frmPrintPreview : public QDialog, private bw::printdoc::PageEvents {
    Q_OBJECT
public:
    explicit frmPrintPreview(bw::printdoc::PrinterService& printer, QWidget* parent = nullptr);
    ~frmPrintPreview() override;

    // The page setup copy for the next document.
    void SetPageSetup(const PageSetupRecord& setup);
    const PageSetupRecord& PageSetup() const { return setup_; }
    // Starts a document and returns it for the caller to write into.
    void DocStart(const QString& AppTitle, const QString& AppVersion, bw::printdoc::PrintDocument*& PrinterObj);
    // Finishes the document: notes at the end, the file output, the page
    // overlays; then the preview (modal) or printing at once.
    void DocEnd(const QString& DocumentName, bool IsPreviewShown, bool& RegenerateDocument);
    void ShowPrinterSetup();
    bool IsPortrait() const;

    bool IsExporting() const { return exporting_; }
    bw::printdoc::PrintDocument& Document() { return doc_; }

    // The buttons' actions. Print: true when the document went to the printer
    // or the file output was reported.
    bool Print();
    // Writes the document as PDF to `path`; false (with a message) on failure.
    bool SaveAsPdf(const QString& path);

    // The company name, title line and date format of every page.
    static QString CompanyName() { return QStringLiteral("NARDEK INSTRUMENTS INC."); }
    static QString DateTimeText(const QDateTime& when);

private:
    // PageEvents
    void NewPage(bw::printdoc::PrintDocument& doc, int page) override;
    void BeforeHeader(bw::printdoc::PrintDocument& doc) override;
    void AfterHeader(bw::printdoc::PrintDocument& doc) override;
    void BeforeFooter(bw::printdoc::PrintDocument& doc) override;
    void AfterFooter(bw::printdoc::PrintDocument& doc) override;
    void Error(bw::printdoc::PrintDocument& doc, const QString& text) override;

    void applyMinimumArea();
    void defineStyles();
    void writeNotes();
    void writeFileOutput();
    void drawPageFooters();
    void saveAsPdfDialog();

    bw::printdoc::PrinterService& printer_;
    bw::printdoc::PrintDocument doc_;
    PageSetupRecord setup_;
    QString appTitle_, appVersion_, documentName_;
    bool exporting_ = false;
    bool regenerate_ = false;
    bw::printdoc::PreviewPane* pane_;
    QPushButton* btnPrint_;
    QPushButton* btnPdf_;
    QPushButton* btnClose_;
};
