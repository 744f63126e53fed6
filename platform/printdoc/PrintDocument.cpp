/*
 * Builds a paged document by recording drawing commands, one RecordingSurface per page, and later
 * replays them onto a painter; positions are in twips. Between startDoc and endDoc, addParagraph
 * lays text out into lines, moves the y_ cursor and breaks pages at the bottom margin, while
 * newPage and finishPage add header and footer and notify events_. beginGraphic and endGraphic
 * hand out the current page's surface and note which recorded commands form the graphic. Each
 * paragraph and graphic is also kept as a Block for the text outputs, and drawPage, drawAll,
 * pageImage and graphicImage replay the recordings through a PainterSurface.
 */
#include "PrintDocument.h"

#include "PainterSurface.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace bw::printdoc {

namespace {

constexpr double kTabStop = 720; // half an inch

} // namespace

QFont TextFormat::font() const
{
    QFont f(fontName);
    // A zero or negative size falls back to 1 point.
    f.setPointSizeF(fontSize > 0 ? fontSize : 1);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

PrintDocument::PrintDocument() = default;
PrintDocument::~PrintDocument() = default;

void PrintDocument::setPaper(QSizeF portraitTwips)
{
    // The paper is stored upright; a non-positive width leaves the previous paper, and landscape
    // comes only from pageWidth and pageHeight swapping sides.
    if (portraitTwips.width() > portraitTwips.height())
        portraitTwips.transpose();
    if (portraitTwips.width() > 0)
        paper_ = portraitTwips;
}

double PrintDocument::pageWidth() const
{
    return portrait_ ? paper_.width() : paper_.height();
}

double PrintDocument::pageHeight() const
{
    return portrait_ ? paper_.height() : paper_.width();
}

bool PrintDocument::applyStyle(const QString &name)
{
    const auto it = styles_.constFind(name);
    if (it == styles_.constEnd())
        return false;
    format_ = *it;
    return true;
}

RecordingSurface &PrintDocument::surface()
{
    // Drawing before startDoc gets a first page made here; drawPage_ must index an existing page.
    if (pages_.empty())
        pages_.push_back(std::make_unique<RecordingSurface>());
    return *pages_[static_cast<std::size_t>(drawPage_)];
}

// ---------------------------------------------------------------------------
// Pages

void PrintDocument::startDoc()
{
    // Earlier pages and blocks are discarded; because pages_ is then empty, newPage adds no footer
    // to a page that is gone.
    pages_.clear();
    blocks_.clear();
    inGraphic_ = false;
    open_ = true;
    newPage();
}

void PrintDocument::endDoc()
{
    if (!open_)
        return;
    // An open graphic is closed while open_ is still true, so its block is kept.
    if (inGraphic_)
        endGraphic();
    finishPage();
    open_ = false;
}

void PrintDocument::newPage()
{
    // The page being left gets its footer before the new page is appended.
    if (!pages_.empty())
        finishPage();
    pages_.push_back(std::make_unique<RecordingSurface>());
    drawPage_ = static_cast<int>(pages_.size()) - 1;
    y_ = marginTop_;
    if (events_)
        events_->NewPage(*this, drawPage_ + 1);
    if (!headerText_.isEmpty()) {
        if (events_)
            events_->BeforeHeader(*this);
        textAt(QPointF(marginLeft_, marginHeader_), headerText_);
        if (events_)
            events_->AfterHeader(*this);
    }
    // The body starts at the top margin whatever the header and its callbacks did to y_.
    y_ = marginTop_;
}

void PrintDocument::finishPage()
{
    if (footerText_.isEmpty())
        return;
    const double savedY = y_;
    if (events_)
        events_->BeforeFooter(*this);
    // The footer's top sits one line of the current format above the footer margin; y_ is restored
    // so the footer does not move the body cursor.
    textAt(QPointF(marginLeft_, pageHeight() - marginFooter_ - textHeight()), footerText_);
    if (events_)
        events_->AfterFooter(*this);
    y_ = savedY;
}

void PrintDocument::startOverlay(int page)
{
    // A page outside 1..pageCount is ignored and drawing stays where it was.
    if (page >= 1 && page <= pageCount())
        drawPage_ = page - 1;
}

void PrintDocument::endOverlay()
{
    drawPage_ = pages_.empty() ? 0 : static_cast<int>(pages_.size()) - 1;
}

// ---------------------------------------------------------------------------
// Text

double PrintDocument::textWidth(const QString &text) const
{
    return RecordingSurface::measureWidth(format_.font(), text);
}

double PrintDocument::textHeight(const QString &) const
{
    // Line height depends only on the current font, not on the text.
    return RecordingSurface::lineHeight(format_.font());
}

void PrintDocument::textAt(QPointF topLeft, const QString &text)
{
    RecordingSurface &s = surface();
    s.setFont(format_.font());
    s.setTextColor(bwRGB(0, 0, 0));
    s.setCurrentPos(topLeft);
    s.drawText(text);
}

double PrintDocument::lineWidth(const QString &text, const QFont &font) const
{
    // Tabs advance to the next half-inch stop from the line's start.
    double x = 0;
    const QStringList parts = text.split(u'\t');
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            x = (std::floor(x / kTabStop) + 1) * kTabStop;
        x += RecordingSurface::measureWidth(font, parts[i]);
    }
    return x;
}

