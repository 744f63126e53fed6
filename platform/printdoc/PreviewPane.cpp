#include "PreviewPane.h"

#include "PrintDocument.h"

#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QVBoxLayout>

namespace bw::printdoc {

PreviewPane::PreviewPane(QWidget *parent)
    : QWidget(parent), printer_(new QPrinter(QPrinter::ScreenResolution))
{
    // The preview never prints: a PDF printer needs no installed printer.
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setFullPage(true);
    view_ = new QPrintPreviewWidget(printer_, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    connect(view_, &QPrintPreviewWidget::paintRequested, this, &PreviewPane::paintPages);
}

PreviewPane::~PreviewPane()
{
    delete view_;
    delete printer_;
}

void PreviewPane::setDocument(const PrintDocument *document)
{
    document_ = document;
    if (document_) {
        const QPageSize size(QSizeF(document_->pageWidth() / kTwipsPerPoint, document_->pageHeight() / kTwipsPerPoint),
                             QPageSize::Point, QString(), QPageSize::ExactMatch);
        printer_->setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
        printer_->setFullPage(true);
    }
    view_->updatePreview();
    view_->fitInView();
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
    view_->zoomIn();
}

void PreviewPane::zoomOut()
{
    view_->zoomOut();
}

void PreviewPane::fitToWidth()
{
    view_->fitToWidth();
}

void PreviewPane::fitInView()
{
    view_->fitInView();
}

} // namespace bw::printdoc
