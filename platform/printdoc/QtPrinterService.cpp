/*
 * Implements the printer service on one QPrinter, made on first use and shared by the dialogs, the
 * setup queries and printing. After each dialog, and before printing, full-page mode is set again
 * so that page coordinates start at the sheet's corner, where the document's pages are laid out.
 */
#include "QtPrinterService.h"

#include "PrintDocument.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinterInfo>

namespace bw::printdoc {

QtPrinterService::QtPrinterService() = default;

QPrinter &QtPrinterService::printer() const
{
    // The accessor is const yet creates the printer, which works because the pointer is mutable.
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setFullPage(true);
    }
    return *printer_;
}

bool QtPrinterService::isAvailable() const
{
    // Asks the print system for its printer names directly, without creating the QPrinter.
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

PaperSetup QtPrinterService::setup() const
{
    const QPageLayout layout = printer().pageLayout();
    return PaperSetup{printer().printerName(), layout.pageSize(), layout.orientation() == QPageLayout::Portrait};
}

void QtPrinterService::setPortrait(bool portrait)
{
    printer().setPageOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
}

bool QtPrinterService::printDialog(QWidget *parent)
{
    QPrintDialog dialog(&printer(), parent);
    // Turns off the dialog's option to print a selection.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The dialog edits the shared printer, so full-page mode is set again whether or not the user
    // accepted.
    printer().setFullPage(true);
    return accepted;
}

bool QtPrinterService::setupDialog(QWidget *parent)
{
    QPageSetupDialog dialog(&printer(), parent);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    printer().setFullPage(true);
    return accepted;
}

bool QtPrinterService::print(const PrintDocument &document, const QString &jobName, QString &error)
{
    printer().setDocName(jobName);
    printer().setFullPage(true);
    // The pages were laid out for this sheet; the printer draws them from its corner.
    if (!document.drawAll(printer(), error)) {
        // Puts the printer's name in front of the reason that drawAll left in error.
        error = QStringLiteral("The document could not be sent to the printer ") + printer().printerName()
                + QStringLiteral(". ") + error;
        return false;
    }
    return true;
}

} // namespace bw::printdoc
