/*
 * Shows a print document's pages in a Qt print preview widget, made on the first call to view()
 * together with a PDF-format printer that it paints through. setDocument sizes that printer's page
 * to the document and asks for a fresh preview, and the widget then calls paintPages, which
 * replays each recorded page in turn.
 */
#include "PreviewPane.h"

#include "PrintDocument.h"

#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QVBoxLayout>

namespace bw::printdoc {

PreviewPane::PreviewPane(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

QPrintPreviewWidget &PreviewPane::view()
{
    if (!view_) {
        // The preview never prints: a PDF printer needs no installed printer.
        printer_ = new QPrinter(QPrinter::ScreenResolution);
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setFullPage(true);
        view_ = new QPrintPreviewWidget(printer_, this);
        layout()->addWidget(view_);
        connect(view_, &QPrintPreviewWidget::paintRequested, this, &PreviewPane::paintPages);
    }
    return *view_;
}

PreviewPane::~PreviewPane()
{
    // The printer is not a child object, so it is deleted by hand, after the preview widget that
    // was built on it.
    delete view_;
    delete printer_;
}

void PreviewPane::setDocument(const PrintDocument *document)
{
    document_ = document;
    // Makes sure the printer exists before its page layout is set below.
    view();
    if (document_) {
        const QPageSize size(QSizeF(document_->pageWidth() / kTwipsPerPoint, document_->pageHeight() / kTwipsPerPoint),
                             QPageSize::Point, QString(), QPageSize::ExactMatch);
        // With no margins and full-page mode, the document's own coordinates map onto the whole
        // sheet.
        printer_->setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
        printer_->setFullPage(true);
    }
    view().updatePreview();
    view().fitInView();
}

void PreviewPane::paintPages(QPrinter *printer)
{
    if (!document_ || document_->pageCount() == 0)
        return;
    QPainter painter(printer);
    for (int page = 1; page <= document_->pageCount(); ++page) {
        if (page > 1)
            printer->newPage();
        document_->drawPage(page, painter);
    }
}

void PreviewPane::zoomIn()
{
    view().zoomIn();
}

void PreviewPane::zoomOut()
{
    view().zoomOut();
}

void PreviewPane::fitToWidth()
{
    view().fitToWidth();
}

void PreviewPane::fitInView()
{
    view().fitInView();
}

} // namespace bw::printdoc
