// bw-icon-png: renders an SVG icon as a square PNG of the given size.
//
//   bw-icon-png ICON.svg SIZE OUTPUT.png
//
// The desktop's icon theme wants bitmaps at fixed sizes beside the scalable
// icon; they are drawn from the same SVG at build time, so the two never differ.

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool sizeOk = false;
    const int size = args.value(2).toInt(&sizeOk);
    if (args.size() != 4 || !sizeOk || size < 8 || size > 1024) {
        std::fputs("usage: bw-icon-png ICON.svg SIZE OUTPUT.png\n", stderr);
        return 2;
    }
    QSvgRenderer svg(args.at(1));
    if (!svg.isValid()) {
        std::fprintf(stderr, "bw-icon-png: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    const QString partial = args.at(3) + QStringLiteral(".part");
    if (!image.save(partial, "PNG")) {
        std::fprintf(stderr, "bw-icon-png: cannot write %s\n", qPrintable(args.at(3)));
        return 1;
    }
    QFile::remove(args.at(3));
    return QFile::rename(partial, args.at(3)) ? 0 : 1;
}