std::vector<PrintDocument::Line> PrintDocument::layout(const QString &text, const TextFormat &format) const
{
    const QFont font = format.font();
    // The first-line indent is taken off only for the paragraph's very first line, not each hard
    // line, and room never drops below 1 twip.
    const double full = pageWidth() - marginLeft_ - marginRight_ - format.indentLeft - format.indentRight;
    std::vector<Line> lines;
    const QStringList hard = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &hardLine : hard) {
        auto room = [&] { return std::max(full - ((lines.empty()) ? format.indentFirst : 0.0), 1.0); };
        auto push = [&](const QString &t) { lines.push_back(Line{t, lines.empty(), false}); };
        QString current;
        // Splitting on single spaces leaves empty words where spaces are doubled, which keeps the
        // extra spaces in the line.
        for (QString word : hardLine.split(u' ')) {
            const QString candidate = current.isEmpty() ? word : current + u' ' + word;
            if (lineWidth(candidate, font) <= room() || (current.isEmpty() && word.isEmpty())) {
                current = candidate;
                continue;
            }
            if (!current.isEmpty()) {
                push(current);
                current.clear();
            }
            // A word wider than a whole line is broken where it fills the line.
            while (lineWidth(word, font) > room() && word.size() > 1) {
                qsizetype n = word.size() - 1;
                // The piece shrinks until it fits but never below one character, so each pass
                // moves on even when one character is wider than the line.
                while (n > 1 && lineWidth(word.left(n), font) > room())
                    --n;
                push(word.left(n));
                word = word.mid(n);
            }
            current = word;
        }
        push(current);
        // The last line of each hard line is marked so justification leaves it ragged; empty text
        // still yields one empty line.
        lines.back().breakEnd = true;
    }
    return lines;
}

double PrintDocument::paragraphHeight(const QString &text) const
{
    const double lineH = RecordingSurface::lineHeight(format_.font());
    return format_.spaceBefore + lineH * static_cast<double>(layout(text, format_).size()) + format_.spaceAfter;
}

void PrintDocument::drawTabbed(const QString &text, double x, double y, double tabOrigin)
{
    const QFont font = format_.font();
    const QStringList parts = text.split(u'\t');
    double at = x;
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            at = tabOrigin + (std::floor((at - tabOrigin) / kTabStop) + 1) * kTabStop;
        if (!parts[i].isEmpty())
            textAt(QPointF(at, y), parts[i]);
        at += RecordingSurface::measureWidth(font, parts[i]);
    }
}

void PrintDocument::drawLine(const Line &line, double y)
{
    const QFont font = format_.font();
    const double left = marginLeft_ + format_.indentLeft + (line.first ? format_.indentFirst : 0.0);
    const double room = pageWidth() - marginRight_ - format_.indentRight - left;
    const double width = lineWidth(line.text, font);
    switch (format_.align) {
    case Align::Center:
        drawTabbed(line.text, left + (room - width) / 2, y, left);
        return;
    case Align::Right:
        drawTabbed(line.text, left + room - width, y, left);
        return;
    case Align::Justify:
        // Only wrapped lines without tabs are justified, word by word with the spare room shared
        // out: room 7200 and four words 6000 wide give three gaps of 400, and runs of spaces count
        // as one gap.
        if (!line.breakEnd && !line.text.contains(u'\t')) {
            const QStringList words = line.text.split(u' ', Qt::SkipEmptyParts);
            if (words.size() > 1) {
                double used = 0;
                for (const QString &w : words)
                    used += RecordingSurface::measureWidth(font, w);
                const double gap = (room - used) / static_cast<double>(words.size() - 1);
                double x = left;
                for (const QString &w : words) {
                    textAt(QPointF(x, y), w);
                    x += RecordingSurface::measureWidth(font, w) + gap;
                }
                return;
            }
        }
        // Single-word, last and tabbed lines are drawn left-aligned.
        [[fallthrough]];
    case Align::Left:
        drawTabbed(line.text, left, y, left);
        return;
    }
}

