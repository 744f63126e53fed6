#pragma once
// A GraphSurface that draws through another and notes where each drawing lands:
// the rectangle, in paint units, around everything drawn since it was made. A
// partial repaint learns from it which pixels a layer of a picture covers.

#include "GraphSurface.h"

#include <vector>

class BoundsSurface final : public GraphSurface {
public:
    // `target` draws; `marginPixels` widens every rectangle by that many device
    // pixels each way (for a pen's width, glyphs standing out of their boxes and
    // the pixels a thin pen rounds onto).
    BoundsSurface(GraphSurface &target, double marginPixels);

    // Where the drawings landed, one rectangle each (paint units).
    const std::vector<QRectF> &drawn() const { return drawn_; }
    // From now on passes on only the drawings that reach one of `rects` (paint
    // units): a repaint of those parts, clipped to them, leaves out the rest.
    void keepTo(std::vector<QRectF> rects) { keep_ = std::move(rects); }

    Kind kind() const override { return target_.kind(); }
    double unitsPerDevicePixel() const override { return target_.unitsPerDevicePixel(); }
    long deviceColumn(double x) const override { return target_.deviceColumn(x); }
    void setPen(BwColor color, double width, int style) override;
    void setRasterMode(int mode) override { target_.setRasterMode(mode); }
    void setFill(BwColor color, int style) override { target_.setFill(color, style); }
    void setTextColor(BwColor color) override { target_.setTextColor(color); }
    void setBackColor(BwColor color) override { target_.setBackColor(color); }
    void setFont(const QFont &font) override { target_.setFont(font); }
    QFont font() const override { return target_.font(); }
    void clear() override;
    void drawLine(QPointF from, QPointF to) override;
    void lineTo(QPointF to) override;
    void drawPolyline(const QPointF *points, int count) override;
    void drawRect(const QRectF &rect) override;
    void fillRect(const QRectF &rect, BwColor color) override;
    void drawCircle(QPointF centre, double radius) override;
    void drawPoints(const QPointF *points, int count) override;
    void drawImage(const QRectF &target, const QImage &image) override;
    void setCurrentPos(QPointF pos) override { target_.setCurrentPos(pos); }
    QPointF currentPos() const override { return target_.currentPos(); }
    double textWidth(const QString &text) const override { return target_.textWidth(text); }
    double textHeight(const QString &text) const override { return target_.textHeight(text); }
    void drawText(const QString &text) override;

private:
    // Notes `rect`, widened by the margin and, for lines, by half the pen;
    // returns whether the drawing is passed on.
    bool note(const QRectF &rect, bool stroked);

    GraphSurface &target_;
    double margin_;         // paint units
    double penReach_ = 0;   // half the pen's width, paint units
    std::vector<QRectF> drawn_;
    std::vector<QRectF> keep_; // empty: everything passed on
};
