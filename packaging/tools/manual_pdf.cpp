// bw-manual-pdf: the user's manual as a PDF, from its Markdown source.
//
//   bw-manual-pdf MANUAL.md OUTPUT.pdf [--version TEXT]
//
// The first level-1 heading of the source is the manual's title: it goes on a
// title page with the maker's logo and the version. A contents page with page
// numbers follows, then every further level-1 heading starts a chapter on a new
// page. Pictures are read relative to the source file and scaled to the text
// width (never up); a picture that cannot be read stops the tool, so the build
// never ships a manual with holes in it. Runs on any Qt platform (offscreen in
// the build).

#include "Artwork.h"

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextTable>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kResolution = 600;              // dots per inch of the layout
constexpr qreal kMarginMm = 20.0;             // page margins left, right and top
constexpr qreal kFooterMm = 12.0;             // room for the footer line below the text
constexpr qreal kMaxPictureHeight = 0.55;     // of the text height, so a caption fits beside it
const QString kFont = QStringLiteral("Liberation Sans");

struct Failure {
    QString text;
};

struct Page {
    QRectF body;       // text area in device pixels
    QRectF footer;     // footer line in device pixels
};

qreal mmToDevice(qreal mm)
{
    return mm / 25.4 * kResolution;
}

// The layout works in device pixels. Most lengths in formats (picture sizes,
// vertical margins, tab positions, table borders and padding) are 96-dpi pixels
// that the layout scales by this factor; left margins are taken in device pixels.
qreal deviceScale()
{
    return kResolution / 96.0;
}

Page pageGeometry(const QPdfWriter& writer)
{
    const qreal width = writer.width();
    const qreal height = writer.height();
    const qreal margin = mmToDevice(kMarginMm);
    Page page;
    page.body = QRectF(margin, margin, width - 2 * margin, height - 2 * margin - mmToDevice(kFooterMm));
    page.footer = QRectF(margin, height - margin - mmToDevice(kFooterMm) / 2, width - 2 * margin,
                         mmToDevice(kFooterMm) / 2);
    return page;
}

// Takes the first level-1 heading ("# Title") out of the source and returns its text.
QString takeTitle(QString& markdown)
{
    static const QRegularExpression heading(QStringLiteral("^# +(.+?)\\s*$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = heading.match(markdown);
    if (!match.hasMatch())
        throw Failure{QStringLiteral("the manual has no level-1 heading for its title")};
    markdown.remove(match.capturedStart(), match.capturedLength());
    return match.captured(1);
}

// Chapters start on a new page (the first one begins the document anyway);
// quotations (the program's own longer texts) stand indented in italics.
void formatBlocks(QTextDocument& doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().intProperty(QTextFormat::BlockQuoteLevel) > 0) {
            QTextBlockFormat format = block.blockFormat();
            format.setLeftMargin(24 * deviceScale());
            QTextCursor cursor(block);
            cursor.setBlockFormat(format);
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            QTextCharFormat italic;
            italic.setFontItalic(true);
            cursor.mergeCharFormat(italic);
            continue;
        }
        const int level = block.blockFormat().headingLevel();
        if (level == 0)
            continue;
        QTextBlockFormat format = block.blockFormat();
        if (level == 1 && block.position() > 0)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        format.setTopMargin(level == 1 ? 0 : 16 - 2 * level);
        format.setBottomMargin(6);
        QTextCursor(block).setBlockFormat(format);
    }
}

// Loads every picture, hands it to the document and fits it into the text area.
void loadPictures(QTextDocument& doc, const QDir& sourceFolder, QSizeF textArea96)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QString file = sourceFolder.filePath(format.name());
            const QImage picture(file);
            if (picture.isNull())
                throw Failure{QStringLiteral("cannot read the picture ") + file};
            doc.addResource(QTextDocument::ImageResource, QUrl(format.name()), picture);
            const qreal scale = std::min({1.0, textArea96.width() / picture.width(),
                                          textArea96.height() * kMaxPictureHeight / picture.height()});
            format.setWidth(std::floor(picture.width() * scale));
            format.setHeight(std::floor(picture.height() * scale));
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
}

