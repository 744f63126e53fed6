// The HTML and RTF output of trace documents with arbitrary texts (notes,
// header and footer are the user's): no text may add markup of its own. The
// HTML of a document has exactly the tags and entities' "<", ">" of the same
// document with plain texts; the RTF is 7-bit text whose groups stay balanced.
//
// Input: UTF-8; its first line is the header, its last line the footer, the
// whole text the title and one paragraph.

#include "PrintDocument.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz_document: %s\n", what);
    std::abort();
}

// Paragraph layout measures text: a GUI application without a screen, kept to
// the end (taking it down among the exit handlers would outlive Qt's own).
void ensureApplication()
{
    static QGuiApplication* app = nullptr;
    if (app)
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_document";
    static char* argv[] = {name, nullptr};
    app = new QGuiApplication(argc, argv);
}

struct Output {
    QByteArray html, rtf;
};

Output render(const QString& header, const QString& footer, const QString& body)
{
    bw::printdoc::PrintDocument doc;
    doc.setHeaderText(header);
    doc.setFooterText(footer);
    doc.startDoc();
    doc.addParagraph(body);
    doc.endDoc();
    return {doc.html(body), doc.rtf()};
}

// Plain text of the same shape: empty stays empty, anything else is "x".
QString plain(const QString& text)
{
    return text.isEmpty() ? QString() : QStringLiteral("x");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0; // layout costs time; longer texts add nothing here
    ensureApplication();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString header = text.section(u'\n', 0, 0);
    const QString footer = text.section(u'\n', -1, -1);
    const Output out = render(header, footer, text);
    const Output ref = render(plain(header), plain(footer), plain(text));

    check(out.html.count('<') == ref.html.count('<') && out.html.count('>') == ref.html.count('>'),
          "a text added HTML markup");
    int depth = 0;
    for (qsizetype i = 0; i < out.rtf.size(); ++i) {
        const char c = out.rtf[i];
        check(static_cast<unsigned char>(c) < 0x80 && (c >= 0x20 || c == '\n'), "RTF holds a byte beyond 7-bit text");
        if (c == '\\') {
            ++i; // an escaped character or the first letter of a control word
            continue;
        }
        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        check(depth >= 0, "a text closed an RTF group it did not open");
    }
    check(depth == 0, "a text left an RTF group open");
    return 0;
}
