#include "clsGraph.h"

#include "GraphLabels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {

// Work beyond this many ticks on one axis means the division is far too fine
// for the range (or not a number); such an axis gets no ticks rather than
// freezing the window.
constexpr double kMaxTicksPerAxis = 100000;

// Whole number nearest to v, halves to the even neighbour.
double roundHalfEven(double v)
{
    return std::nearbyint(v); // the default rounding mode rounds halves to even
}

// Paint coordinates of a trace are single-precision values. The rounding goes
// through memory: GCC 12's vectoriser drops a float conversion that is turned
// straight back into a double.
double singlePrecision(double v)
{
    volatile float rounded = static_cast<float>(v);
    return rounded;
}

// Clips the segment (a1, b1)-(a2, b2) to lo..hi along a; false when it lies
// wholly on one side. Ends outside move along the segment to the boundary.
bool clipSegment(double &a1, double &b1, double &a2, double &b2, double lo, double hi)
{
    if ((a1 > hi && a2 > hi) || (a1 < lo && a2 < lo))
        return false;
    const double A1 = a1, B1 = b1, A2 = a2, B2 = b2;
    auto at = [&](double edge) {
        if (A1 == A2)
            return (B1 + B2) / 2;
        // Towards an infinite end (a level of minus infinity dB) the segment runs
        // parallel to this axis: it meets the edge at the other end's value.
        if (std::isinf(A1))
            return B2;
        if (std::isinf(A2))
            return B1;
        return B1 + (B2 - B1) * (edge - A1) / (A2 - A1);
    };
    if (A1 < lo) { a1 = lo; b1 = at(lo); }
    else if (A1 > hi) { a1 = hi; b1 = at(hi); }
    if (A2 < lo) { a2 = lo; b2 = at(lo); }
    else if (A2 > hi) { a2 = hi; b2 = at(hi); }
    return true;
}

// Graph values to paint units as a trace is drawn (single-precision results).
struct TraceMap {
    double xLo, xScale, left, yLo, yScale, bottom;
    double xPerPaint; // 1 / xScale
    double x(double gx) const { return singlePrecision((gx - xLo) * xScale + left); }
    double y(double gy) const { return singlePrecision(bottom - (gy - yLo) * yScale); }
    QPointF operator()(double gx, double gy) const { return QPointF(x(gx), y(gy)); }
    // Graph x of paint x, near enough for bounds with a margin.
    double graphX(double px) const { return xLo + (px - left) * xPerPaint; }
};

// The points a trace may be drawn through without clipping or breaking it.
struct TraceLimits {
    double xMin, xMax, yMin, yMax;
    bool delimited;          // the delimiter pair breaks the line
    double xDelimiter, yDelimiter;
};

// Collects the connected pieces of a trace and draws each as one polyline.
// Within one device pixel column only the first, lowest, highest and last
// point are kept, in their order: a line through them covers the same pixels
// as the line through every point, so a trace of far more points than the
// plot has columns costs a few points per column.
class TracePolyline {
public:
    // `map` (may be null) lets addInside() place points by their graph x.
    // `points`: how many the trace has (to size the polyline).
    TracePolyline(GraphSurface &surface, const TraceMap *map, long points)
        : surface_(surface), map_(map), pitch_(surface.unitsPerDevicePixel())
    {
        out_.reserve(static_cast<std::size_t>(std::clamp(points, 2L, 4096L)));
    }
    ~TracePolyline() { flush(); }

    void start(QPointF p)
    {
        flush();
        add(p);
    }

    void add(QPointF p)
    {
        // Well inside the current column the point needs no division to place it;
        // near the column's edges the surface decides.
        if (count_ == 0 || !(p.x() > inLeft_ && p.x() < inRight_)) {
            // Well inside the next column (a trace going right): no division either.
            const double margin = 1e-6 * pitch_;
            const long column = count_ != 0 && p.x() > inRight_ + 2 * margin && p.x() < inRight_ + pitch_
                                    ? column_ + 1
                                    : surface_.deviceColumn(p.x());
            if (count_ == 0 || column != column_) {
                emitColumn();
                column_ = column;
                inLeft_ = static_cast<double>(column) * pitch_ + margin;
                inRight_ = static_cast<double>(column + 1) * pitch_ - margin;
                if (map_) {
                    // Graph x well inside: its paint x, rounded to single precision,
                    // still lies between inLeft_ and inRight_.
                    const double rounding = std::max(std::abs(inLeft_), std::abs(inRight_)) * 0x1p-20;
                    const double a = map_->graphX(inLeft_ + rounding), b = map_->graphX(inRight_ - rounding);
                    graphLeft_ = std::min(a, b);
                    graphRight_ = std::max(a, b);
                }
                first_ = last_ = min_ = max_ = p;
                minAt_ = maxAt_ = 0;
                count_ = 1;
                return;
            }
        }
        if (p.y() < min_.y()) { min_ = p; minAt_ = count_; }
        if (p.y() > max_.y()) { max_ = p; maxAt_ = count_; }
        last_ = p;
        ++count_;
    }

