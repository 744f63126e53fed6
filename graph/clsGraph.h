#pragma once
// clsGraph: draws a trace with its axes, grid, labels and frame into a
// rectangle (the viewport) of a drawing surface, and converts between graph
// units (volts, seconds, hertz, decibels) and paint units.
//
// Axis 0 is the X axis, Y axes count from 1. A window sets ranges, viewport,
// formats and pens before each repaint and calls PaintGraph; between repaints
// it places cursors and markers with ConvertToViewPoint and turns mouse
// positions back into graph values with ConvertToGraphPoint.

#include "GraphSurface.h"
#include "SignalArray.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class clsGraph {
public:
    // Point-status bits of the conversions, added together.
    enum PointStatusBits {
        StatusAbove = 1,
        StatusBelow = 2,
        StatusLeft = 4,
        StatusRight = 8,
        StatusBadAxis = 16,
        StatusZeroRange = 32,
    };

    // Trace types (SetGraphType).
    enum TraceType { TraceNone = 0, TraceLines = 1, TraceLinesAndDots = 2, TraceDots = 3, TraceBars = 4 };

    // Drawing elements (SetColor).
    enum Element {
        ElemBackground = 0, ElemFrame = 1, ElemXAxis = 2, ElemYAxis = 3, ElemOtherYAxis = 4,
        ElemXLabels = 5, ElemYLabels = 6, ElemOtherYLabels = 7, ElemXMajorGrid = 8, ElemXMinorGrid = 9,
        ElemYMajorGrid = 10, ElemYMinorGrid = 11, ElemOtherYMajorGrid = 12, ElemOtherYMinorGrid = 13,
        ElemTrace1Points = 14, ElemOtherPoints = 15, ElemTrace1Lines = 16, ElemOtherLines = 17,
        ElementCount = 18
    };

    struct DrawElement {
        BwColor Color = bwRGB(255, 255, 255);
        float DrawWidth = 1.0f;
        int DrawStyle = 0; // solid
        int DrawMode = 13; // copy pen
    };

    struct AxisFormat {
        bool IsVisible = true;
        bool IsLogScale = false;
        bool IsAutoScale = false;
        int TextAlignMode = 1;
        int FormatMode = 1;
        QString FormatStr = QStringLiteral("0.000");
        QString UnitSuffix;
        int TicksMode = 1;
        int GridLineMode = 0;
        float PaintingOffset = 0;
        float MajorDivision = -1;
        float MinorDivision = -1;
        float MajorTickLength = 0;
        float MinorTickLength = 0;
    };

    // Data for PaintGraph: column 0 the X values, column k the Y values of trace k.
    using Columns = std::span<const std::span<const double>>;

    clsGraph();

    void SetGraphRange(int Axis, double LeftorBottom, double WidthorHeight);
    void SetViewPort(float Left, float Top, float Width, float Height, bool CanUseCLScmd);
    // One entry per trace: entry 0 is trace 1.
    void SetGraphType(const std::vector<std::int32_t> &GraphType);
    void SetSegmentDelimiter(bool AreSegmentsEnabled, double XdelimiterValue, double YdelimiterValue);
    // The surface to paint on (its kind decides picture or printer rules); null paints nothing.
    void SetPaintObject(GraphSurface *PaintObject);

    // Graph point to paint point; returns the point-status bits.
    int ConvertToViewPoint(double Xgraph, double Ygraph, double &Xpaint, double &Ypaint, int Yaxis = 1,
                           bool ClampToViewPort = false) const;
    // Paint point to graph point; returns the point-status bits.
    int ConvertToGraphPoint(double Xpaint, double Ypaint, double &Xgraph, double &Ygraph, int Yaxis = 1,
                            bool ClampToViewPort = false) const;

    void SetColor(int GraphElement, BwColor Color, float DrawWidth = 1.0f, int DrawStyle = 0, int DrawMode = 13);
    void SetAxisFormat(int Axis, bool IsVisible, bool IsLogScale, bool IsAutoScale, float PaintingOffset,
                       int TextAlignMode, int TicksMode, int GridLineMode, float MajorTickLength,
                       float MinorTickLength, float MajorDivision, float MinorDivision);
    void SetAxisTextFormat(int Axis, int FormatMode, const QString &FormatStr, const QString &UnitSuffix);

    // Paints the graph: clears the viewport, axes with labels, traces, frame.
    // With OnlyDrawWaveform only the traces and the frame, over what the surface holds.
    // NumberOfPoints below 0 means all points from StartIndex.
    void PaintGraph(Columns DataArray, bool OnlyDrawWaveform = false, long StartIndex = 0,
                    long NumberOfPoints = -1);
    void PaintGraph(const bw::SignalArray &DataArray, bool OnlyDrawWaveform = false, long StartIndex = 0,
                    long NumberOfPoints = -1);
    // Paints the traces alone, over what the surface holds: the points from
    // StartIndex, NumberOfPoints of them (below 0: all), as PaintGraph draws them.
    void PaintWaveform(const bw::SignalArray &DataArray, long StartIndex, long NumberOfPoints);
    // Paints the frame around the viewport, as PaintGraph draws it.
    void PaintFrame();
    // Paints one axis (0 = X) over an empty data set, then the frame.
    void PaintAxis(int Axis, bool DoNotPrintLabels);

    // State as set.
    int PaintTargetKind() const { return surface_ ? surface_->kind() : 0; }
    GraphSurface *PaintObject() const { return surface_; }
    int YAxisCount() const { return static_cast<int>(yBottom_.size()); }
    double XLeft() const { return xLeft_; }
    double XWidth() const { return xWidth_; }
    double YBottom(int Axis) const;
    double YHeight(int Axis) const;
    const std::vector<std::int32_t> &GraphTypes() const { return traceTypes_; }
    const DrawElement &Element(int GraphElement) const { return elements_.at(static_cast<std::size_t>(GraphElement)); }
    const AxisFormat &Format(int Axis) const { return formats_.at(static_cast<std::size_t>(Axis)); }
    long DataColumns() const { return dataColumns_; }
    long DataPoints() const { return dataPoints_; }

