/*
 * Paints the oscilloscope display onto a GraphSurface for the screen, an export or print, with all
 * positions in twips. PaintScope lays out the main graph and, while zoomed, an overview strip
 * above it. It colours and paints both clsGraph objects, then works out every overlay rectangle
 * into the returned ScopePlacement before drawing any of them, so a caller passing overlays=false
 * still gets the positions of markers, cursors and texts. Drawing follows a fixed order: graphs,
 * logo, trigger line and markers, scale texts, cursor lines and handles, cursor texts,
 * measurements, state and trigger texts, and the clipping warning last so it lies on top.
 */
#include "ScopePainter.h"

#include "Artwork.h"
#include "FillAround.h"
#include "clsGraph.h"
#include "cls_DSO.h"
#include "cls_GeneralSettings.h"

#include <QHash>
#include <QImage>
#include <QPixmap>

#include <cmath>

namespace bw::scope {

namespace {

constexpr double kTwipsPerArtPixel = 15; // the artwork is drawn for 96 pixels per inch
constexpr BwColor kBlack = bwRGB(0, 0, 0);
constexpr BwColor kWhite = bwRGB(255, 255, 255);
constexpr BwColor kCursorA = bwRGB(255, 0, 0);
constexpr BwColor kCursorBScreen = bwRGB(0, 128, 0);
constexpr BwColor kCursorBExport = bwRGB(0, 153, 51);
constexpr BwColor kTriggerLine = bwRGB(126, 97, 216);
const QString kClipWarning = QStringLiteral("Warning! The input signal is clipping!");
const QString kDelta = QStringLiteral("\u0394");

// Reinterprets the settings' integer colour as a BwColor with no change to its bits.
BwColor colour(std::int32_t rgb)
{
    return static_cast<BwColor>(rgb);
}

// Used for the axis labels of both graphs; overlays switch to OverlayFont afterwards.
QFont axisFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8);
    return font;
}

// The icon rastered for the surface's pixel pitch, kept between paints.
QImage iconImage(const QString& key, double devicePixelsWide)
{
    struct Rastered {
        double ratio = 0;
        QImage image;
    };
    // One raster per icon key; a request at a different ratio replaces the kept image rather than
    // adding a second one.
    static QHash<QString, Rastered> cache;
    const QSize logical = bw::art::instIconSize(key);
    if (logical.isEmpty() || devicePixelsWide <= 0)
        return {};
    // Device pixels per logical pixel, rounded to two decimals so that tiny pitch changes reuse
    // the kept raster. Example: 30 device pixels for a 16-pixel icon gives 1.875, rounded to 1.88;
    // the result never goes below 0.25.
    const double ratio = std::max(0.25, std::round(devicePixelsWide / logical.width() * 100) / 100);
    Rastered& r = cache[key];
    // A new entry starts with ratio 0, which never equals a computed ratio, so the first request
    // always rasters.
    if (r.ratio != ratio)
        r = {ratio, bw::art::instIcon(key, ratio).toImage()};
    return r.image;
}

// Draws one placed picture.
void drawMarker(GraphSurface& s, const PlacedMarker& m)
{
    // Hidden markers and markers without a picture draw nothing.
    if (!m.visible || m.picture.isEmpty())
        return;
    // The marker's width in twips divided by twips per device pixel gives the device pixel width
    // to raster for.
    const QImage image = iconImage(m.picture, m.rect.width() / s.unitsPerDevicePixel());
    if (!image.isNull())
        s.drawImage(m.rect, image);
}

void drawTextAt(GraphSurface& s, QPointF topLeft, const QString& text, BwColor color)
{
    s.setTextColor(color);
    s.setCurrentPos(topLeft);
    s.drawText(text);
}

// Measured at the origin; callers translate the rectangle to its place.
QRectF textRect(GraphSurface& s, const QString& text)
{
    return QRectF(0, 0, s.textWidth(text), s.textHeight(text));
}

