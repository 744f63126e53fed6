#pragma once
// A graph surface that draws nothing, for tests that watch what a painter asks
// of its surface: a test derives from it and overrides what it records.

#include "GraphSurface.h"

#include <cmath>

namespace bw::test {

class NullSurface : public GraphSurface {
public:
    explicit NullSurface(double pitch = 15) : pitch_(pitch) {}

    Kind kind() const override { return Picture; }
    double unitsPerDevicePixel() const override { return pitch_; }
    long deviceColumn(double x) const override { return static_cast<long>(std::floor(x / pitch_)); }
    void setPen(BwColor, double, int) override {}
    void setRasterMode(int) override {}
    void setFill(BwColor, int) override {}
    void setTextColor(BwColor) override {}
    void setBackColor(BwColor) override {}
    void setFont(const QFont&) override {}
    QFont font() const override { return {}; }
    void clear() override {}
    void drawLine(QPointF, QPointF) override {}
    void lineTo(QPointF) override {}
    void drawPolyline(const QPointF*, int) override {}
    void drawRect(const QRectF&) override {}
    void fillRect(const QRectF&, BwColor) override {}
    void drawCircle(QPointF, double) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawImage(const QRectF&, const QImage&) override {}
    void setCurrentPos(QPointF) override {}
    QPointF currentPos() const override { return {}; }
    double textWidth(const QString&) const override { return 0; }
    double textHeight(const QString&) const override { return 0; }
    void drawText(const QString&) override {}

private:
    double pitch_;
};

} // namespace bw::test