    // add() for points from `from` on as long as each lies inside the limits and
    // breaks nothing (a linear trace whose line reached the previous point
    // unclipped goes on to such a point unclipped). Returns the first index not
    // added. Dense traces spend their time here: the state stays in registers.
    long addInside(const double *xs, const double *ys, long from, long end, const TraceLimits &limits)
    {
        // Column by column: the run of points whose graph x lies well inside the
        // current column (and so inside the x range) and whose y lies inside the y
        // range is scanned once for its lowest and highest graph y; only those two
        // and the run's last point get paint units. Paint y follows graph y
        // monotonically, so these are the run's paint extremes. Where distinct
        // graph y round to one paint y, point by point would keep the first
        // reaching it and this the first holding the extreme graph y: a point of
        // the same column and row, so the picture is the same.
        const TraceMap map = *map_;
        const double xMin = limits.xMin, xMax = limits.xMax, yMin = limits.yMin, yMax = limits.yMax;
        Column c = column(xMin, xMax, limits.delimited, limits.xDelimiter);
        long lastAt = -1;
        long i = from;
        while (i <= end) {
            double lo = std::numeric_limits<double>::infinity(), hi = -lo;
            long k = i;
            if (!c.delimiterInside) {
                const double left = c.graphLeft, right = c.graphRight;
                for (; k <= end; ++k) {
                    const double x = xs[k], y = ys[k];
                    if (!(x > left && x < right && y >= yMin && y <= yMax))
                        break; // beyond the column or the range, or not a number
                    // Values only (minimum and maximum instructions, no branches):
                    // noise makes branches on them unpredictable.
                    lo = std::min(lo, y);
                    hi = std::max(hi, y);
                }
            }
            if (k > i) {
                // The first points of the run holding its extremes.
                long loAt = i, hiAt = i;
                while (ys[loAt] != lo)
                    ++loAt;
                while (ys[hiAt] != hi)
                    ++hiAt;
                lo = ys[loAt];
                hi = ys[hiAt];
                const double pLo = map.y(lo), pHi = map.y(hi);
                const bool falls = pHi <= pLo; // paint y falls as graph y rises
                const double low = falls ? pHi : pLo, high = falls ? pLo : pHi;
                const long lowAt = falls ? hiAt : loAt, highAt = falls ? loAt : hiAt;
                if (low < c.loY) {
                    c.loX = map.x(xs[lowAt]);
                    c.loY = low;
                    c.loAt = c.count + (lowAt - i);
                }
                if (high > c.hiY) {
                    c.hiX = map.x(xs[highAt]);
                    c.hiY = high;
                    c.hiAt = c.count + (highAt - i);
                }
                c.count += k - i;
                lastAt = k - 1;
                i = k;
                continue;
            }
            // A point beyond the run: another column, the delimiter's column, or the end of the run.
            const double x = xs[i], y = ys[i];
            if (!(x >= xMin && x <= xMax && y >= yMin && y <= yMax)
                || (limits.delimited && x == limits.xDelimiter && y == limits.yDelimiter))
                break;
            setColumn(c, lastAt < 0 ? last_ : map(xs[lastAt], ys[lastAt]));
            lastAt = -1;
            add(map(x, y));
            c = column(xMin, xMax, limits.delimited, limits.xDelimiter);
            ++i;
        }
        setColumn(c, lastAt < 0 ? last_ : map(xs[lastAt], ys[lastAt]));
        return i;
    }

    void flush()
    {
        emitColumn();
        if (out_.size() > 1)
            surface_.drawPolyline(out_.data(), static_cast<int>(out_.size()));
        out_.clear();
    }

private:
    // The current column's extremes and count as plain values.
    struct Column {
        double loX, loY, hiX, hiY;
        long loAt, hiAt, count;
        double graphLeft, graphRight;
        bool delimiterInside;
    };
    // With no column yet the bounds hold nothing, so the first point takes the slow
    // step; so do the points of a column that the delimiter's x falls in.
    Column column(double xMin, double xMax, bool delimited, double xDelimiter) const
    {
        if (count_ == 0)
            return {0, 0, 0, 0, 0, 0, 0, 1, 0, false};
        const double left = std::max(graphLeft_, xMin), right = std::min(graphRight_, xMax);
        return {min_.x(), min_.y(), max_.x(), max_.y(), minAt_, maxAt_, count_, left, right,
                delimited && xDelimiter > left && xDelimiter < right};
    }
    void setColumn(const Column &c, QPointF last)
    {
        min_ = QPointF(c.loX, c.loY);
        max_ = QPointF(c.hiX, c.hiY);
        minAt_ = c.loAt;
        maxAt_ = c.hiAt;
        count_ = c.count;
        last_ = last;
    }