// Display or printing colours of both graphs.
void applyColours(clsGraph& g, PaintTarget kind, const cls_GeneralSettings& c)
{
    // Print ignores the user's colours: white glass, grey grid, everything else black. Screen and
    // export use the settings' colours.
    if (kind == PaintTarget::Print) {
        g.SetColor(clsGraph::ElemBackground, kWhite);
        for (int e : {clsGraph::ElemXMajorGrid, clsGraph::ElemYMajorGrid})
            g.SetColor(e, bwRGB(180, 180, 180));
        for (int e : {clsGraph::ElemFrame, clsGraph::ElemXAxis, clsGraph::ElemYAxis, clsGraph::ElemXLabels,
                      clsGraph::ElemYLabels, clsGraph::ElemTrace1Lines})
            g.SetColor(e, kBlack);
        return;
    }
    g.SetColor(clsGraph::ElemBackground, colour(c.GlassColour()));
    for (int e : {clsGraph::ElemFrame, clsGraph::ElemXAxis, clsGraph::ElemYAxis})
        g.SetColor(e, colour(c.ScaleColour()));
    for (int e : {clsGraph::ElemXLabels, clsGraph::ElemYLabels})
        g.SetColor(e, colour(c.ScaleTextColour()));
    for (int e : {clsGraph::ElemXMajorGrid, clsGraph::ElemYMajorGrid})
        g.SetColor(e, colour(c.GridColour()));
    g.SetColor(clsGraph::ElemTrace1Lines, colour(c.TraceColour()));
}

// Signals at the unit's base rate or faster are drawn as lines; slower signals are drawn as bars.
int traceType(double sampleRate)
{
    return sampleRate >= cls_DSO::kBaseRate ? clsGraph::TraceLines : clsGraph::TraceBars;
}

void paintOverview(GraphSurface& s, PaintTarget kind, cls_DSO& dso, const cls_GeneralSettings& colours,
                   const QRectF& strip, clsGraph& g)
{
    g.SetPaintObject(&s);
    g.SetViewPort(static_cast<float>(strip.left()), static_cast<float>(strip.top()),
                  static_cast<float>(strip.width()), static_cast<float>(strip.height()), false);
    g.SetGraphType({traceType(dso.FullSignalSRate())});
    // The x axis spans the whole full signal, from its first to its last time.
    g.SetGraphRange(0, dso.FullSignalStart(), dso.FullSignalEnd() - dso.FullSignalStart());
    const double a = std::abs(dso.FullSignalMin()) + std::abs(dso.FullSignalMax());
    // The y range gets a margin of a quarter of a on each side. Example: min −1 V and max 2 V give
    // a = 3, so the range runs from −1.75 V over a height of 4.5 V, up to 2.75 V.
    g.SetGraphRange(1, dso.FullSignalMin() - 0.25 * a, 1.5 * a);
    g.SetSegmentDelimiter(true, -1, 0);
    g.SetAxisFormat(0, true, false, false, 0, 0, 0, 0, 0, 0, -1, -1);
    g.SetAxisFormat(1, true, false, false, 0, 0, 0, 0, 0, 0, -1, -1);
    if (kind != PaintTarget::Print)
        g.SetColor(clsGraph::ElemTrace1Lines, colour(colours.TraceColour()));
    g.PaintGraph(dso.Full_Signal());

    // The zoomed interval.
    double x1 = 0, x2 = 0, y = 0;
    // The rectangle marks the active view, which is the zoom view here, from XPos to XPos plus the
    // span. Only the x results are used.
    const int s1 = g.ConvertToViewPoint(dso.XPos(), dso.FullSignalMin(), x1, y);
    const int s2 = g.ConvertToViewPoint(dso.XPos() + dso.HorizontalSpan(), dso.FullSignalMin(), x2, y);
    // If either edge cannot be mapped, the strip gets no rectangle.
    if (s1 >= clsGraph::StatusBadAxis || s2 >= clsGraph::StatusBadAxis)
        return;
    if (kind == PaintTarget::Print)
        s.setPen(bwRGB(128, 128, 128), 60, 0);
    else
        s.setPen(kWhite, 2, 0);
    s.setRasterMode(13);
    s.drawRect(QRectF(QPointF(x1, strip.top()), QPointF(x2, strip.bottom())));
    // Resets the pen so later drawing does not inherit the rectangle's pen.
    s.setPen(kBlack, 1, 0);
}

