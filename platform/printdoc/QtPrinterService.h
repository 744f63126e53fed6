#pragma once
// The printer through Qt's printing support: a QPrinter at the printer's own
// resolution, QPrintDialog and QPageSetupDialog. The QPrinter is made on first
// use (asking the print system for its printers takes a while; the program's
// start should not wait for it).

#include "PrinterService.h"

#include <QPrinter>

#include <memory>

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
    QPrinter &printer() const;

    mutable std::unique_ptr<QPrinter> printer_;
};

} // namespace bw::printdoc