    void emitColumn()
    {
        if (count_ == 0)
            return;
        const long lastAt = count_ - 1;
        out_.push_back(first_);
        const bool minFirst = minAt_ < maxAt_;
        const QPointF a = minFirst ? min_ : max_, b = minFirst ? max_ : min_;
        const long aAt = minFirst ? minAt_ : maxAt_, bAt = minFirst ? maxAt_ : minAt_;
        if (aAt != 0 && aAt != lastAt)
            out_.push_back(a);
        if (bAt != 0 && bAt != lastAt && bAt != aAt)
            out_.push_back(b);
        if (lastAt != 0)
            out_.push_back(last_);
        count_ = 0;
    }

    GraphSurface &surface_;
    std::vector<QPointF> out_;
    long column_ = 0;
    const TraceMap *map_;
    double pitch_;                          // paint units per device pixel
    double inLeft_ = 0, inRight_ = 0;       // paint x well inside column_
    double graphLeft_ = 0, graphRight_ = 0; // graph x well inside column_
    long count_ = 0;
    QPointF first_, last_, min_, max_;
    long minAt_ = 0, maxAt_ = 0;
};

// Draws the line through points [start, end] when each lies inside the limits,
// breaks nothing and falls in a device column of its own right of the one
// before (a spectrum, a sparse trace): TracePolyline would keep every one of
// them in turn, and this is that line without its bookkeeping. Returns false,
// having drawn nothing, when they are not such points.
bool drawSparseLine(GraphSurface &surface, const TraceMap &map, const TraceLimits &limits, double width,
                    const double *xs, const double *ys, long start, long end)
{
    // More points than the `width` (paint units) has columns: some share one.
    if (static_cast<double>(end - start) > width / surface.unitsPerDevicePixel() + 1)
        return false;
    // The limits first: a trace reaching beyond them is told apart before any point is placed.
    for (long i = start; i <= end; ++i) {
        const double x = xs[i], y = ys[i];
        if (!(x >= limits.xMin && x <= limits.xMax && y >= limits.yMin && y <= limits.yMax)
            || (limits.delimited && x == limits.xDelimiter && y == limits.yDelimiter))
            return false;
    }
    // The points' room is kept from trace to trace (a trace in pieces comes in many calls).
    thread_local std::vector<QPointF> points;
    points.clear();
    // A point more than a column's width right of the one before (with room for
    // the rounding of the division that finds columns) lies in a column further
    // right; only closer ones need their columns worked out.
    const double pitch = surface.unitsPerDevicePixel();
    for (long i = start; i <= end; ++i) {
        const QPointF p = map(xs[i], ys[i]);
        if (!points.empty() && !(p.x() - points.back().x() > pitch * (1 + 1e-9) + std::abs(p.x()) * 1e-12)
            && surface.deviceColumn(p.x()) <= surface.deviceColumn(points.back().x()))
            return false;
        points.push_back(p);
    }
    if (points.size() > 1)
        surface.drawPolyline(points.data(), static_cast<int>(points.size()));
    return true;
}

} // namespace

clsGraph::clsGraph()
{
    elements_[ElemBackground].Color = bwRGB(0, 0, 0);
}

void clsGraph::growYAxes(int Axis)
{
    if (Axis > static_cast<int>(yBottom_.size())) {
        yBottom_.resize(static_cast<std::size_t>(Axis), 0.0);
        yHeight_.resize(static_cast<std::size_t>(Axis), 0.0);
    }
}

double clsGraph::YBottom(int Axis) const
{
    return Axis >= 1 && Axis <= YAxisCount() ? yBottom_[static_cast<std::size_t>(Axis - 1)] : 0.0;
}

double clsGraph::YHeight(int Axis) const
{
    return Axis >= 1 && Axis <= YAxisCount() ? yHeight_[static_cast<std::size_t>(Axis - 1)] : 0.0;
}

void clsGraph::SetGraphRange(int Axis, double LeftorBottom, double WidthorHeight)
{
    if (Axis < 0)
        return;
    if (Axis == 0) {
        xLeft_ = LeftorBottom;
        xWidth_ = WidthorHeight;
        return;
    }
    growYAxes(Axis);
    yBottom_[static_cast<std::size_t>(Axis - 1)] = LeftorBottom;
    yHeight_[static_cast<std::size_t>(Axis - 1)] = WidthorHeight;
}

void clsGraph::SetViewPort(float Left, float Top, float Width, float Height, bool CanUseCLScmd)
{
    vpLeft_ = Left;
    vpTop_ = Top;
    vpWidth_ = Width;
    vpHeight_ = Height;
    canClear_ = CanUseCLScmd;
}