void paintMain(GraphSurface& s, cls_DSO& dso, const ScopeOverlays& texts, const QRectF& vp, clsGraph& g)
{
    g.SetPaintObject(&s);
    g.SetViewPort(static_cast<float>(vp.left()), static_cast<float>(vp.top()), static_cast<float>(vp.width()),
                  static_cast<float>(vp.height()), false);
    g.SetGraphType({traceType(dso.SignalSRate())});
    const double vSpan = dso.VerticalSpan();
    // The left edge comes from the caller's texts.xPos, not from dso.XPos().
    g.SetGraphRange(0, texts.xPos, dso.HorizontalSpan());
    // The range is centred on YPos. Example: an 8 V span at YPos 0 runs from −4 V over 8.008 V.
    g.SetGraphRange(1, dso.YPos() - vSpan / 2, 1.001 * vSpan);
    g.SetSegmentDelimiter(true, -1, 0);
    // Grid spacing is span divided by divisions. Example: a 1 ms span over 10 divisions gives a
    // 0.1 ms grid.
    g.SetAxisFormat(0, true, false, false, 0, 0, 1, 1, 0, 0, static_cast<float>(dso.DisplayHGridWidth()), -1);
    g.SetAxisFormat(1, true, false, false, 0, 1, 1, 1, 0, 0, static_cast<float>(dso.DisplayVGridWidth()), -1);
    g.SetAxisTextFormat(1, 1, QStringLiteral("0.000"), QStringLiteral(" V "));
    g.PaintGraph(dso.ASignal());
}

// ---- overlays -------------------------------------------------------------------------------

PlacedMarker marker(const QString& picture, QPointF topLeft)
{
    return PlacedMarker{QRectF(topLeft, IconTwips(picture)), picture, true};
}

// Statuses at or above StatusBadAxis give no usable position, so nothing is placed for them.
bool meaningless(int status)
{
    return status >= clsGraph::StatusBadAxis;
}

void placeTriggerMarkers(ScopePlacement& p, cls_DSO& dso, clsGraph& main, clsGraph& overview, bool zoomed,
                         bool& levelInView, double& levelY)
{
    const QRectF& g = p.main;
    double x = 0, y = 0;
    // Only the vertical result matters here; the left edge is passed as the time. The status bits
    // pick a normal, too-high or too-low marker.
    int st = main.ConvertToViewPoint(main.XLeft(), dso.TrigLevel(), x, y, 1, true);
    levelInView = false;
    // A zero-height y axis places no level marker, and the trigger line stays hidden.
    if (!(st & clsGraph::StatusBadAxis) && main.YHeight(1) != 0) {
        const QSizeF m = IconTwips(QStringLiteral("TrigLevel"));
        if (st & clsGraph::StatusAbove) {
            p.trigLevel = marker(QStringLiteral("TrigTooHigh"), {g.right(), g.top()});
        } else if (st & clsGraph::StatusBelow) {
            p.trigLevel = marker(QStringLiteral("TrigTooLow"), {g.right(), g.bottom() - m.height()});
        } else {
            // Only this case reports the level as in view and hands its y to PaintScope for the
            // trigger line.
            p.trigLevel = marker(QStringLiteral("TrigLevel"), {g.right(), y - m.height() / 2});
            levelInView = true;
            levelY = y;
        }
    }

    // The trigger sits at time 0. Outside the view, an early or late marker is pinned to the
    // matching edge; inside, the marker is centred on the trigger's x.
    st = main.ConvertToViewPoint(0, 0, x, y, 1, true);
    if (!meaningless(st)) {
        const QSizeF m = IconTwips(QStringLiteral("TrigPosition"));
        if (st & clsGraph::StatusLeft)
            p.trigPos[0] = marker(QStringLiteral("TrigTooEarly"), {g.left(), g.top()});
        else if (st & clsGraph::StatusRight)
            p.trigPos[0] = marker(QStringLiteral("TrigTooLate"), {g.right() - m.width(), g.top()});
        else
            p.trigPos[0] = marker(QStringLiteral("TrigPosition"), {x - m.width() / 2, g.top()});
    }
    // The overview gets a plain position marker, with no early or late variant.
    if (zoomed) {
        st = overview.ConvertToViewPoint(0, 0, x, y, 1, true);
        if (!meaningless(st)) {
            const QSizeF m = IconTwips(QStringLiteral("TrigPosition"));
            p.trigPos[1] = marker(QStringLiteral("TrigPosition"), {x - m.width() / 2, p.overview.top()});
        }
    }
}

