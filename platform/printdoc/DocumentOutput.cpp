// The file outputs of a print document: PDF with every page drawn as vectors,
// and HTML and RTF with the paragraphs as text and each graphic as a PNG picture.

#include "PrintDocument.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

#include <cmath>

namespace bw::printdoc {

namespace {

// Resolution of the pictures embedded in HTML and RTF.
constexpr double kPictureDpi = 150;

// QSaveFile writes to a temporary file and replaces the file at path only on commit, so a failed
// or short write leaves any earlier file untouched; the error text is read before cancelWriting so
// it still names the cause.
bool saveWhole(const QString &path, const QByteArray &bytes, QString &error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("The file ") + path + QStringLiteral(" could not be written: ") + file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

QByteArray pngBytes(const QImage &image)
{
    // The PNG is encoded into memory, ready to be embedded as base64 in HTML or as hex in RTF.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString htmlEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Escapes the characters that could end text or an attribute value, and drops carriage
        // returns so a CRLF pair leaves only the newline that pre-wrap shows as a break.
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\'': out += QStringLiteral("&#39;"); break;
        case '\r': break;
        default: out += c; break;
        }
    }
    return out;
}

QString cssLength(double twips)
{
    // Twips become CSS points with one decimal; a twip is a twentieth of a point, so 360 twips
    // gives 18.0pt.
    return QString::number(twips / kTwipsPerPoint, 'f', 1) + QStringLiteral("pt");
}

QString htmlStyle(const TextFormat &f)
{
    // Indexed by the Align value, so the enum's order must be left, center, right, justify, the
    // same order rtfParagraphFormat relies on.
    static const char *const aligns[] = {"left", "center", "right", "justify"};
    // CSS margins run top, right, bottom, left, hence spaceBefore, indentRight, spaceAfter,
    // indentLeft; pre-wrap keeps runs of spaces and the newlines inside a paragraph.
    return QStringLiteral("font-family:'%1';font-size:%2pt;font-weight:%3;font-style:%4;text-align:%5;"
                          "margin:%6 %7 %8 %9;text-indent:%10;white-space:pre-wrap")
        .arg(htmlEscaped(f.fontName))
        .arg(f.fontSize)
        .arg(f.bold ? QStringLiteral("bold") : QStringLiteral("normal"))
        .arg(f.italic ? QStringLiteral("italic") : QStringLiteral("normal"))
        .arg(QString::fromLatin1(aligns[static_cast<int>(f.align)]))
        .arg(cssLength(f.spaceBefore), cssLength(f.indentRight), cssLength(f.spaceAfter), cssLength(f.indentLeft),
             cssLength(f.indentFirst));
}

// RTF text: the three control characters escaped, tabs and line breaks as
// control words, everything beyond ASCII as a Unicode escape.
QString rtfEscaped(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '{': out += QStringLiteral("\\{"); break;
        case '}': out += QStringLiteral("\\}"); break;
        case '\t': out += QStringLiteral("\\tab "); break;
        case '\r':
            // A CRLF pair becomes a single line break because the LF after a CR is skipped.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += QStringLiteral("\\line ");
            break;
        case '\n': out += QStringLiteral("\\line "); break;
        default:
            // Other control characters have no RTF form here and are dropped.
            if (c.unicode() < 0x20)
                break;
            if (c.unicode() < 0x80)
                out += c;
            else
                out += QStringLiteral("\\u%1?").arg(static_cast<qint16>(c.unicode()));
            break;
        }
    }
    return out;
}

QString rtfParagraphFormat(const TextFormat &f)
{
    static const char *const aligns[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
    // A font whose name contains Courier maps to font 1 of the table rtf() writes, and every other
    // font maps to font 0.
    const bool mono = f.fontName.contains(QStringLiteral("Courier"), Qt::CaseInsensitive);
    // Indents and spacings are already twips, RTF's unit, so they are only rounded; \fs counts
    // half-points, so 10.5 pt becomes 21.
    return QStringLiteral("\\pard%1\\li%2\\fi%3\\ri%4\\sb%5\\sa%6\\f%7\\fs%8%9%10 ")
        .arg(QString::fromLatin1(aligns[static_cast<int>(f.align)]))
        .arg(std::lround(f.indentLeft))
        .arg(std::lround(f.indentFirst))
        .arg(std::lround(f.indentRight))
        .arg(std::lround(f.spaceBefore))
        .arg(std::lround(f.spaceAfter))
        .arg(mono ? 1 : 0)
        .arg(std::lround(f.fontSize * 2))
        .arg(f.bold ? QStringLiteral("\\b") : QStringLiteral("\\b0"))
        .arg(f.italic ? QStringLiteral("\\i") : QStringLiteral("\\i0"));
}

} // namespace