void clsGraph::SetGraphType(const std::vector<std::int32_t> &GraphType)
{
    traceTypes_ = GraphType;
}

void clsGraph::SetSegmentDelimiter(bool AreSegmentsEnabled, double XdelimiterValue, double YdelimiterValue)
{
    segmentsEnabled_ = AreSegmentsEnabled;
    xDelimiter_ = XdelimiterValue;
    yDelimiter_ = YdelimiterValue;
}

void clsGraph::SetPaintObject(GraphSurface *PaintObject)
{
    surface_ = PaintObject;
}

int clsGraph::ConvertToViewPoint(double Xgraph, double Ygraph, double &Xpaint, double &Ypaint, int Yaxis,
                                 bool ClampToViewPort) const
{
    Xpaint = 0;
    Ypaint = 0;
    int status = 0;
    if (xWidth_ == 0) {
        status = StatusZeroRange;
    } else {
        Xpaint = (Xgraph - xLeft_) / xWidth_ * vpWidth_ + vpLeft_;
        const float right = vpLeft_ + vpWidth_;
        if (Xpaint < vpLeft_) {
            status += StatusLeft;
            if (ClampToViewPort)
                Xpaint = vpLeft_;
        }
        if (Xpaint > right) {
            status += StatusRight;
            if (ClampToViewPort)
                Xpaint = right;
        }
    }
    if (Yaxis <= 0 || Yaxis > YAxisCount())
        return status + StatusBadAxis;
    const double height = YHeight(Yaxis);
    if (height == 0)
        return status + StatusZeroRange;
    Ypaint = (1.0 - (Ygraph - YBottom(Yaxis)) / height) * vpHeight_ + vpTop_;
    const float bottom = vpTop_ + vpHeight_;
    if (Ypaint < vpTop_) {
        status += StatusAbove;
        if (ClampToViewPort)
            Ypaint = vpTop_;
    }
    if (Ypaint > bottom) {
        status += StatusBelow;
        if (ClampToViewPort)
            Ypaint = bottom;
    }
    return status;
}

int clsGraph::ConvertToGraphPoint(double Xpaint, double Ypaint, double &Xgraph, double &Ygraph, int Yaxis,
                                  bool ClampToViewPort) const
{
    Xgraph = 0;
    Ygraph = 0;
    int status = 0;
    if (vpWidth_ == 0) {
        status = StatusZeroRange;
    } else {
        Xgraph = (Xpaint - vpLeft_) / vpWidth_ * xWidth_ + xLeft_;
        const double right = xLeft_ + xWidth_;
        if (Xgraph < xLeft_) {
            status += StatusLeft;
            if (ClampToViewPort)
                Xgraph = xLeft_;
        }
        if (Xgraph > right) {
            status += StatusRight;
            if (ClampToViewPort)
                Xgraph = right;
        }
    }
    if (Yaxis <= 0 || Yaxis > YAxisCount())
        return status + StatusBadAxis;
    if (vpHeight_ == 0)
        return status + StatusZeroRange;
    const double bottom = YBottom(Yaxis), top = bottom + YHeight(Yaxis);
    Ygraph = (1.0 - (Ypaint - vpTop_) / vpHeight_) * YHeight(Yaxis) + bottom;
    if (Ygraph > top) {
        status += StatusAbove;
        if (ClampToViewPort)
            Ygraph = top;
    }
    if (Ygraph < bottom) {
        status += StatusBelow;
        if (ClampToViewPort)
            Ygraph = bottom;
    }
    return status;
}

void clsGraph::SetColor(int GraphElement, BwColor Color, float DrawWidth, int DrawStyle, int DrawMode)
{
    if (GraphElement < 0 || GraphElement >= ElementCount)
        return;
    elements_[static_cast<std::size_t>(GraphElement)] = DrawElement{Color, DrawWidth, DrawStyle, DrawMode};
}

void clsGraph::SetAxisFormat(int Axis, bool IsVisible, bool IsLogScale, bool IsAutoScale, float PaintingOffset,
                             int TextAlignMode, int TicksMode, int GridLineMode, float MajorTickLength,
                             float MinorTickLength, float MajorDivision, float MinorDivision)
{
    AxisFormat *format = growFormats(Axis);
    if (!format)
        return;
    AxisFormat &f = *format;
    f.IsVisible = IsVisible;
    f.IsLogScale = IsLogScale;
    f.IsAutoScale = IsAutoScale;
    f.PaintingOffset = PaintingOffset;
    f.TextAlignMode = TextAlignMode;
    f.TicksMode = TicksMode;
    f.GridLineMode = GridLineMode;
    f.MajorTickLength = MajorTickLength;
    f.MinorTickLength = MinorTickLength;
    f.MajorDivision = MajorDivision;
    f.MinorDivision = MinorDivision;
}