struct CursorLine {
    bool visible = false;
    bool dashed = false;
    QPointF from, to;
    bool mark = false;
    QPointF markAt;
};

void placeCursors(ScopePlacement& p, cls_DSO& dso, clsGraph& main, clsGraph& overview, bool zoomed,
                  std::array<CursorLine, 2>& lines)
{
    const QRectF& g = p.main;
    const int mode = dso.CursorMode();
    // Only cursor modes 1 and 2 place anything; in other modes the lines stay invisible and the
    // handles stay default.
    if (mode != 1 && mode != 2)
        return;
    const QString names[2] = {QStringLiteral("VCursorA"), QStringLiteral("VCursorB")};
    for (int c = 0; c < 2; ++c) {
        const QSizeF m = IconTwips(names[c]);
        double x = 0, y = 0;
        CursorLine& line = lines[static_cast<std::size_t>(c)];
        PlacedMarker& handle = p.cursor[static_cast<std::size_t>(c)];
        // Level cursors are horizontal lines across the graph at each cursor voltage, with the
        // handle at the right edge. The handle is still placed when the line is hidden for lying
        // above or below the graph.
        if (mode == 2) {
            const int st = main.ConvertToViewPoint(main.XLeft(), dso.CursorVoltage(c), x, y, 1, true);
            if (st & clsGraph::StatusBadAxis)
                continue;
            handle = marker(names[c], {g.right(), y - m.height() / 2});
            line.visible = !(st & (clsGraph::StatusAbove | clsGraph::StatusBelow));
            line.from = {g.left(), y};
            line.to = {g.right(), y};
            continue;
        }
        // Time cursors are vertical lines. Outside the view, the handle picture gets an Early or
        // Late suffix and the line is hidden.
        const int st = main.ConvertToViewPoint(dso.CursorTime(c), dso.CursorVoltage(c), x, y, 1, true);
        if (meaningless(st))
            continue;
        QString picture = names[c];
        if (st & clsGraph::StatusLeft)
            picture += QStringLiteral("Early");
        else if (st & clsGraph::StatusRight)
            picture += QStringLiteral("Late");
        // Handles sit above the graph's top edge, centred on the cursor's x.
        handle = marker(picture, {x - m.width() / 2, g.top() - m.height()});
        // B steps down below the graph's top edge when the two handles would overlap.
        if (c == 1 && p.cursor[0].visible && std::abs(p.cursor[0].rect.left() - handle.rect.left()) < m.width())
            handle.rect.moveTop(g.top());
        line.visible = !(st & (clsGraph::StatusLeft | clsGraph::StatusRight));
        line.from = {x, g.top()};
        line.to = {x, g.bottom()};
        // An invalid cursor draws a dashed line.
        line.dashed = !dso.CursorValid(c);
        // The short tick at the trace voltage needs status 0, meaning inside on both axes, and a
        // valid cursor.
        line.mark = st == 0 && dso.CursorValid(c);
        line.markAt = {x, y};
        if (zoomed) {
            const int fs = overview.ConvertToViewPoint(dso.CursorTime(c), 0, x, y, 1, true);
            if (fs <= 15)
                p.fullCursor[static_cast<std::size_t>(c)] =
                    marker(names[c], {x - m.width() / 2, p.overview.top() - m.height()});
        }
    }
}

void drawCursorTexts(GraphSurface& s, const ScopePlacement& p, const ScopeOverlays& t, BwColor textColour,
                     BwColor colourB)
{
    // Rows start 100 twips below the area top; the second row is one text height plus 25 lower.
    const double top = p.area.top() + 100;
    const double h = s.textHeight(QStringLiteral("A"));
    drawTextAt(s, {p.main.left(), top}, t.cursorText[0], kCursorA);
    drawTextAt(s, {p.main.left(), top + h + 25}, t.cursorText[1], colourB);
    // The difference column starts 2400 twips right of the graph's left edge. The second Δ appears
    // only with showDelta2, but the second difference text is drawn in every case.
    const double deltaLeft = p.main.left() + 2400;
    drawTextAt(s, {deltaLeft, top}, kDelta, textColour);
    const double textLeft = deltaLeft + s.textWidth(kDelta);
    drawTextAt(s, {textLeft, top}, t.cursorText[2], textColour);
    if (t.showDelta2)
        drawTextAt(s, {deltaLeft, top + h + 25}, kDelta, textColour);
    drawTextAt(s, {textLeft, top + h + 25}, t.cursorText[3], textColour);
}

} // namespace