void PrintDocument::addParagraph(const QString &text)
{
    if (!open_)
        return;
    // The block records the page the paragraph starts on and holds the whole text even if it spans
    // pages.
    blocks_.push_back(Block{false, text, format_, drawPage_ + 1, 0, 0, {}});
    const double lineH = RecordingSurface::lineHeight(format_.font());
    y_ += format_.spaceBefore;
    for (const Line &line : layout(text, format_)) {
        // A line that would cross the bottom margin moves to a new page unless the cursor is still
        // at the top, which stops a line taller than the page from breaking forever.
        if (y_ + lineH > pageHeight() - marginBottom_ && y_ > marginTop_)
            newPage();
        drawLine(line, y_);
        y_ += lineH;
    }
    y_ += format_.spaceAfter;
}

// ---------------------------------------------------------------------------
// Pictures and graphics

void PrintDocument::drawPicture(const QImage &image, QPointF topLeft, double percentWidth, double percentHeight)
{
    if (image.isNull())
        return;
    // Pixels become inches through the dots per meter (0.0254 m to the inch), then twips, then the
    // percentages; an image with no density uses the fallback.
    const double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 3780;
    const double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 3780;
    const double w = image.width() / dpmX / 0.0254 * kTwipsPerInch * percentWidth / 100.0;
    const double h = image.height() / dpmY / 0.0254 * kTwipsPerInch * percentHeight / 100.0;
    surface().drawImage(QRectF(topLeft, QSizeF(w, h)), image);
}

GraphSurface &PrintDocument::beginGraphic(const QRectF &area)
{
    RecordingSurface &s = surface();
    if (inGraphic_)
        endGraphic();
    inGraphic_ = true;
    // begin is the number of commands already recorded on the page, so the graphic's own commands
    // start at that index.
    graphic_ = Block{true, {}, {}, drawPage_ + 1, s.size(), 0, area};
    // The graphic starts from a known pen, fill and font, whatever was drawn before.
    s.setPen(bwRGB(0, 0, 0), 0, 0);
    s.setFill(bwRGB(255, 255, 255), 1);
    s.setTextColor(bwRGB(0, 0, 0));
    s.setFont(format_.font());
    return s;
}

void PrintDocument::endGraphic()
{
    if (!inGraphic_)
        return;
    inGraphic_ = false;
    // end comes from the page the graphic began on; a graphic ended while no document is open is
    // not kept as a block.
    graphic_.end = pages_[static_cast<std::size_t>(graphic_.page - 1)]->size();
    if (open_)
        blocks_.push_back(graphic_);
}

void PrintDocument::raiseError(const QString &text)
{
    if (events_)
        events_->Error(*this, text);
}

// ---------------------------------------------------------------------------
// Drawing the finished pages

void PrintDocument::drawPage(int page, QPainter &painter) const
{
    if (page < 1 || page > pageCount() || !painter.device())
        return;
    // The scale comes from the painter's device, so one recording fits a printer, a PDF or an
    // image.
    PainterSurface target(painter, GraphSurface::PrinterDocument, PainterSurface::twipsPerPixel(*painter.device()));
    pages_[static_cast<std::size_t>(page - 1)]->replay(target);
}

bool PrintDocument::drawAll(QPagedPaintDevice &device, QString &error) const
{
    QPainter painter;
    if (!painter.begin(&device)) {
        error = QStringLiteral("The output device could not be started.");
        return false;
    }
    for (int page = 1; page <= pageCount(); ++page) {
        // Every page after the first needs a new device page; on failure the painter is ended
        // before returning.
        if (page > 1 && !device.newPage()) {
            error = QStringLiteral("A new page could not be started.");
            painter.end();
            return false;
        }
        drawPage(page, painter);
    }
    return painter.end();
}

QImage PrintDocument::pageImage(int page, double dpi) const
{
    const double scale = dpi / kTwipsPerInch;
    // At 150 dpi the scale is 150/1440, so a 12240-twip-wide page becomes 1275 pixels; ceil keeps
    // the page's far edge inside the image.
    QImage image(static_cast<int>(std::ceil(pageWidth() * scale)), static_cast<int>(std::ceil(pageHeight() * scale)),
                 QImage::Format_RGB32);
    const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawPage(page, painter);
    return image;
}

QImage PrintDocument::graphicImage(const Block &block, double dpi) const
{
    const double scale = dpi / kTwipsPerInch;
    // The image covers only the graphic's area and is at least 1 pixel each way; translating by
    // the area's top-left in pixels puts that corner at the origin, and only commands begin to end
    // are replayed.
    QImage image(std::max(1, static_cast<int>(std::lround(block.area.width() * scale))),
                 std::max(1, static_cast<int>(std::lround(block.area.height() * scale))), QImage::Format_RGB32);
    const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(-block.area.left() * scale, -block.area.top() * scale);
    PainterSurface target(painter, GraphSurface::PrinterDocument, kTwipsPerInch / dpi);
    pages_[static_cast<std::size_t>(block.page - 1)]->replay(target, block.begin, block.end);
    return image;
}

} // namespace bw::printdoc
