#include "QtPrinterService.h"

#include "PrintDocument.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinterInfo>

namespace bw::printdoc {

QtPrinterService::QtPrinterService() : printer_(QPrinter::HighResolution)
{
    printer_.setFullPage(true);
}

bool QtPrinterService::isAvailable() const
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

PaperSetup QtPrinterService::setup() const
{
    const QPageLayout layout = printer_.pageLayout();
    return PaperSetup{printer_.printerName(), layout.pageSize(), layout.orientation() == QPageLayout::Portrait};
}

void QtPrinterService::setPortrait(bool portrait)
{
    printer_.setPageOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
}

bool QtPrinterService::printDialog(QWidget *parent)
{
    QPrintDialog dialog(&printer_, parent);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    printer_.setFullPage(true);
    return accepted;
}

bool QtPrinterService::setupDialog(QWidget *parent)
{
    QPageSetupDialog dialog(&printer_, parent);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    printer_.setFullPage(true);
    return accepted;
}

bool QtPrinterService::print(const PrintDocument &document, const QString &jobName, QString &error)
{
    printer_.setDocName(jobName);
    printer_.setFullPage(true);
    // The pages were laid out for this sheet; the printer draws them from its corner.
    if (!document.drawAll(printer_, error)) {
        error = QStringLiteral("The document could not be sent to the printer ") + printer_.printerName()
                + QStringLiteral(". ") + error;
        return false;
    }
    return true;
}

} // namespace bw::printdoc