// The font all overlay texts return to after any temporary font.
QFont OverlayFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    return font;
}

// Example: a 16 by 16 pixel icon becomes 240 by 240 twips.
QSizeF IconTwips(const QString& key)
{
    return QSizeF(bw::art::instIconSize(key)) * kTwipsPerArtPixel;
}

// Margins are 800 on the left and 600 below. The top margin is 800 with cursors and 400 without;
// the right margin is 2400 with measurements and 400 without. Example: a 10000 by 6000 area,
// cursors on, measurements off, zoomed, gives a 1200 strip, overview (800, 800, 8800, 800) and
// main (800, 2000, 8800, 3400).
void LayoutViewPorts(const QRectF& area, int cursorMode, bool measurementsOn, bool zoomOn, QRectF& main,
                     QRectF& overview)
{
    const double L = area.left(), T = area.top(), W = area.width(), H = area.height();
    const double q = cursorMode != 0 ? 800 : 400;
    const double m = measurementsOn ? 2400 : 400;
    const double strip = cls_DSO::ZoomWindowPercentHeight() * H;
    if (zoomOn) {
        main = QRectF(L + 800, T + q + strip, W - 800 - m, H - strip - q - 600);
        overview = QRectF(L + 800, T + q, W - 800 - 400, strip - 400);
    } else {
        main = QRectF(L + 800, T + q, W - 800 - m, H - q - 600);
        // With no zoom the overview is an empty rectangle.
        overview = QRectF();
    }
}