void clsGraph::SetAxisTextFormat(int Axis, int FormatMode, const QString &FormatStr, const QString &UnitSuffix)
{
    AxisFormat *format = growFormats(Axis);
    if (!format)
        return;
    AxisFormat &f = *format;
    f.FormatMode = FormatMode;
    f.FormatStr = FormatStr;
    f.UnitSuffix = UnitSuffix;
}

clsGraph::AxisFormat *clsGraph::growFormats(int Axis)
{
    if (Axis < 0)
        return nullptr;
    growYAxes(Axis);
    if (Axis >= static_cast<int>(formats_.size()))
        formats_.resize(static_cast<std::size_t>(Axis) + 1);
    return &formats_[static_cast<std::size_t>(Axis)];
}

const clsGraph::AxisFormat &clsGraph::formatOf(int Axis) const
{
    return Axis < static_cast<int>(formats_.size()) ? formats_[static_cast<std::size_t>(Axis)] : formats_[1];
}

QString clsGraph::labelText(int Axis, double value) const
{
    const AxisFormat &f = formatOf(Axis);
    if (Axis >= static_cast<int>(labels_.size()))
        labels_.resize(static_cast<std::size_t>(Axis) + 1);
    Labels &labels = labels_[static_cast<std::size_t>(Axis)];
    if (labels.formatMode != f.FormatMode || labels.formatStr != f.FormatStr || labels.unitSuffix != f.UnitSuffix
        || labels.byValue.size() >= 256)
        labels = Labels{f.FormatMode, f.FormatStr, f.UnitSuffix, {}};
    const auto bits = std::bit_cast<std::uint64_t>(value);
    auto it = labels.byValue.constFind(bits);
    if (it == labels.byValue.cend())
        it = labels.byValue.insert(bits, GraphLabelText(value, f.FormatMode, f.FormatStr, f.UnitSuffix));
    return *it;
}