// Tables get thin grey rules, room in their cells and a shaded heading row.
void formatTables(QTextFrame* frame)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            QTextTableFormat format = table->format();
            format.setBorder(0.75);
            format.setBorderBrush(QColor(150, 150, 150));
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderCollapse(true);
            format.setCellSpacing(0);
            format.setCellPadding(3);
            format.setTopMargin(4);
            format.setBottomMargin(8);
            table->setFormat(format);
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(0, column);
                QTextCharFormat shade = cell.format();
                shade.setBackground(QColor(228, 232, 238));
                cell.setFormat(shade);
            }
        }
        formatTables(child);
    }
}

// The chapters (level 1) and their sections (level 2).
std::vector<QTextBlock> contentsHeadings(const QTextDocument& doc)
{
    std::vector<QTextBlock> headings;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level == 1 || level == 2)
            headings.push_back(block);
    }
    if (headings.empty())
        throw Failure{QStringLiteral("the manual has no chapters")};
    return headings;
}

// The contents: one line per heading with its page number (or "999" until the
// page numbers are known, which takes the same room).
void writeContents(QTextDocument& contents, const std::vector<QTextBlock>& headings, const std::vector<int>& pages,
                   qreal textWidth96)
{
    contents.clear();
    QTextCursor cursor(&contents);
    QTextBlockFormat titleFormat;
    titleFormat.setHeadingLevel(1);
    titleFormat.setBottomMargin(12);
    QTextCharFormat titleChars;
    titleChars.setFontWeight(QFont::Bold);
    titleChars.setFontPointSize(contents.defaultFont().pointSizeF() * 2);
    cursor.setBlockFormat(titleFormat);
    cursor.setCharFormat(titleChars);
    cursor.insertText(QStringLiteral("Contents"));
    for (std::size_t i = 0; i < headings.size(); ++i) {
        const bool chapter = headings[i].blockFormat().headingLevel() == 1;
        QTextBlockFormat format;
        format.setTabPositions({QTextOption::Tab(textWidth96 - (chapter ? 0 : 18), QTextOption::RightTab)});
        format.setLeftMargin((chapter ? 0 : 18) * deviceScale());
        format.setTopMargin(chapter ? 8 : 1);
        QTextCharFormat chars;
        chars.setFontWeight(chapter ? QFont::Bold : QFont::Normal);
        cursor.insertBlock(format, chars);
        cursor.insertText(headings[i].text() + u'\t' + (pages.empty() ? QStringLiteral("999") : QString::number(pages[i])));
    }
}

int pageOf(const QTextDocument& doc, const QTextBlock& block)
{
    const qreal top = doc.documentLayout()->blockBoundingRect(block).top();
    return int(top / doc.pageSize().height());
}

void drawTitlePage(QPainter& painter, const Page& page, const QString& title, const QString& version)
{
    const QRectF body = page.body;
    const QSizeF logo = bw::art::logoSize();
    const qreal logoWidth = body.width() * 0.45;
    const QRectF logoArea(body.center().x() - logoWidth / 2, body.top() + body.height() * 0.18, logoWidth,
                          logoWidth * logo.height() / logo.width());
    bw::art::paintLogo(painter, logoArea);

    QFont titleFont(kFont);
    titleFont.setPointSizeF(26);
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    const QRectF titleArea(body.left(), logoArea.bottom() + mmToDevice(25), body.width(), mmToDevice(40));
    painter.drawText(titleArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, title);

    QFont lineFont(kFont);
    lineFont.setPointSizeF(12);
    painter.setFont(lineFont);
    const QString lines = QStringLiteral("Software version %1\n%2").arg(version, QDate::currentDate().toString(QStringLiteral("MMMM yyyy")));
    painter.drawText(QRectF(body.left(), titleArea.bottom() + mmToDevice(10), body.width(), mmToDevice(20)),
                     Qt::AlignHCenter | Qt::AlignTop, lines);
}

