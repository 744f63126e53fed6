#pragma once
// The printer as the program asks for it: is one installed, which one, its
// paper and orientation, its print and setup dialogs, and printing a document.
// The program uses QtPrinterService (Qt's printing support); tests install a
// ScriptedPrinter and answer the dialogs themselves.

#include <QPageSize>
#include <QSizeF>
#include <QString>

class QWidget;

namespace bw::printdoc {

class PrintDocument;

struct PaperSetup {
    QString printerName;
    QPageSize paper;
    bool portrait = true;

    // The sheet in portrait, in twips.
    QSizeF paperTwips() const;
    bool operator==(const PaperSetup &other) const
    {
        return printerName == other.printerName && paper.isEquivalentTo(other.paper) && portrait == other.portrait;
    }
};

class PrinterService {
public:
    virtual ~PrinterService() = default;

    // True when at least one printer is installed.
    virtual bool isAvailable() const = 0;
    virtual PaperSetup setup() const = 0;
    virtual void setPortrait(bool portrait) = 0;

    // The print dialog; true when the user accepted it (the setup may have changed).
    virtual bool printDialog(QWidget *parent) = 0;
    // The printer setup dialog (paper and orientation); true when accepted.
    virtual bool setupDialog(QWidget *parent) = 0;
    // Prints every page as one job named `jobName`; false with the reason.
    virtual bool print(const PrintDocument &document, const QString &jobName, QString &error) = 0;
};

} // namespace bw::printdoc
