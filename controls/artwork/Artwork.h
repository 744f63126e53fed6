#pragma once
// The program's picture lists, drawn by us as SVG and rendered at the device
// pixel ratio of the screen they show on (at ratio 1 as drawn ahead at build
// time, ArtworkPixels.h; the lists themselves are ArtworkTable.h):
// - instrument icons (the main window's "InstIcons"): "Print", "PrintGray",
//   "Save", "SaveGray", the trigger markers "TrigLevel", "TrigPosition",
//   "TrigTooHigh", "TrigTooLow", "TrigTooEarly", "TrigTooLate", the cursor
//   handles "VCursorA", "VCursorB", "VCursorAEarly", "VCursorALate",
//   "VCursorBEarly", "VCursorBLate"; and the pictures of the instrument
//   buttons: "SlopeRising", "SlopeFalling", "SlopeBoth", "ToolNormal",
//   "ToolPan", "ToolZoomIn", "ToolZoomOut", "ToolZoomWindow", "PeakLeft",
//   "PeakRight"; and "LogoMark", the logo's emblem alone, which the instrument
//   displays draw in their narrow bottom-left corner;
// - mouse pointers (the main window's "MousePtr"): "CLOSEDHA", "OPENHAND",
//   "HANDPOIN", "ZOOMIN", "ZOOMOUT";
// - the maker's logo ("NKLogo").

#include <QCursor>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

class QPainter;

namespace bw::art {

// Every instrument icon key.
QStringList instIconKeys();
// An icon's size in logical pixels; empty for an unknown key.
QSize instIconSize(const QString& key);
// The icon rendered for `devicePixelRatio` (it paints at instIconSize); a null
// pixmap for an unknown key.
QPixmap instIcon(const QString& key, qreal devicePixelRatio = 1.0);
// Draws the icon as vectors into `target` (print documents, exported images).
// False for an unknown key.
bool paintInstIcon(QPainter& painter, const QRectF& target, const QString& key);

// Every mouse pointer key.
QStringList mousePointerKeys();
// The pointer for `key` at the ratio given; false (and `cursor` untouched) for
// an unknown key, so the pointer stays as it was.
bool mousePointer(const QString& key, QCursor& cursor, qreal devicePixelRatio = 1.0);

// The logo's natural size in logical pixels.
QSize logoSize();
// The logo rendered at `logicalSize` for `devicePixelRatio`.
QPixmap logo(QSize logicalSize, qreal devicePixelRatio = 1.0);
// Draws the logo as vectors into `target`.
void paintLogo(QPainter& painter, const QRectF& target);

} // namespace bw::art