private:
    struct Range {
        double lo = 0, hi = 0;
    };

    void growYAxes(int Axis);
    // The format record of Axis, the range and format tables grown to reach it; null below 0.
    AxisFormat *growFormats(int Axis);
    Range axisRange(int Axis, Columns data, long P) const;
    void divisions(int Axis, Range range, double &major, double &minor) const;
    void paintXAxis(bool labels, Columns data, long P);
    void paintYAxis(int Axis, bool labels, Columns data, long P);
    void paintTrace(int trace, Columns data, long P, long start, long end);
    void paintTraces(Columns data, long P, long StartIndex, long NumberOfPoints);
    void paintFrame();
    void selectPen(int element);
    void selectText(int element);
    QString labelText(int Axis, double value) const;
    const AxisFormat &formatOf(int Axis) const;

    double xLeft_ = 0, xWidth_ = 0;
    std::vector<double> yBottom_{0.0}, yHeight_{0.0}; // entry 0 is axis 1
    float vpLeft_ = 0, vpTop_ = 0, vpWidth_ = 0, vpHeight_ = 0;
    bool canClear_ = false;
    GraphSurface *surface_ = nullptr;
    std::vector<std::int32_t> traceTypes_{TraceLines};
    long dataColumns_ = 0, dataPoints_ = 0;
    bool segmentsEnabled_ = false;
    double xDelimiter_ = 0, yDelimiter_ = 0;
    std::array<DrawElement, ElementCount> elements_;
    std::vector<AxisFormat> formats_{AxisFormat{}, AxisFormat{}}; // 0 = X, 1.. = Y axes
    // Label texts already written, by axis (the same values come back on every
    // repaint), with the format they were written in.
    struct Labels {
        int formatMode = -1;
        QString formatStr, unitSuffix;
        QHash<std::uint64_t, QString> byValue; // by the bits of the value
    };
    mutable std::vector<Labels> labels_;
};
