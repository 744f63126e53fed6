/*
 * Saves the trace as an image file. The dialog's path gets an extension if it has none, its folder
 * is remembered, and the user confirms before an existing file is replaced. The trace is then
 * painted afresh into an SVG generator or a black RGB32 raster of the size the settings choose.
 * Output goes through QSaveFile, so the target changes only when the whole image is committed.
 * Failures come back as a number and a text, and the on-screen trace is repainted after every save
 * attempt, even a declined one.
 */
#include "ImageExport.h"

#include "PainterSurface.h"
#include "UiService.h"
#include "cls_GeneralSettings.h"
#include "lShell.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace {

// The "(*.ext)" part of each filter is read back by lPrinting_SaveImage to supply a missing
// extension, so each entry must keep that form.
const QString kFilters = QStringLiteral("Bitmap Image (*.bmp);;PNG Image (*.png);;SVG Image (*.svg)");

// The source rectangle is the pixel size times the device's units per pixel, so the trace fills
// the whole device; at a factor of 15, a 640 x 480 image asks for a 9600 x 7200 rectangle.
void paintInto(bw::TraceSource& source, QPainter& painter, QSize size)
{
    const double upp = PainterSurface::twipsPerPixel(*painter.device());
    PainterSurface surface(painter, GraphSurface::Picture, upp);
    source.PaintSignal(surface, QRectF(0, 0, size.width() * upp, size.height() * upp), true);
}

} // namespace

QSize lPrinting_ImageSize(const cls_GeneralSettings& settings, const bw::TraceSource& source)
{
    switch (settings.BMPExportMode()) {
    case 0: return {640, 480};
    case 1: return {800, 600};
    case 2: return {settings.BMPCustomWidth(), settings.BMPCustomHeight()};
    default: return source.TraceAreaPixels();
    }
}

bool lPrinting_WriteTraceImage(bw::TraceSource& source, QSize size, const QString& path, int& errorNumber,
                               QString& errorText)
{
    errorNumber = 0;
    errorText.clear();
    // An empty or negative size, possible with a custom size of 0, is refused before the file is
    // opened, so an existing file stays untouched.
    if (size.width() <= 0 || size.height() <= 0) {
        errorNumber = QFileDevice::WriteError;
        errorText = QStringLiteral("The image size %1 x %2 is empty").arg(size.width()).arg(size.height());
        return false;
    }
    // The suffix is lower-cased, so "trace.SVG" also takes the SVG branch.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // QSaveFile writes to a temporary file and replaces the target only on commit; cancelWriting
    // discards it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        errorNumber = file.error();
        errorText = file.errorString();
        return false;
    }
    bool written = false;
    if (suffix == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        // Size and view box both equal the pixel size, so one SVG unit matches one raster pixel
        // and paintInto draws the same layout in both branches.
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setResolution(96);
        svg.setTitle(QFileInfo(path).completeBaseName());
        QPainter painter;
        // If begin fails, written stays false with no error text, so the file's own error is
        // reported further down.
        written = painter.begin(&svg);
        if (written) {
            paintInto(source, painter, size);
            written = painter.end();
        }
    } else {
        // QImage is null when its memory cannot be allocated, as for an oversized custom size.
        QImage image(size, QImage::Format_RGB32);
        if (image.isNull()) {
            errorNumber = QFileDevice::ResourceError;
            errorText = QStringLiteral("Not enough memory for an image of %1 x %2 pixels")
                            .arg(size.width())
                            .arg(size.height());
            file.cancelWriting();
            return false;
        }
        // A fresh QImage holds uninitialised memory; filling it first gives unpainted areas a
        // defined black.
        image.fill(Qt::black);
        {
            // The scope ends the painter before the image is written, so every stroke is flushed
            // into it.
            QPainter painter(&image);
            paintInto(source, painter, size);
        }
        // The format follows the suffix when Qt has a writer for it; "trace.xyz" gets BMP bytes
        // under its own name.
        const QByteArray format = QImageWriter::supportedImageFormats().contains(suffix.toLatin1())
                                      ? suffix.toLatin1()
                                      : QByteArray("bmp");
        QImageWriter writer(&file, format);
        written = writer.write(image);
        if (!written) {
            // Adding 100 keeps image-writer codes apart from the QFileDevice codes used elsewhere.
            errorNumber = writer.error() + 100;
            errorText = writer.errorString();
        }
    }
    // A failed commit also falls through to the error path, which picks up the file's error.
    if (written && file.commit())
        return true;
    // An earlier writer message is kept rather than being overwritten by the file's.
    if (errorText.isEmpty()) {
        errorNumber = file.error();
        errorText = file.errorString();
    }
    file.cancelWriting();
    return false;
}

bool lPrinting_SaveTraceImage(bw::TraceSource& source, cls_GeneralSettings& settings, QString path)
{
    // A bare name such as "scan" becomes "scan.bmp" before the overwrite check, so the check tests
    // the file that will really be written.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".bmp");
    settings.SetLastSavePath(QFileInfo(path).absolutePath());

    bool written = false;
    // Short-circuit evaluation means the question is asked only when the file already exists.
    const bool overwrite = !QFileInfo::exists(path)
                           || bw::ui::message(path + QStringLiteral(" already exists! Overwrite?"),
                                              bw::ui::Buttons::YesNo, QStringLiteral("Confirm File Overwrite"),
                                              bw::ui::Icon::Question)
                                  == bw::ui::Answer::Yes;
    if (overwrite) {
        int number = 0;
        QString text;
        written = lPrinting_WriteTraceImage(source, lPrinting_ImageSize(settings, source), path, number, text);
        if (!written)
            bw::ui::message(QStringLiteral("Error [%1] ").arg(number) + text, bw::ui::Buttons::Ok,
                            QStringLiteral("Error Saving File"), bw::ui::Icon::Exclamation);
        else if (settings.AutoPreviewImage())
            lFile_ShellOpen(path);
    }
    source.RepaintTrace();
    return written;
}

void lPrinting_SaveImage(bw::TraceSource& source, cls_GeneralSettings& settings, QWidget* parent)
{
    QString filter;
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Save an Image File"), settings.LastSavePath(),
                                                kFilters, &filter, QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return;
    // The dialog can return a name without an extension. For "PNG Image (*.png)" the text from
    // after "*" up to ")" gives ".png", and ".bmp" is used when no "*." is found.
    if (QFileInfo(path).suffix().isEmpty()) {
        // The extension of the chosen filter, "(*.png)" giving ".png".
        const qsizetype star = filter.indexOf(QStringLiteral("*."));
        path += star >= 0 ? filter.mid(star + 1, filter.indexOf(u')', star) - star - 1) : QStringLiteral(".bmp");
    }
    lPrinting_SaveTraceImage(source, settings, path);
}