ScopePlacement PaintScope(GraphSurface& s, const QRectF& area, PaintTarget kind, bool overlays, cls_DSO& dso,
                          const cls_GeneralSettings& colours, const ScopeOverlays& texts, clsGraph& mainGraph,
                          clsGraph& overviewGraph)
{
    ScopePlacement p;
    p.area = area;
    const bool zoomed = dso.IsZoomWindowOn();
    LayoutViewPorts(area, dso.CursorMode(), dso.MeasurementsOn(), zoomed, p.main, p.overview);
    const bool print = kind == PaintTarget::Print;

    applyColours(mainGraph, kind, colours);
    applyColours(overviewGraph, kind, colours);
    // In print nothing is drawn around the viewports.
    if (!print)
        FillAround(s, area, {p.overview, p.main}, colour(colours.BorderColour()));
    s.setFont(axisFont());

    // Painting sets each graph's viewport and ranges. The marker placement below converts through
    // those graphs, so it must come after painting.
    if (zoomed)
        paintOverview(s, kind, dso, colours, p.overview, overviewGraph);
    paintMain(s, dso, texts, p.main, mainGraph);

    // The maker's emblem in the bottom left corner, left of the volts-per-division text.
    const QSizeF logo = IconTwips(QStringLiteral("LogoMark"));
    drawMarker(s, PlacedMarker{QRectF(QPointF(area.left(), area.bottom() - 100 - logo.height()), logo),
                               QStringLiteral("LogoMark"), true});

    // Overlay placement, then drawing in the order of the export.
    bool levelInView = false;
    double levelY = 0;
    // A level outside the view leaves levelInView false, and the trigger line is skipped.
    placeTriggerMarkers(p, dso, mainGraph, overviewGraph, zoomed, levelInView, levelY);
    std::array<CursorLine, 2> lines;
    placeCursors(p, dso, mainGraph, overviewGraph, zoomed, lines);

    s.setFont(OverlayFont());
    const QRectF& g = p.main;
    const double textHeight = s.textHeight(QStringLiteral("A"));
    const QRectF trigText = textRect(s, texts.trigText);
    // Centred under the graph, 75 twips below it.
    p.trigText = trigText.translated(g.center().x() - trigText.width() / 2, g.bottom() + 75);
    // Scale texts: in print a little larger.
    QFont scaleFont = OverlayFont();
    // The scale texts are measured in the same 10 pt print font they are drawn in later, so the
    // right-aligned one lines up.
    if (print)
        scaleFont.setPointSizeF(10);
    s.setFont(scaleFont);
    for (int i = 0; i < 2; ++i) {
        const QRectF r = textRect(s, texts.scaleText[static_cast<std::size_t>(i)]);
        const double left = i == 0 ? g.left() : g.right() - r.width();
        // The first scale text sits at the graph's left edge; the second is right-aligned to its
        // right edge. Both are 150 twips above the area bottom.
        p.scaleText[static_cast<std::size_t>(i)] = r.translated(left, area.bottom() - 150 - r.height());
    }
    s.setFont(OverlayFont());
    if (texts.clipping) {
        QFont warn = OverlayFont();
        warn.setPointSizeF(12);
        s.setFont(warn);
        const QRectF r = textRect(s, kClipWarning);
        p.clipWarning = r.translated(g.center() - r.center());
        s.setFont(OverlayFont());
    }
    // Without overlays only the graphs and the logo are drawn, but every rectangle in p is already
    // set.
    if (!overlays)
        return p;

    const BwColor textColour = print ? kBlack : colour(colours.ScaleTextColour());
    const BwColor colourB = kind == PaintTarget::Screen ? kCursorBScreen : kCursorBExport;

    // The trigger level line is drawn only on screen, only while the caller asks for it, and only
    // with the level in view.
    if (kind == PaintTarget::Screen && texts.trigLine && levelInView) {
        s.setPen(kTriggerLine, 1, 0);
        s.setRasterMode(13);
        s.drawLine({g.left(), levelY}, {g.right(), levelY});
    }
    drawMarker(s, p.trigLevel);
    drawMarker(s, p.trigPos[0]);
    drawMarker(s, p.trigPos[1]);

    s.setFont(scaleFont);
    for (int i = 0; i < 2; ++i)
        drawTextAt(s, p.scaleText[static_cast<std::size_t>(i)].topLeft(), texts.scaleText[static_cast<std::size_t>(i)],
                   textColour);
    s.setFont(OverlayFont());

    if (dso.CursorMode() == 1 || dso.CursorMode() == 2) {
        // Print scales every cursor pen width by 15.
        const double onePixel = print ? 15 : 1;
        for (int c = 0; c < 2; ++c) {
            const CursorLine& line = lines[static_cast<std::size_t>(c)];
            const BwColor lineColour = c == 0 ? kCursorA : colourB;
            if (line.visible) {
                s.setPen(lineColour, onePixel, line.dashed ? 1 : 0);
                s.setRasterMode(13);
                s.drawLine(line.from, line.to);
            }
            if (line.mark) {
                // The tick is 150 twips wide, 75 on each side of the trace point, and thicker on
                // screen than in exports or print.
                s.setPen(lineColour, (kind == PaintTarget::Screen ? 3 : 2) * onePixel, 0);
                s.drawLine(line.markAt - QPointF(75, 0), line.markAt + QPointF(75, 0));
            }
        }
        // Resets the pen before the handles and texts.
        s.setPen(kBlack, 1, 0);
        for (const PlacedMarker& m : p.fullCursor)
            drawMarker(s, m);
        for (const PlacedMarker& m : p.cursor)
            drawMarker(s, m);
        drawCursorTexts(s, p, texts, textColour, colourB);
    }

    if (dso.MeasurementsOn()) {
        double top = g.top();
        // The measurement column starts past the width of the trigger level marker plus 100, so
        // the two do not overlap. Each line is placed one text height plus 80 below the one
        // before.
        const double left = g.right() + IconTwips(QStringLiteral("TrigLevel")).width() + 100;
        for (const QString& text : texts.measText) {
            drawTextAt(s, {left, top}, text, textColour);
            top += textHeight + 80;
        }
    }

    const QRectF state = textRect(s, texts.stateText);
    // Right-aligned 150 twips from the area's right edge, on the same top as the cursor texts.
    drawTextAt(s, {area.right() - 150 - state.width(), area.top() + 100}, texts.stateText, textColour);
    drawTextAt(s, p.trigText.topLeft(), texts.trigText, textColour);

    // Drawn last in 12 pt red so it lies over the trace and all other overlays. It uses the
    // position measured in the same font.
    if (texts.clipping) {
        QFont warn = OverlayFont();
        warn.setPointSizeF(12);
        s.setFont(warn);
        drawTextAt(s, p.clipWarning.topLeft(), kClipWarning, bwRGB(255, 0, 0));
        s.setFont(OverlayFont());
    }
    return p;
}

} // namespace bw::scope