void drawFooter(QPainter& painter, const Page& page, const QString& title, int number)
{
    QFont font(kFont);
    font.setPointSizeF(8);
    painter.setFont(font);
    painter.setPen(QColor(90, 90, 90));
    painter.drawLine(page.footer.topLeft(), page.footer.topRight());
    const QRectF text = page.footer.adjusted(0, mmToDevice(1), 0, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop, title);
    painter.drawText(text, Qt::AlignRight | Qt::AlignTop, QStringLiteral("Page %1").arg(number));
}

// Draws pages of `doc` one after the other, numbering them from `firstNumber`.
void drawPages(QPdfWriter& writer, QPainter& painter, const Page& page, QTextDocument& doc,
               const QString& title, int firstNumber)
{
    const qreal height = page.body.height();
    for (int i = 0; i < doc.pageCount(); ++i) {
        writer.newPage();
        painter.save();
        painter.translate(page.body.left(), page.body.top() - i * height);
        doc.drawContents(&painter, QRectF(0, i * height, page.body.width(), height));
        painter.restore();
        drawFooter(painter, page, title, firstNumber + i);
    }
}

void prepareDocument(QTextDocument& doc, QPdfWriter& writer, const Page& page)
{
    QFont base(kFont);
    base.setPointSizeF(10);
    doc.setDefaultFont(base);
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setPageSize(page.body.size());
}

void writeManual(const QString& sourcePath, const QString& outputPath, const QString& version)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        throw Failure{QStringLiteral("cannot read ") + sourcePath};
    QString markdown = QString::fromUtf8(source.readAll());
    const QString title = takeTitle(markdown);

    const QString partial = outputPath + QStringLiteral(".part");
    QPdfWriter writer(partial);
    writer.setResolution(kResolution);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QStringLiteral("Benchware manual writer"));
    writer.setTitle(title);
    const Page page = pageGeometry(writer);
    const QSizeF textArea96 = page.body.size() / deviceScale() - QSizeF(12, 12);

    QTextDocument chapters;
    prepareDocument(chapters, writer, page);
    chapters.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    formatBlocks(chapters);
    formatTables(chapters.rootFrame());
    loadPictures(chapters, QFileInfo(sourcePath).absoluteDir(), textArea96);
    const std::vector<QTextBlock> headings = contentsHeadings(chapters);

    // Page 1 is the title page, the contents follow, then the chapters.
    QTextDocument contents;
    prepareDocument(contents, writer, page);
    writeContents(contents, headings, {}, textArea96.width());
    const int firstChapterPage = 2 + contents.pageCount();
    std::vector<int> pages;
    for (const QTextBlock& heading : headings)
        pages.push_back(firstChapterPage + pageOf(chapters, heading));
    writeContents(contents, headings, pages, textArea96.width());

    QPainter painter;
    if (!painter.begin(&writer))
        throw Failure{QStringLiteral("cannot write ") + partial};
    // Screenshots keep their sharp text: no JPEG for the pictures.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    drawTitlePage(painter, page, title, version);
    drawPages(writer, painter, page, contents, title, 2);
    drawPages(writer, painter, page, chapters, title, firstChapterPage);
    if (!painter.end())
        throw Failure{QStringLiteral("cannot write ") + partial};
    QFile::remove(outputPath);
    if (!QFile::rename(partial, outputPath))
        throw Failure{QStringLiteral("cannot write ") + outputPath};
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QString version;
    const qsizetype v = args.indexOf(QStringLiteral("--version"));
    if (v >= 0 && v + 1 < args.size()) {
        version = args.at(v + 1);
        args.remove(v, 2);
    }
    if (args.size() != 2) {
        std::fputs("usage: bw-manual-pdf MANUAL.md OUTPUT.pdf [--version TEXT]\n", stderr);
        return 2;
    }
    try {
        writeManual(args.at(0), args.at(1), version);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "bw-manual-pdf: %s\n", qPrintable(failure.text));
        QFile::remove(args.at(1) + QStringLiteral(".part"));
        return 1;
    }
    return 0;
}