clsGraph::Range clsGraph::axisRange(int Axis, Columns data, long P) const
{
    if (!formatOf(Axis).IsAutoScale) {
        if (Axis == 0)
            return {xLeft_, xLeft_ + xWidth_};
        return {YBottom(Axis), YBottom(Axis) + YHeight(Axis)};
    }
    if (Axis == 0) {
        if (data.empty() || P < 0)
            return {};
        return {data[0][0], data[0][static_cast<std::size_t>(P)]};
    }
    if (Axis >= static_cast<int>(data.size()) || P < 0)
        return {};
    double lo = 1e30, hi = -1e30;
    for (long i = 0; i <= P; ++i) {
        const double v = data[static_cast<std::size_t>(Axis)][static_cast<std::size_t>(i)];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return {lo == 1e30 ? 0.0 : lo, hi == -1e30 ? 0.0 : hi};
}

void clsGraph::divisions(int Axis, Range range, double &major, double &minor) const
{
    const AxisFormat &f = formatOf(Axis);
    if (f.IsLogScale) {
        major = 1;
        minor = 0.1;
        return;
    }
    if (f.MajorDivision > 0) {
        major = f.MajorDivision;
        minor = f.MinorDivision > 0 ? f.MinorDivision : major;
        return;
    }
    double room = vpWidth_, labelSize = 0;
    if (Axis == 0) {
        labelSize = surface_->textWidth(labelText(Axis, range.hi));
    } else {
        room = vpHeight_;
        labelSize = 1.25 * surface_->textHeight(labelText(Axis, range.lo));
    }
    double n = labelSize > 0 ? roundHalfEven(std::fabs(room / (3 * labelSize))) : 0;
    if (!(n > 0))
        n = 1;
    double r = std::fabs(range.hi - range.lo) / n;
    if (r == 0)
        r = 1e-30;
    const float lg = static_cast<float>(std::log10(r));
    const float fl = std::floor(lg);
    const float fr = lg - fl;
    const double decade = std::pow(10.0, static_cast<double>(fl));
    if (fr < 0.3f) {
        major = decade;
        minor = major / 10;
    } else if (fr < 0.7f) {
        major = 2 * decade;
        minor = major / 2;
    } else {
        major = 5 * decade;
        minor = major / 5;
    }
}

void clsGraph::selectPen(int element)
{
    const DrawElement &e = elements_[static_cast<std::size_t>(element)];
    surface_->setPen(e.Color, e.DrawWidth, e.DrawStyle);
    if (surface_->kind() == GraphSurface::Picture)
        surface_->setRasterMode(e.DrawMode);
}

void clsGraph::selectText(int element)
{
    const DrawElement &e = elements_[static_cast<std::size_t>(element)];
    surface_->setTextColor(e.Color);
    if (surface_->kind() == GraphSurface::PrinterDocument)
        surface_->setPen(e.Color, e.DrawWidth, e.DrawStyle);
}

namespace {

// Walks the ticks of one axis: calls tick(ratio, value, major) for the major
// tick of every step and the minor ticks between, as long as they stay in range.
template <typename Tick>
void forEachTick(double lo, double hi, bool log, double major, double minor, Tick tick)
{
    // The divisions are single-precision settings: their ratio is taken at that
    // precision, so 1 and 0.2 give five steps (in double it is 4.99999992).
    const double minorPerMajor = log ? 8 : std::floor(static_cast<float>(major / minor)) - 1;
    if (!(minorPerMajor >= 0) || !((hi - lo) / major * (minorPerMajor + 1) < kMaxTicksPerAxis))
        return;
    const int J = static_cast<int>(minorPerMajor);
    for (double t = std::floor(lo / major) * major; t <= hi;) {
        for (int j = 0; j <= J; ++j) {
            const double ratio = log ? (t + std::log10(j + 1.0) - lo) / (hi - lo) : (t + j * minor - lo) / (hi - lo);
            const double value = log ? std::pow(10.0, t) : t + j * minor;
            tick(ratio, value, j == 0);
        }
        const double next = t + major;
        if (next == t) // a division below the precision of values this large: no step forward
            break;
        t = next;
    }
}

} // namespace

void clsGraph::paintXAxis(bool labels, Columns data, long P)
{
    const AxisFormat &f = formats_[0];
    const float yAxis = vpTop_ + vpHeight_ + f.PaintingOffset;
    const float right = vpLeft_ + vpWidth_;
    if (f.IsVisible) {
        selectPen(ElemXAxis);
        surface_->drawLine({vpLeft_, yAxis}, {right, yAxis});
    }
    Range r = axisRange(0, data, P);
    if (r.lo == r.hi)
        return;
    double major = 0, minor = 0;
    divisions(0, r, major, minor);
    if (f.IsLogScale) {
        if (r.lo <= 0 || r.hi <= 0)
            return;
        r = {std::log10(r.lo), std::log10(r.hi)};
    }
    forEachTick(r.lo, r.hi, f.IsLogScale, major, minor, [&](double ratio, double value, bool isMajor) {
        const float x = static_cast<float>(ratio * vpWidth_ + vpLeft_);
        if (!(vpLeft_ <= x && x < right))
            return;
        if ((isMajor && f.GridLineMode != 0) || (!isMajor && f.GridLineMode == 2)) {
            selectPen(isMajor ? ElemXMajorGrid : ElemXMinorGrid);
            surface_->drawLine({x, vpTop_}, {x, vpTop_ + vpHeight_});
        }
        if ((isMajor && f.TicksMode != 0) || (!isMajor && f.TicksMode == 2)) {
            const float len = isMajor ? f.MajorTickLength : f.MinorTickLength;
            selectPen(ElemXAxis);
            surface_->drawLine({x, yAxis - len / 2}, {x, yAxis + len / 2});
        }
        if (isMajor && labels && (f.TextAlignMode == 1 || f.TextAlignMode == 2)) {
            const QString text = labelText(0, value);
            const double w = surface_->textWidth(text);
            const double top = f.TextAlignMode == 1 ? yAxis + f.MajorTickLength / 2
                                                    : yAxis - f.MajorTickLength / 2 - surface_->textHeight(text);
            selectText(ElemXLabels);
            surface_->setCurrentPos({std::max<double>(x - w / 2, vpLeft_), top});
            surface_->drawText(text);
        }
    });
}

void clsGraph::paintYAxis(int Axis, bool labels, Columns data, long P)
{
    const AxisFormat &f = formatOf(Axis);
    if (!f.IsVisible)
        return;
    const bool first = Axis == 1;
    const int lineElem = first ? ElemYAxis : ElemOtherYAxis;
    const float xAxis = vpLeft_ + f.PaintingOffset;
    const float bottom = vpTop_ + vpHeight_;
    selectPen(lineElem);
    surface_->drawLine({xAxis, vpTop_}, {xAxis, bottom});
    Range r = axisRange(Axis, data, P);
    if (r.lo == r.hi)
        return;
    double major = 0, minor = 0;
    divisions(Axis, r, major, minor);
    if (f.IsLogScale) {
        if (r.lo <= 0 || r.hi <= 0)
            return;
        r = {std::log10(r.lo), std::log10(r.hi)};
    }
    const double zeroHeight = surface_->textHeight(QStringLiteral("0"));
    forEachTick(r.lo, r.hi, f.IsLogScale, major, minor, [&](double ratio, double value, bool isMajor) {
        const float y = static_cast<float>(vpTop_ + vpHeight_ - ratio * vpHeight_);
        if (vpTop_ <= y && y < bottom
            && ((isMajor && f.GridLineMode != 0) || (!isMajor && f.GridLineMode == 2))) {
            selectPen(isMajor ? (first ? ElemYMajorGrid : ElemOtherYMajorGrid)
                              : (first ? ElemYMinorGrid : ElemOtherYMinorGrid));
            surface_->drawLine({vpLeft_, y}, {vpLeft_ + vpWidth_, y});
        }
        if (!(vpTop_ <= y && y <= bottom))
            return;
        if ((isMajor && f.TicksMode != 0) || (!isMajor && f.TicksMode == 2)) {
            const float len = isMajor ? f.MajorTickLength : f.MinorTickLength;
            selectPen(lineElem);
            surface_->drawLine({xAxis - len / 2, y}, {xAxis + len / 2, y});
        }
        if (isMajor && labels && (f.TextAlignMode == 1 || f.TextAlignMode == 2)) {
            const QString text = labelText(Axis, value);
            const double left = f.TextAlignMode == 1 ? xAxis - surface_->textWidth(text) - f.MajorTickLength / 2
                                                     : xAxis + f.MajorTickLength;
            selectText(first ? ElemYLabels : ElemOtherYLabels);
            surface_->setCurrentPos({left, y - zeroHeight / 2});
            surface_->drawText(text);
        }
    });
}

void clsGraph::paintTrace(int trace, Columns data, long P, long start, long end)
{
    if (trace >= static_cast<int>(data.size()))
        return;
    const int type = traceTypes_[static_cast<std::size_t>(trace - 1)];
    const int yAxis = trace <= YAxisCount() ? trace : 1;
    const bool xLog = formats_[0].IsLogScale, yLog = formatOf(yAxis).IsLogScale;
    Range xr = axisRange(0, data, P), yr = axisRange(yAxis, data, P);
    if (xr.lo == xr.hi || yr.lo == yr.hi || !std::isfinite(xr.hi - xr.lo) || !std::isfinite(yr.hi - yr.lo))
        return;
    if ((xLog && (xr.lo <= 0 || xr.hi <= 0)) || (yLog && (yr.lo <= 0 || yr.hi <= 0)))
        return;
    if (xLog)
        xr = {std::log10(xr.lo), std::log10(xr.hi)};
    if (yLog)
        yr = {std::log10(yr.lo), std::log10(yr.hi)};

    const double xMin = std::min(xr.lo, xr.hi), xMax = std::max(xr.lo, xr.hi);
    const double yMin = std::min(yr.lo, yr.hi), yMax = std::max(yr.lo, yr.hi);
    const double xScale = vpWidth_ / (xr.hi - xr.lo), yScale = vpHeight_ / (yr.hi - yr.lo);
    const double bottom = static_cast<double>(vpTop_) + vpHeight_;
    const TraceMap toPaint{xr.lo, xScale, vpLeft_, yr.lo, yScale, bottom, 1 / xScale};
    const TraceLimits limits{xMin, xMax, yMin, yMax, segmentsEnabled_, xDelimiter_, yDelimiter_};
    const double *xs = data[0].data();
    const double *ys = data[static_cast<std::size_t>(trace)].data();
    auto xValue = [&](long i) {
        const double v = xs[i];
        return xLog ? (v > 0 ? std::log10(v) : -9999999999.0) : v;
    };
    auto yValue = [&](long i) {
        const double v = ys[i];
        return yLog ? (v > 0 ? std::log10(v) : -99999999999.0) : v;
    };

    const bool lines = type == TraceLines || type == TraceLinesAndDots;
    const bool bars = type == TraceBars;
    const bool dots = type == TraceLinesAndDots || type == TraceDots;
    if (!lines && !bars && !dots)
        return;
    const int lineElem = trace == 1 ? ElemTrace1Lines : ElemOtherLines;
    const int dotElem = trace == 1 ? ElemTrace1Points : ElemOtherPoints;
    selectPen(lineElem);
    const BwColor barColor = elements_[static_cast<std::size_t>(lineElem)].Color;

    if (lines && !dots && !xLog && !yLog && drawSparseLine(*surface_, toPaint, limits, vpWidth_, xs, ys, start, end))
        return;
    TracePolyline polyline(*surface_, &toPaint, end - start + 1);
    std::vector<QPointF> dotPoints;
    bool penDown = false;
    bool joined = false; // the segment to the previous point was drawn and ended there unclipped
    double px = 0, py = 0;
    for (long i = start; i <= end; ++i) {
        const double x = xValue(i), y = yValue(i);
        // A value that is not a number (damaged data) breaks the line as the delimiter pair does.
        const bool isBreak = (segmentsEnabled_ && xs[i] == xDelimiter_ && ys[i] == yDelimiter_)
                             || std::isnan(x) || std::isnan(y);
        const bool inside = x >= xMin && x <= xMax && y >= yMin && y <= yMax;
        if (penDown && !isBreak && (lines || bars)) {
            double x1 = px, y1 = py, x2 = x, y2 = y;
            const bool startInside = x1 >= xMin && x1 <= xMax && y1 >= yMin && y1 <= yMax;
            if ((startInside && inside)
                || (clipSegment(y1, x1, y2, x2, yMin, yMax) && clipSegment(x1, y1, x2, y2, xMin, xMax))) {
                const QPointF b = toPaint(x2, y2);
                if (bars) {
                    surface_->fillRect(QRectF(toPaint(x1, y1), b), barColor);
                } else {
                    if (!joined)
                        polyline.start(toPaint(x1, y1));
                    polyline.add(b);
                }
                joined = inside;
            } else {
                joined = false;
            }
        } else {
            joined = false;
        }
        if (inside && dots)
            dotPoints.push_back(toPaint(x, y));
        penDown = !isBreak;
        px = x;
        py = y;
        // The line goes on through the following points that need no clipping.
        if (joined && lines && !dots && !xLog && !yLog) {
            const long next = polyline.addInside(xs, ys, i + 1, end, limits);
            if (next > i + 1) {
                i = next - 1;
                px = xs[i];
                py = ys[i];
            }
        }
    }
    polyline.flush();

    if (!dotPoints.empty()) {
        selectPen(dotElem);
        if (surface_->kind() == GraphSurface::Picture) {
            surface_->drawPoints(dotPoints.data(), static_cast<int>(dotPoints.size()));
        } else {
            const double radius = elements_[static_cast<std::size_t>(dotElem)].DrawWidth;
            for (const QPointF &p : dotPoints)
                surface_->drawCircle(p, radius);
        }
    }
}

void clsGraph::paintFrame()
{
    selectPen(ElemFrame);
    surface_->drawRect(QRectF(vpLeft_, vpTop_, vpWidth_, vpHeight_));
}

void clsGraph::PaintGraph(Columns DataArray, bool OnlyDrawWaveform, long StartIndex, long NumberOfPoints)
{
    if (!surface_)
        return;
    // Columns of unequal length are read only as far as the shortest reaches.
    long P = -1;
    for (std::size_t c = 0; c < DataArray.size(); ++c) {
        const long last = static_cast<long>(DataArray[c].size()) - 1;
        P = c == 0 ? last : std::min(P, last);
    }
    dataColumns_ = static_cast<long>(DataArray.size()) - 1;
    dataPoints_ = P;

    if (!OnlyDrawWaveform) {
        if (surface_->kind() == GraphSurface::Picture) {
            if (canClear_) {
                surface_->clear();
            } else {
                surface_->fillRect(QRectF(vpLeft_, vpTop_, vpWidth_, vpHeight_),
                                   elements_[ElemBackground].Color);
            }
        }
        paintXAxis(true, DataArray, P);
        for (int k = 1; k < static_cast<int>(formats_.size()); ++k)
            paintYAxis(k, true, DataArray, P);
    }

    paintTraces(DataArray, P, StartIndex, NumberOfPoints);
    paintFrame();
}

void clsGraph::paintTraces(Columns DataArray, long P, long StartIndex, long NumberOfPoints)
{
    // The first point drawn is never before the data; the last never beyond it.
    const long start = std::max(0L, StartIndex);
    long end = P;
    if (NumberOfPoints >= 0 && start + NumberOfPoints - 1 <= P)
        end = start + NumberOfPoints - 1;
    if (start <= end) {
        for (int k = 1; k <= static_cast<int>(traceTypes_.size()); ++k)
            if (traceTypes_[static_cast<std::size_t>(k - 1)] != TraceNone)
                paintTrace(k, DataArray, P, start, end);
    }
}

void clsGraph::PaintWaveform(const bw::SignalArray &DataArray, long StartIndex, long NumberOfPoints)
{
    if (!surface_)
        return;
    const std::span<const double> columns[2] = {DataArray.x, DataArray.y};
    const long P = static_cast<long>(DataArray.size()) - 1;
    dataColumns_ = 1;
    dataPoints_ = P;
    paintTraces(Columns(columns), P, StartIndex, NumberOfPoints);
}

void clsGraph::PaintFrame()
{
    if (surface_)
        paintFrame();
}

void clsGraph::PaintGraph(const bw::SignalArray &DataArray, bool OnlyDrawWaveform, long StartIndex,
                          long NumberOfPoints)
{
    const std::span<const double> columns[2] = {DataArray.x, DataArray.y};
    PaintGraph(Columns(columns), OnlyDrawWaveform, StartIndex, NumberOfPoints);
}

void clsGraph::PaintAxis(int Axis, bool DoNotPrintLabels)
{
    if (!surface_ || Axis < 0)
        return;
    if (Axis == 0)
        paintXAxis(!DoNotPrintLabels, {}, -1);
    else if (Axis < static_cast<int>(formats_.size()))
        paintYAxis(Axis, !DoNotPrintLabels, {}, -1);
    paintFrame();
}
