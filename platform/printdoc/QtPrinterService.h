#pragma once
// The printer through Qt's printing support: a QPrinter at the printer's own
// resolution, QPrintDialog and QPageSetupDialog.

#include "PrinterService.h"

#include <QPrinter>

namespace bw::printdoc {

class QtPrinterService final : public PrinterService {
public:
    QtPrinterService();

    bool isAvailable() const override;
    PaperSetup setup() const override;
    void setPortrait(bool portrait) override;
    bool printDialog(QWidget *parent) override;
    bool setupDialog(QWidget *parent) override;
    bool print(const PrintDocument &document, const QString &jobName, QString &error) override;

private:
    QPrinter printer_;
};

} // namespace bw::printdoc
