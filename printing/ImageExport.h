#pragma once
// The Save button of an instrument window: the trace painted afresh, in the
// display colours and with its overlays, into an image of the size the general
// settings choose, saved as BMP, PNG or SVG by the file name's extension, and
// optionally opened in the desktop's image viewer.

#include "TraceSource.h"

#include <QSize>
#include <QString>

class QWidget;
class cls_GeneralSettings;

// The image size of BMPExportMode: 640 x 480, 800 x 600, the custom size, or
// (3 and any other mode) the size of the on-screen trace display.
QSize lPrinting_ImageSize(const cls_GeneralSettings& settings, const bw::TraceSource& source);

// Paints the trace into an image of `size` pixels and writes it to `path`
// whole (SVG for ".svg", otherwise the raster format of the extension, BMP when
// it names none). False with an error number and text on failure; an existing
// file is then left as it was.
bool lPrinting_WriteTraceImage(bw::TraceSource& source, QSize size, const QString& path, int& errorNumber,
                               QString& errorText);

// Everything after the file dialog: remembers the folder in LastSavePath, asks
// before overwriting, writes the image, reports a failure ("Error Saving File"),
// opens the viewer when AutoPreviewImage is on, repaints the on-screen trace.
// Returns true when the image was written.
bool lPrinting_SaveTraceImage(bw::TraceSource& source, cls_GeneralSettings& settings, QString path);

// The whole Save button: the file dialog ("Save an Image File", in LastSavePath),
// then lPrinting_SaveTraceImage. Cancelling the dialog does nothing.
void lPrinting_SaveImage(bw::TraceSource& source, cls_GeneralSettings& settings, QWidget* parent);
