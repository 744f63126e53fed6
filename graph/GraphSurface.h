#pragma once
// The drawing surface the graph engine and the instrument windows paint on.
//
// Two kinds exist: a picture (an on-screen widget or an off-screen image) and a
// printer document (a printer, a PDF writer or a recorded page). Both work in
// the caller's paint units (twips on pictures and on paper); y grows downwards.
// Colours are RGB integers, red in the low byte (red + 256 green + 65536 blue).

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>

class QImage;

using BwColor = std::uint32_t;

constexpr BwColor bwRGB(int r, int g, int b)
{
    return static_cast<BwColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

class GraphSurface {
public:
    enum Kind { Picture = 1, PrinterDocument = 2 };

    virtual ~GraphSurface() = default;
    virtual Kind kind() const = 0;

    // Paint units per device pixel along x: the width of one pixel column.
    virtual double unitsPerDevicePixel() const = 0;
    // Device pixel column that paint x falls in.
    virtual long deviceColumn(double x) const = 0;

    // Pen: colour, width in the surface's pen-width unit (pixels on a picture,
    // paint units on a document), line style (0 solid, 1 dash, 2 dot,
    // 3 dash-dot, 4 dash-dot-dot, 5 invisible, 6 inside solid).
    virtual void setPen(BwColor color, double width, int style) = 0;
    // Raster mode of the pen on a picture (13 copy, 6 invert, 7 xor, ...).
    virtual void setRasterMode(int mode) = 0;
    // Fill of closed shapes: colour and style (0 solid, 1 none, 2..7 hatches).
    virtual void setFill(BwColor color, int style) = 0;
    virtual void setTextColor(BwColor color) = 0;
    virtual void setBackColor(BwColor color) = 0;
    virtual void setFont(const QFont &font) = 0;
    virtual QFont font() const = 0;

    // Clears the whole surface to the back colour (a picture; a document is left alone).
    virtual void clear() = 0;
    virtual void drawLine(QPointF from, QPointF to) = 0;
    // A line from the current position to `to`, which becomes the current position.
    virtual void lineTo(QPointF to) = 0;
    virtual void drawPolyline(const QPointF *points, int count) = 0;
    virtual void drawRect(const QRectF &rect) = 0;             // outline with the pen
    virtual void fillRect(const QRectF &rect, BwColor color) = 0; // both corners included
    virtual void drawCircle(QPointF centre, double radius) = 0; // pen outline, current fill
    virtual void drawPoints(const QPointF *points, int count) = 0; // single pixels in the pen colour
    virtual void drawImage(const QRectF &target, const QImage &image) = 0;

    // Text at the current position (its top-left corner).
    virtual void setCurrentPos(QPointF pos) = 0;
    virtual QPointF currentPos() const = 0;
    virtual double textWidth(const QString &text) const = 0;
    virtual double textHeight(const QString &text) const = 0;
    virtual void drawText(const QString &text) = 0;
};
