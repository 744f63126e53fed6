#pragma once
// The preview display of a print document: its pages on grey, scrolled and
// zoomed like a printer's preview, drawn without needing a printer. The display
// is made when there is first something to show (setting up a printer for it
// takes a while, and the program makes its preview window at start-up).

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
    QPrintPreviewWidget &view();
    void paintPages(QPrinter *printer);

    const PrintDocument *document_ = nullptr;
    QPrinter *printer_ = nullptr;
    QPrintPreviewWidget *view_ = nullptr;
};

} // namespace bw::printdoc
