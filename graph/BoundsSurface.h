#pragma once
// A GraphSurface that draws through another and keeps what was drawn: each
// drawing with the rectangle, in paint units, around where it lands, and each
// setting made between the drawings. A partial repaint learns from it which
// pixels a layer of a picture covers, and draws again only the drawings of the
// layer that reach the parts it repaints.

#include "GraphSurface.h"

#include <functional>
#include <vector>

class BoundsSurface final : public GraphSurface {
public:
    // `target` draws; `marginPixels` widens every rectangle by that many device
    // pixels each way (for a pen's width, glyphs standing out of their boxes and
    // the pixels a thin pen rounds onto).
    BoundsSurface(GraphSurface &target, double marginPixels);

    // What was drawn, in order: the settings (pen, fill, colours, font) and the
    // drawings, each with where it lands and the current position it started from.
    struct Step {
        enum Kind { Pen, RasterMode, Fill, TextColor, BackColor, Font, Drawing };
        Kind kind;
        QRectF bounds; // a drawing's (paint units)
        QPointF from;
        std::function<void(GraphSurface &)> run;
    };
    using Recording = std::vector<Step>;

    // Where the drawings landed, one rectangle each (paint units).
    const std::vector<QRectF> &drawn() const { return drawn_; }
    const Recording &recording() const { return recording_; }

    // Draws on `target` again the drawings of `recording` that reach one of
    // `parts` (paint units), each after the settings in force when it was drawn
    // and from the same current position: what drawing them all again gives
    // there, when clipped to those parts.
    static void Replay(const Recording &recording, GraphSurface &target, const std::vector<QRectF> &parts);

    Kind kind() const override { return target_.kind(); }
    double unitsPerDevicePixel() const override { return target_.unitsPerDevicePixel(); }
    long deviceColumn(double x) const override { return target_.deviceColumn(x); }
    void setPen(BwColor color, double width, int style) override;
    void setRasterMode(int mode) override;
    void setFill(BwColor color, int style) override;
    void setTextColor(BwColor color) override;
    void setBackColor(BwColor color) override;
    void setFont(const QFont &font) override;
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
    // Makes a setting on the target and keeps it.
    void set(Step::Kind kind, std::function<void(GraphSurface &)> run);
    // Draws on the target and keeps the drawing, landing in `rect` (widened by
    // the margin and, when `stroked`, by half the pen).
    void draw(const QRectF &rect, bool stroked, std::function<void(GraphSurface &)> run);
    // Draws and keeps a drawing through points (a polyline, or single points).
    void keepPoints(const QPointF *points, int count, void (GraphSurface::*drawing)(const QPointF *, int));

    GraphSurface &target_;
    double margin_;       // paint units
    double penReach_ = 0; // half the pen's width, paint units
    std::vector<QRectF> drawn_;
    Recording recording_;
};
