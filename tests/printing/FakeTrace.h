#pragma once
// A small instrument display for the printing tests: a diagonal trace from the
// bottom-left to the top-right corner of a plot inset 10% into the area, drawn
// through clsGraph in the display colours on pictures and in black on documents,
// and an "Overlay" text when the controls are drawn too.

#include "TraceSource.h"
#include "clsGraph.h"

#include <QPointF>
#include <QRectF>

class FakeTrace : public bw::TraceSource {
public:
    static constexpr BwColor kBorder = bwRGB(0, 64, 128);
    static constexpr BwColor kGlass = bwRGB(63, 63, 63);
    static constexpr BwColor kTrace = bwRGB(0, 255, 0);

    QSize screen{700, 420};
    int paints = 0;
    int repaints = 0;
    bool lastPrintControls = false;
    int lastKind = 0;
    QRectF lastArea;

    // The plot inside `area`.
    static QRectF plot(const QRectF &area)
    {
        return area.adjusted(area.width() * 0.1, area.height() * 0.1, -area.width() * 0.1, -area.height() * 0.1);
    }
    // The trace point at fraction f (0..1) of the way, in area units.
    static QPointF tracePoint(const QRectF &area, double f)
    {
        const QRectF p = plot(area);
        return {p.left() + f * p.width(), p.bottom() - f * p.height()};
    }

    void PaintSignal(GraphSurface &target, const QRectF &area, bool printControls) override
    {
        ++paints;
        lastPrintControls = printControls;
        lastKind = target.kind();
        lastArea = area;
        const bool picture = target.kind() == GraphSurface::Picture;
        clsGraph graph;
        graph.SetPaintObject(&target);
        const QRectF p = plot(area);
        graph.SetViewPort(static_cast<float>(p.left()), static_cast<float>(p.top()), static_cast<float>(p.width()),
                          static_cast<float>(p.height()), false);
        graph.SetGraphRange(0, 0, 1);
        graph.SetGraphRange(1, -1, 2);
        graph.SetColor(clsGraph::ElemBackground, picture ? kGlass : bwRGB(255, 255, 255));
        graph.SetColor(clsGraph::ElemTrace1Lines, picture ? kTrace : bwRGB(0, 0, 0), picture ? 3.0f : 30.0f);
        graph.SetColor(clsGraph::ElemFrame, picture ? kGlass : bwRGB(0, 0, 0));
        graph.SetAxisFormat(0, false, false, false, 0, 0, 0, 0, 0, 0, -1, -1);
        graph.SetAxisFormat(1, false, false, false, 0, 0, 0, 0, 0, 0, -1, -1);
        if (picture) {
            target.setBackColor(kBorder);
            target.clear();
        }
        bw::SignalArray data;
        for (int i = 0; i <= 100; ++i)
            data.push_back(i / 100.0, i / 50.0 - 1.0);
        graph.PaintGraph(data);
        if (printControls) {
            target.setTextColor(bwRGB(255, 255, 255));
            target.setCurrentPos(area.topLeft());
            target.drawText(QStringLiteral("Overlay"));
        }
    }
    QSize TraceAreaPixels() const override { return screen; }
    void RepaintTrace() override { ++repaints; }
};
