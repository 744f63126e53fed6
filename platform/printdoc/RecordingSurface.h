#pragma once
// A printer-document GraphSurface that records what is drawn on it, in twips,
// and draws it again on any other surface. The pages of a PrintDocument are
// recordings; a printer, a PDF writer and the preview replay them.

#include "GraphSurface.h"

#include <QFont>

#include <functional>
#include <vector>

namespace bw::printdoc {

class RecordingSurface final : public GraphSurface {
public:
    // Resolution the trace painter thins its points to (600 dots per inch).
    static constexpr double kTwipsPerDot = 1440.0 / 600.0;

    RecordingSurface();

    Kind kind() const override { return PrinterDocument; }
    double unitsPerDevicePixel() const override { return kTwipsPerDot; }
    long deviceColumn(double x) const override;

    void setPen(BwColor color, double width, int style) override;
    void setRasterMode(int) override {}
    void setFill(BwColor color, int style) override;
    void setTextColor(BwColor color) override;
    void setBackColor(BwColor color) override;
    void setFont(const QFont &font) override;
    QFont font() const override { return font_; }

    void clear() override {}
    void drawLine(QPointF from, QPointF to) override;
    void lineTo(QPointF to) override { drawLine(current_, to); }
    void drawPolyline(const QPointF *points, int count) override;
    void drawRect(const QRectF &rect) override;
    void fillRect(const QRectF &rect, BwColor color) override;
    void drawCircle(QPointF centre, double radius) override;
    void drawPoints(const QPointF *points, int count) override;
    void drawImage(const QRectF &target, const QImage &image) override;

    void setCurrentPos(QPointF pos) override { current_ = pos; }
    QPointF currentPos() const override { return current_; }
    double textWidth(const QString &text) const override;
    double textHeight(const QString &text) const override;
    void drawText(const QString &text) override;

    // Number of recorded steps; a position in the recording.
    std::size_t size() const { return ops_.size(); }
    bool hasDrawing() const { return drawn_; }
    // Draws the whole recording on `target`.
    void replay(GraphSurface &target) const { replay(target, 0, ops_.size()); }
    // Draws steps [begin, end) on `target`, after the pen, fill, colours and font
    // that the steps before `begin` had set.
    void replay(GraphSurface &target, std::size_t begin, std::size_t end) const;

    // Text measurement in twips for a font (at 1440 dots per inch).
    static double measureWidth(const QFont &font, const QString &text);
    static double lineHeight(const QFont &font);
    static double ascent(const QFont &font);

private:
    struct Op {
        bool state; // sets pen, fill, colours or font; draws nothing
        std::function<void(GraphSurface &)> run;
    };
    void record(bool state, std::function<void(GraphSurface &)> run);

    std::vector<Op> ops_;
    QFont font_;
    QPointF current_;
    bool drawn_ = false;
};

} // namespace bw::printdoc
