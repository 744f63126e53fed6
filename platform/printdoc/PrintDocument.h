#pragma once
// A print document: pages laid out in twips (1/1440 inch) from paragraphs in
// named styles, text and pictures at positions, a header and a footer line on
// every page, and graphics drawn through a GraphSurface (a trace). Page events
// let the caller draw on every new page and restyle the header and footer
// lines; overlays draw on finished pages (page numbers). The finished document
// is drawn on any QPainter (printer, preview), written as PDF (vector), or as
// HTML or RTF (its paragraphs, with each graphic as an embedded PNG picture).

#include "GraphSurface.h"
#include "RecordingSurface.h"

#include <QFont>
#include <QImage>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace bw::printdoc {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kTwipsPerPoint = 20.0;
constexpr double kTwipsPerCm = 566.9291338582677;

enum class Align { Left, Center, Right, Justify };

// Paragraph and text formatting; lengths in twips.
struct TextFormat {
    QString fontName = QStringLiteral("Arial");
    double fontSize = 10; // points
    bool bold = false;
    bool italic = false;
    Align align = Align::Left;
    double indentLeft = 0, indentFirst = 0, indentRight = 0;
    double spaceBefore = 0, spaceAfter = 0;

    QFont font() const;
};

class PrintDocument;

// What the document tells its owner while it is built. Handlers may draw on
// the document (text at positions, pictures) and change its format.
class PageEvents {
public:
    virtual ~PageEvents() = default;
    // A page has begun (1-based), before its header line.
    virtual void NewPage(PrintDocument &, int) {}
    virtual void BeforeHeader(PrintDocument &) {}
    virtual void AfterHeader(PrintDocument &) {}
    virtual void BeforeFooter(PrintDocument &) {}
    virtual void AfterFooter(PrintDocument &) {}
    // Something the document could not do (an output file not written).
    virtual void Error(PrintDocument &, const QString &) {}
};

class PrintDocument {
public:
    PrintDocument();
    ~PrintDocument();
    PrintDocument(const PrintDocument &) = delete;
    PrintDocument &operator=(const PrintDocument &) = delete;

    // ---- page geometry ----
    // The sheet in portrait (width <= height), in twips.
    void setPaper(QSizeF portraitTwips);
    void setPortrait(bool portrait) { portrait_ = portrait; }
    bool isPortrait() const { return portrait_; }
    double pageWidth() const;
    double pageHeight() const;

    double marginLeft() const { return marginLeft_; }
    double marginRight() const { return marginRight_; }
    double marginTop() const { return marginTop_; }
    double marginBottom() const { return marginBottom_; }
    // Distance of the header line's top from the page top, of the footer line's
    // bottom from the page bottom.
    double marginHeader() const { return marginHeader_; }
    double marginFooter() const { return marginFooter_; }
    void setMarginLeft(double twips) { marginLeft_ = twips; }
    void setMarginRight(double twips) { marginRight_ = twips; }
    void setMarginTop(double twips) { marginTop_ = twips; }
    void setMarginBottom(double twips) { marginBottom_ = twips; }
    void setMarginHeader(double twips) { marginHeader_ = twips; }
    void setMarginFooter(double twips) { marginFooter_ = twips; }

    QString headerText() const { return headerText_; }
    void setHeaderText(const QString &text) { headerText_ = text; }
    QString footerText() const { return footerText_; }
    void setFooterText(const QString &text) { footerText_ = text; }

    // ---- formatting and named styles ----
    TextFormat &format() { return format_; }
    const TextFormat &format() const { return format_; }
    void clearStyles() { styles_.clear(); }
    // Stores the current format under `name` (replacing a style of that name).
    void addStyle(const QString &name) { styles_[name] = format_; }
    // Makes the named style the current format; false for an unknown name.
    bool applyStyle(const QString &name);

    void setEvents(PageEvents *events) { events_ = events; }

