#pragma once
// The preview display of a print document: its pages on grey, scrolled and
// zoomed like a printer's preview, drawn without needing a printer.

#include <QWidget>

class QPrinter;
class QPrintPreviewWidget;

namespace bw::printdoc {

class PrintDocument;

class PreviewPane : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPane(QWidget *parent = nullptr);
    ~PreviewPane() override;

    // Shows `document` (null shows nothing); call again after the document changed.
    void setDocument(const PrintDocument *document);

    void zoomIn();
    void zoomOut();
    void fitToWidth();
    void fitInView();

private:
    void paintPages(QPrinter *printer);

    const PrintDocument *document_ = nullptr;
    QPrinter *printer_;
    QPrintPreviewWidget *view_;
};

} // namespace bw::printdoc