bool PrintDocument::writePdf(const QString &path, const QString &title, QString &error) const
{
    // The PDF is drawn straight into the QSaveFile, so the file at path is replaced only once
    // every page was drawn and the commit succeeded.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("The file ") + path + QStringLiteral(" could not be written: ") + file.errorString();
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Benchware"));
        // At 1200 dots per inch a device pixel is 1.2 twips.
        writer.setResolution(1200);
        // The size goes in as points from the document's twips; ExactMatch keeps Qt from snapping
        // it to a nearby standard size, and there are no margins because the document places
        // everything itself.
        writer.setPageLayout(QPageLayout(
            QPageSize(QSizeF(pageWidth() / kTwipsPerPoint, pageHeight() / kTwipsPerPoint), QPageSize::Point,
                      QString(), QPageSize::ExactMatch),
            QPageLayout::Portrait, QMarginsF()));
        // A drawing failure cancels the save, so no partial PDF is left; drawAll has already set
        // error.
        if (!drawAll(writer, error)) {
            file.cancelWriting();
            return false;
        }
    }
    if (!file.commit()) {
        error = QStringLiteral("The file ") + path + QStringLiteral(" could not be written: ") + file.errorString();
        return false;
    }
    return true;
}

QByteArray PrintDocument::html(const QString &title) const
{
    QString out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>")
                  + htmlEscaped(title) + QStringLiteral("</title>\n</head>\n<body>\n");
    // Header and footer appear once, at the start and end, unlike the PDF, where newPage draws the
    // header on every page.
    if (!headerText_.isEmpty())
        out += QStringLiteral("<p class=\"header\">") + htmlEscaped(headerText_) + QStringLiteral("</p>\n");
    for (const Block &b : blocks_) {
        if (b.isGraphic) {
            // Each graphic is replayed on its own at kPictureDpi and embedded as a data URL, so
            // the HTML needs no side files.
            const QImage image = graphicImage(b, kPictureDpi);
            // Sizes are CSS pixels: 1440 twips per inch over 96 pixels per inch is 15 twips each,
            // so a 4320-twip-wide graphic shows 288 pixels wide.
            out += QStringLiteral("<p><img src=\"data:image/png;base64,")
                   + QString::fromLatin1(pngBytes(image).toBase64())
                   + QStringLiteral("\" width=\"%1\" height=\"%2\" alt=\"Trace\"></p>\n")
                         .arg(std::lround(b.area.width() / 15.0))
                         .arg(std::lround(b.area.height() / 15.0));
        } else {
            out += QStringLiteral("<p style=\"") + htmlStyle(b.format) + QStringLiteral("\">");
            // An empty paragraph gets a non-breaking space so it still takes a line's height.
            out += b.text.isEmpty() ? QStringLiteral("&nbsp;") : htmlEscaped(b.text);
            out += QStringLiteral("</p>\n");
        }
    }
    if (!footerText_.isEmpty())
        out += QStringLiteral("<p class=\"footer\">") + htmlEscaped(footerText_) + QStringLiteral("</p>\n");
    out += QStringLiteral("</body>\n</html>\n");
    return out.toUtf8();
}

bool PrintDocument::writeHtml(const QString &path, const QString &title, QString &error) const
{
    return saveWhole(path, html(title), error);
}

QByteArray PrintDocument::rtf() const
{
    // The font table defines the two font numbers that rtfParagraphFormat chooses between.
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
                                 "{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}\n");
    // pageWidth and pageHeight are already swapped for landscape, and \landscape marks the
    // orientation as well.
    out += QStringLiteral("\\paperw%1\\paperh%2\\margl%3\\margr%4\\margt%5\\margb%6%7\n")
               .arg(std::lround(pageWidth()))
               .arg(std::lround(pageHeight()))
               .arg(std::lround(marginLeft_))
               .arg(std::lround(marginRight_))
               .arg(std::lround(marginTop_))
               .arg(std::lround(marginBottom_))
               .arg(portrait_ ? QString() : QStringLiteral("\\landscape"));
    // Header and footer are RTF destinations, so readers repeat them on each page; they use font 0
    // at 10 pt.
    if (!headerText_.isEmpty())
        out += QStringLiteral("{\\header\\pard\\ql\\f0\\fs20 ") + rtfEscaped(headerText_) + QStringLiteral("\\par}\n");
    if (!footerText_.isEmpty())
        out += QStringLiteral("{\\footer\\pard\\ql\\f0\\fs20 ") + rtfEscaped(footerText_) + QStringLiteral("\\par}\n");
    for (const Block &b : blocks_) {
        if (b.isGraphic) {
            const QImage image = graphicImage(b, kPictureDpi);
            // \picw and \pich give the picture in pixels, while \picwgoal and \pichgoal give its
            // shown size in twips, so the 150-dpi picture fills exactly the graphic's area.
            out += QStringLiteral("\\pard\\ql{\\pict\\pngblip\\picw%1\\pich%2\\picwgoal%3\\pichgoal%4\n")
                       .arg(image.width())
                       .arg(image.height())
                       .arg(std::lround(b.area.width()))
                       .arg(std::lround(b.area.height()));
            const QByteArray hex = pngBytes(image).toHex();
            // The PNG is written as hex, 64 bytes to each 128-character line.
            for (qsizetype i = 0; i < hex.size(); i += 128)
                out += QString::fromLatin1(hex.mid(i, 128)) + u'\n';
            out += QStringLiteral("}\\par\n");
        } else {
            out += rtfParagraphFormat(b.format) + rtfEscaped(b.text) + QStringLiteral("\\par\n");
        }
    }
    out += QStringLiteral("}\n");
    // By now every character is ASCII, since rtfEscaped escaped the rest, so Latin-1 conversion
    // loses nothing.
    return out.toLatin1();
}

bool PrintDocument::writeRtf(const QString &path, QString &error) const
{
    return saveWhole(path, rtf(), error);
}

} // namespace bw::printdoc