    // ---- building ----
    // Discards any previous content and begins page 1.
    void startDoc();
    // Finishes the last page; overlays and output follow.
    void endDoc();
    bool isOpen() const { return open_; }

    // Adds a paragraph in the current format at the flow position, breaking
    // lines at blanks and at line breaks, and pages where the page is full.
    void addParagraph(const QString &text);
    // Height the paragraph would take in the current format (no page breaks).
    double paragraphHeight(const QString &text) const;

    // Flow position: where the next paragraph starts.
    double currentY() const { return y_; }
    void setCurrentY(double y) { y_ = y; }

    // Text at a position (its top-left corner) in the current font; the flow
    // does not move. Measurement in the current font.
    void textAt(QPointF topLeft, const QString &text);
    double textWidth(const QString &text) const;
    double textHeight(const QString &text = {}) const;

    // A picture with its top-left corner at `topLeft`, scaled to the given
    // percentages of its own size (pixels at the image's resolution).
    void drawPicture(const QImage &image, QPointF topLeft, double percentWidth, double percentHeight);

    // Drawing on the current page through a graph surface (twips, page
    // coordinates) for a graphic that fills `area`. Between beginGraphic and
    // endGraphic the surface's drawing belongs to the graphic, which the file
    // outputs embed as a picture.
    GraphSurface &beginGraphic(const QRectF &area);
    void endGraphic();

    // ---- finished document ----
    int pageCount() const { return static_cast<int>(pages_.size()); }
    // Text, pictures and graphics go to finished page `page` (1-based) until endOverlay.
    void startOverlay(int page);
    void endOverlay();

    // Draws page `page` (1-based) on a painter whose origin is the sheet's corner.
    void drawPage(int page, QPainter &painter) const;
    // Draws every page on a paged device (printer, PDF writer), one sheet each.
    bool drawAll(QPagedPaintDevice &device, QString &error) const;
    // The page as an image at `dpi`, on white.
    QImage pageImage(int page, double dpi) const;

    // The file outputs. Each writes the whole file or, on failure, leaves any
    // existing file as it was and returns false with the reason.
    bool writePdf(const QString &path, const QString &title, QString &error) const;
    bool writeHtml(const QString &path, const QString &title, QString &error) const;
    bool writeRtf(const QString &path, QString &error) const;
    QByteArray html(const QString &title) const;
    QByteArray rtf() const;

    // Reports an error to the event handler.
    void raiseError(const QString &text);

private:
    // What the file outputs carry: paragraphs and graphics, in order.
    struct Block {
        bool isGraphic = false;
        QString text;
        TextFormat format;
        int page = 0;
        std::size_t begin = 0, end = 0;
        QRectF area;
    };
    struct Line {
        QString text;
        bool first = false;    // first line of the paragraph
        bool breakEnd = false; // last line before a line break or the paragraph end
    };

    RecordingSurface &surface();
    void newPage();
    void finishPage();
    void drawLine(const Line &line, double y);
    std::vector<Line> layout(const QString &text, const TextFormat &format) const;
    double lineWidth(const QString &text, const QFont &font) const;
    void drawTabbed(const QString &text, double x, double y, double tabOrigin);
    QImage graphicImage(const Block &block, double dpi) const;

    QSizeF paper_{12240, 15840}; // US letter
    bool portrait_ = true;
    double marginLeft_ = 1440, marginRight_ = 1440, marginTop_ = 1440, marginBottom_ = 1440;
    double marginHeader_ = 720, marginFooter_ = 720;
    QString headerText_, footerText_;
    TextFormat format_;
    QMap<QString, TextFormat> styles_;
    PageEvents *events_ = nullptr;

    bool open_ = false;
    std::vector<std::unique_ptr<RecordingSurface>> pages_;
    int drawPage_ = 0; // index of the page drawn on
    double y_ = 0;
    std::vector<Block> blocks_;
    bool inGraphic_ = false;
    Block graphic_;
};

} // namespace bw::printdoc
