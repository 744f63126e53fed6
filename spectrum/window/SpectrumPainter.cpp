#include "SpectrumPainter.h"

#include "Artwork.h"
#include "FillAround.h"
#include "clsGraph.h"

#include <QGuiApplication>
#include <QHash>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

namespace bw {
namespace {

// Layout in paint units (twips on the screen and on paper).
constexpr double kPlotLeft = 800, kPlotRight = 400, kPlotBottom = 600;
constexpr double kPlotTopCursors = 950, kPlotTopPlain = 300;
constexpr double kTextTop = 50, kTextGap = 10, kBottomTextLift = 150, kSpanRight = 400, kVScaleGap = 400;
constexpr double kReadoutsFromRight = 4500, kDeltasFromRight = 1500;
constexpr double kCaptionInset = 60;
constexpr double kMarkReach = 75; // level marks and the maximum crosshair, each way
constexpr double kLogoWidth = 760, kLogoLift = 100;
constexpr double kPrintFrameWidth = 20;
constexpr double kDocumentUnitsPerPixel = 15; // pictures and pens on paper as at 96 dots per inch

constexpr BwColor kCursorColour[2] = {bwRGB(255, 0, 0), bwRGB(0, 128, 0)};
constexpr BwColor kCursorBPrinted = bwRGB(0, 153, 51);
constexpr BwColor kMaxColour = bwRGB(0, 255, 255);
constexpr BwColor kWarningColour = bwRGB(255, 0, 0);
constexpr BwColor kBlack = bwRGB(0, 0, 0);
constexpr BwColor kWhite = bwRGB(255, 255, 255);
constexpr BwColor kPrintGrid = bwRGB(180, 180, 180);
constexpr BwColor kPrintFrame = bwRGB(200, 200, 200);

const QString kWarning = QStringLiteral("Warning! The input signal is clipping!");
// The Greek capitals the readouts stand behind: delta, delta, sigma.
const QString kDelta = QString(QChar(0x0394));
const QString kSigma = QString(QChar(0x03A3));

// The texts of SettingDisp(0..5) and CursorText(0..8), in the order of their indexes.
std::array<QString, 6> settingTexts(const SpectrumScene& s)
{
    const auto& t = s.scaleTexts;
    return {t.vref, t.vscale, t.center, t.span, t.sweep, t.average};
}

std::array<QString, 9> cursorTexts(const SpectrumScene& s)
{
    const auto& t = s.cursorTexts;
    return {t.cursorA, t.cursorB, t.levelDifference, t.frequencyDifference, kDelta, kDelta, kSigma, t.bandPower,
            t.maximum};
}

QFont sized(double points, bool bold)
{
    QFont f = QGuiApplication::font();
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A picture of the artwork rendered for the device pixels it covers, kept for reuse.
QImage picture(const QString& key, const QRectF& target, const GraphSurface& surface)
{
    const bool isLogo = key == QLatin1String("NKLogo");
    const QSize logical = isLogo ? art::logoSize() : art::instIconSize(key);
    if (logical.isEmpty())
        return {};
    const double devicePixels = target.width() / surface.unitsPerDevicePixel();
    const qreal dpr = std::max(1.0, std::ceil(devicePixels / logical.width()));
    static QHash<QString, QImage> cache;
    const QString id = key + QLatin1Char('@') + QString::number(dpr);
    auto it = cache.find(id);
    if (it == cache.end())
        it = cache.insert(id, (isLogo ? art::logo(logical, dpr) : art::instIcon(key, dpr)).toImage());
    return *it;
}

void drawPicture(GraphSurface& surface, const QString& key, const QRectF& target)
{
    const QImage image = picture(key, target, surface);
    if (!image.isNull())
        surface.drawImage(target, image);
}

void drawText(GraphSurface& surface, const QString& text, const QRectF& at, const QFont& font, BwColor colour)
{
    if (text.isEmpty())
        return;
    surface.setFont(font);
    surface.setTextColor(colour);
    surface.setCurrentPos(at.topLeft());
    surface.drawText(text);
}

// The colours of the drawing elements: the display colours, or black on white for paper.
void setGraphColours(clsGraph& graph, const SpectrumColours& c, bool print)
{
    if (print) {
        // Pens on paper are given in paint units: hairlines would vanish on a printer.
        graph.SetColor(clsGraph::ElemBackground, kWhite);
        for (int e : {clsGraph::ElemFrame, clsGraph::ElemXAxis, clsGraph::ElemYAxis})
            graph.SetColor(e, kBlack, 15);
        for (int e : {clsGraph::ElemXLabels, clsGraph::ElemYLabels})
            graph.SetColor(e, kBlack);
        for (int e : {clsGraph::ElemXMajorGrid, clsGraph::ElemYMajorGrid})
            graph.SetColor(e, kPrintGrid, 8);
        graph.SetColor(clsGraph::ElemTrace1Lines, kBlack, 15);
        return;
    }
    graph.SetColor(clsGraph::ElemBackground, c.glass);
    for (int e : {clsGraph::ElemFrame, clsGraph::ElemXAxis, clsGraph::ElemYAxis})
        graph.SetColor(e, c.scale);
    for (int e : {clsGraph::ElemXMajorGrid, clsGraph::ElemYMajorGrid})
        graph.SetColor(e, c.grid);
    for (int e : {clsGraph::ElemXLabels, clsGraph::ElemYLabels})
        graph.SetColor(e, c.scaleText);
    graph.SetColor(clsGraph::ElemTrace1Lines, c.trace, 1, 0, 13);
}

// Pens of the markers are sized in pixels; paper takes paint units.
void setMarkerPen(GraphSurface& surface, BwColor colour, double pixels, int style, double unitsPerPixel)
{
    surface.setPen(colour, surface.kind() == GraphSurface::PrinterDocument ? pixels * unitsPerPixel : pixels, style);
    surface.setRasterMode(13);
}

void paintCursorMarkers(GraphSurface& surface, const SpectrumLayout& L, const SpectrumScene& s, SpectrumTarget target,
                        double upp)
{
    const bool screen = target == SpectrumTarget::Screen;
    for (std::size_t c = 0; c < 2; ++c) {
        const int status = L.cursorStatus[c];
        const QPointF p = L.cursorPoint[c];
        if (status & (clsGraph::StatusLeft | clsGraph::StatusRight))
            continue; // off the plot sideways: no line, no mark
        const BwColor colour = !screen && c == 1 ? kCursorBPrinted : kCursorColour[c];
        // On the screen a cursor without a reading shows a dashed line.
        setMarkerPen(surface, colour, 1, screen && !s.cursorValid[c] ? 1 : 0, upp);
        surface.drawLine({p.x(), L.plot.top()}, {p.x(), L.plot.bottom()});
        const bool levelInside = !(status & (clsGraph::StatusAbove | clsGraph::StatusBelow));
        if (levelInside && (!screen || s.cursorValid[c])) {
            setMarkerPen(surface, colour, screen ? 3 : 2, 0, upp);
            surface.drawLine({p.x() - kMarkReach, p.y()}, {p.x() + kMarkReach, p.y()});
        }
    }
    if (L.maxShown) {
        setMarkerPen(surface, kMaxColour, 2, 0, upp);
        const QPointF m = L.maxPoint;
        surface.drawLine({m.x() - kMarkReach, m.y()}, {m.x() + kMarkReach, m.y()});
        surface.drawLine({m.x(), m.y() - kMarkReach}, {m.x(), m.y() + kMarkReach});
    }
}

void paintHandles(GraphSurface& surface, const SpectrumLayout& L, const SpectrumScene& s, SpectrumTarget target)
{
    const int front = s.frontHandle == 1 ? 1 : 0;
    for (int c : {1 - front, front}) {
        const auto i = static_cast<std::size_t>(c);
        // Images and paper show the handles of the cursors on the plot only.
        if (target != SpectrumTarget::Screen && (L.cursorStatus[i] & (clsGraph::StatusLeft | clsGraph::StatusRight)))
            continue;
        drawPicture(surface, L.handleKey[i], L.handle[i]);
    }
    if (target == SpectrumTarget::Screen && (s.arrowsOf == 0 || s.arrowsOf == 1)) {
        const auto a = static_cast<std::size_t>(2 * s.arrowsOf);
        drawPicture(surface, QStringLiteral("PeakLeft"), L.arrow[a]);
        drawPicture(surface, QStringLiteral("PeakRight"), L.arrow[a + 1]);
    }
}

// The setting texts whose entry in `which` is set.
void paintSettingTexts(GraphSurface& surface, const SpectrumLayout& L, const SpectrumScene& s, bool print,
                       const std::array<bool, 6>& which)
{
    const BwColor textColour = print ? kBlack : s.colours.scaleText;
    const QFont label = SpectrumLabelFont();
    const auto settings = settingTexts(s);
    for (std::size_t i = 0; i < settings.size(); ++i)
        if (which[i])
            drawText(surface, settings[i], L.settingText[i], label, textColour);
}

// The cursor readouts and the clipping warning.
void paintReadouts(GraphSurface& surface, const SpectrumLayout& L, const SpectrumScene& s, bool print)
{
    const BwColor textColour = print ? kBlack : s.colours.scaleText;
    if (s.cursorsOn) {
        const QFont readout = SpectrumReadoutFont();
        const auto readouts = cursorTexts(s);
        for (std::size_t i = 0; i < readouts.size(); ++i)
            drawText(surface, readouts[i], L.cursorText[i], readout, i < 2 ? kCursorColour[i] : textColour);
    }
    if (s.clipping)
        drawText(surface, kWarning, L.clipWarning, SpectrumWarningFont(), kWarningColour);
}

QRectF logoRect(const QRectF& area)
{
    const QSize logo = art::logoSize();
    const double logoHeight = kLogoWidth * logo.height() / logo.width();
    return QRectF(area.left(), area.bottom() - kLogoLift - logoHeight, kLogoWidth, logoHeight);
}

// The logo and the setting texts, in the order they are drawn: which of them the
// backdrop holds. One may be drawn before the data when it lies clear of
// everything the data draws (the trace and the frame stay on the plot, the
// captions in it, the cursor and maximum markers within their reach of it and
// their pens' width) and of those before it left to the data: then drawing it
// first changes no pixel of the display.
std::array<bool, 7> inBackdrop(const SpectrumLayout& L, const SpectrumScene& s, const QRectF& area,
                               double unitsPerPixel)
{
    const double reach = s.cursorsOn ? kMarkReach + 3 * unitsPerPixel : 2 * unitsPerPixel;
    const QRectF data = L.plot.adjusted(-reach, -reach, reach, reach);
    const double glyphs = unitsPerPixel; // what a glyph may stand out of its text's box
    std::array<QRectF, 7> parts;
    parts[0] = logoRect(area);
    for (std::size_t i = 0; i < L.settingText.size(); ++i)
        parts[i + 1] = L.settingText[i].adjusted(-glyphs, -glyphs, glyphs, glyphs);
    std::array<bool, 7> held{};
    std::vector<QRectF> leftToData{data};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        held[i] = std::none_of(leftToData.begin(), leftToData.end(),
                               [&](const QRectF& r) { return r.intersects(parts[i]); });
        if (!held[i])
            leftToData.push_back(parts[i]);
    }
    return held;
}

// Places the graph's viewport on the plot and sets its ranges; returns the plot.
QRectF placeGraph(clsGraph& graph, const QRectF& area, SpectrumTarget target, const SpectrumScene& s)
{
    const QRectF plot = SpectrumPlotRect(area, s.cursorsOn);
    // The screen and images show the set band; paper shows the band of the spectrum received.
    const double centre = target == SpectrumTarget::Document ? s.signalCenter : s.displayCenter;
    graph.SetViewPort(static_cast<float>(plot.left()), static_cast<float>(plot.top()),
                      static_cast<float>(plot.width()), static_cast<float>(plot.height()), false);
    graph.SetGraphRange(0, centre - s.hSpan / 2, s.hSpan);
    // A hair taller than the span, so that the top grid line at Vref falls inside the plot.
    graph.SetGraphRange(1, s.vref - s.vSpan, s.vSpan * 1.001);
    return plot;
}

// Sets the graph's trace type, axes and colours for the display (placed already).
void prepareGraph(clsGraph& graph, GraphSurface& surface, const SpectrumScene& s, bool print)
{
    graph.SetGraphType({clsGraph::TraceLines});
    // Segments on, broken only by a point at -1 Hz and 0 dB, where no bin lies.
    graph.SetSegmentDelimiter(true, -1, 0);
    surface.setFont(SpectrumLabelFont());
    const double xDivision = print ? s.hSpan / cls_SpectAna::NumHDivisions : s.hDivisionWidth;
    graph.SetAxisFormat(0, true, false, false, 0, 1, 1, 1, 0, 0, static_cast<float>(xDivision), -1);
    graph.SetAxisFormat(1, true, false, false, 0, 1, 1, 1, 0, 0,
                        static_cast<float>(s.vSpan / cls_SpectAna::NumVDivisions), -1);
    setGraphColours(graph, s.colours, print);
    graph.SetAxisTextFormat(1, 1, QStringLiteral("0.0"), QStringLiteral(" dB "));
    graph.SetAxisTextFormat(0, 1, QStringLiteral("0"), QStringLiteral(" Hz "));
}

} // namespace

bool SameBackdrop(const SpectrumScene& a, const SpectrumScene& b)
{
    const auto colours = [](const SpectrumColours& c) {
        return std::array{c.glass, c.grid, c.trace, c.scale, c.scaleText, c.border};
    };
    return a.displayCenter == b.displayCenter && a.hSpan == b.hSpan && a.hDivisionWidth == b.hDivisionWidth
           && a.vref == b.vref && a.vSpan == b.vSpan && a.cursorsOn == b.cursorsOn
           && settingTexts(a) == settingTexts(b) && colours(a.colours) == colours(b.colours);
}

bool SameBesidesSpectrum(const SpectrumScene& a, const SpectrumScene& b)
{
    const auto colours = [](const SpectrumColours& c) {
        return std::array{c.glass, c.grid, c.trace, c.scale, c.scaleText, c.border};
    };
    const auto cursorTexts = [](const cls_SpectAna::CursorTexts& t) {
        return std::array{t.cursorA, t.cursorB, t.levelDifference, t.frequencyDifference, t.bandPower, t.maximum};
    };
    return a.displayCenter == b.displayCenter && a.signalCenter == b.signalCenter && a.hSpan == b.hSpan
           && a.hDivisionWidth == b.hDivisionWidth && a.vref == b.vref && a.vSpan == b.vSpan
           && a.windowType == b.windowType && a.peakHold == b.peakHold && a.clipping == b.clipping
           && settingTexts(a) == settingTexts(b) && a.cursorsOn == b.cursorsOn
           && cursorTexts(a.cursorTexts) == cursorTexts(b.cursorTexts) && a.cursorFreq == b.cursorFreq
           && a.cursorLevel == b.cursorLevel && a.cursorValid == b.cursorValid && a.maxFreq == b.maxFreq
           && a.maxLevel == b.maxLevel && a.maxFindOn == b.maxFindOn && colours(a.colours) == colours(b.colours)
           && a.frontHandle == b.frontHandle && a.arrowsOf == b.arrowsOf;
}

QFont SpectrumLabelFont()
{
    // Narrow enough for "-200.0 dB " in the plot's left margin.
    QFont f = sized(8, false);
    f.setStretch(QFont::SemiCondensed);
    return f;
}

QFont SpectrumCaptionFont()
{
    return sized(8, true);
}

QFont SpectrumReadoutFont()
{
    return sized(8, true);
}

QFont SpectrumWarningFont()
{
    return sized(12, true);
}

QString WindowTypeName(int type)
{
    switch (type) {
    case 0: return QStringLiteral("Rectangular");
    case 1: return QStringLiteral("Blackman");
    case 2: return QStringLiteral("Hanning");
    default: return {};
    }
}

QRectF SpectrumPlotRect(const QRectF& area, bool cursorsOn)
{
    const double top = cursorsOn ? kPlotTopCursors : kPlotTopPlain;
    return QRectF(area.left() + kPlotLeft, area.top() + top, area.width() - kPlotLeft - kPlotRight,
                  area.height() - top - kPlotBottom);
}

SpectrumLayout LayoutSpectrum(clsGraph& graph, const QRectF& area, SpectrumTarget target, const SpectrumScene& s,
                              const SpectrumTextMeasure& measure, double unitsPerPixel)
{
    SpectrumLayout L;
    L.plot = placeGraph(graph, area, target, s);
    const QRectF& plot = L.plot;

    // Setting texts: centre and span along the bottom, sweep and averaging centred
    // between them, reference and scale at the top left.
    const QFont label = SpectrumLabelFont();
    const auto settings = settingTexts(s);
    QSizeF size[6];
    for (std::size_t i = 0; i < settings.size(); ++i)
        size[i] = settings[i].isEmpty() ? QSizeF(0, measure(QStringLiteral("0"), label).height())
                                        : measure(settings[i], label);
    const double bottomLine = area.bottom() - kBottomTextLift;
    L.settingText[2] = QRectF(QPointF(area.left() + kPlotLeft, bottomLine - size[2].height()), size[2]);
    L.settingText[3] = QRectF(QPointF(area.right() - kSpanRight - size[3].width(), bottomLine - size[3].height()),
                              size[3]);
    const double sweepLeft = plot.center().x() - (size[4].width() + size[5].width()) / 2;
    L.settingText[4] = QRectF(QPointF(sweepLeft, bottomLine - size[4].height()), size[4]);
    L.settingText[5] = QRectF(QPointF(sweepLeft + size[4].width(), bottomLine - size[5].height()), size[5]);
    L.settingText[0] = QRectF(QPointF(plot.left(), area.top() + kTextTop), size[0]);
    L.settingText[1] = s.cursorsOn
                           ? QRectF(QPointF(plot.left(), L.settingText[0].bottom() + kTextGap), size[1])
                           : QRectF(QPointF(L.settingText[0].right() + kVScaleGap, area.top() + kTextTop), size[1]);

    // Cursor readouts: A, B and the maximum in a column, the differences and the
    // band power behind their Greek letters in a column further right.
    const QFont readout = SpectrumReadoutFont();
    const auto readouts = cursorTexts(s);
    double top = area.top() + kTextTop;
    for (std::size_t i : {0, 1, 8}) {
        L.cursorText[i] = QRectF(QPointF(plot.right() - kReadoutsFromRight, top), measure(readouts[i], readout));
        top = L.cursorText[i].bottom() + kTextGap;
    }
    top = area.top() + kTextTop;
    for (const auto [letter, value] : {std::pair{4, 2}, std::pair{5, 3}, std::pair{6, 7}}) {
        QRectF& l = L.cursorText[static_cast<std::size_t>(letter)];
        QRectF& v = L.cursorText[static_cast<std::size_t>(value)];
        l = QRectF(QPointF(plot.right() - kDeltasFromRight, top), measure(readouts[static_cast<std::size_t>(letter)], readout));
        v = QRectF(l.topRight(), measure(readouts[static_cast<std::size_t>(value)], readout));
        top = std::max(l.bottom(), v.bottom()) + kTextGap;
    }

    const QSizeF warning = measure(kWarning, SpectrumWarningFont());
    L.clipWarning = QRectF(plot.center() - QPointF(warning.width() / 2, warning.height() / 2), warning);

    // Cursor handles stand above the plot, centred on their cursors; a handle
    // off the plot sideways turns into its early or late picture at the edge.
    const double upp = target == SpectrumTarget::Document ? kDocumentUnitsPerPixel : unitsPerPixel;
    const QString names[2] = {QStringLiteral("VCursorA"), QStringLiteral("VCursorB")};
    for (std::size_t c = 0; c < 2; ++c) {
        double x = 0, y = 0;
        L.cursorStatus[c] = graph.ConvertToViewPoint(s.cursorFreq[c], s.cursorLevel[c], x, y, 1, true);
        L.cursorPoint[c] = QPointF(x, y);
        QString key = names[c];
        if (L.cursorStatus[c] & clsGraph::StatusLeft)
            key += QStringLiteral("Early");
        else if (L.cursorStatus[c] & clsGraph::StatusRight)
            key += QStringLiteral("Late");
        L.handleKey[c] = key;
        const QSizeF handle = QSizeF(art::instIconSize(key)) * upp;
        L.handle[c] = QRectF(QPointF(x - handle.width() / 2, plot.top() - handle.height()), handle);
    }
    // B's handle stands inside the top edge while it would cover A's.
    if (std::abs(L.handle[1].left() - L.handle[0].left()) <= L.handle[0].width())
        L.handle[1].moveTop(plot.top());
    const QSizeF arrow = QSizeF(art::instIconSize(QStringLiteral("PeakLeft"))) * upp;
    for (std::size_t c = 0; c < 2; ++c) {
        const QRectF& h = L.handle[c];
        const double y = h.center().y() - arrow.height() / 2;
        L.arrow[2 * c] = QRectF(QPointF(h.left() - arrow.width(), y), arrow);
        L.arrow[2 * c + 1] = QRectF(QPointF(h.right(), y), arrow);
    }

    double mx = 0, my = 0;
    const int maxStatus = graph.ConvertToViewPoint(s.maxFreq, s.maxLevel, mx, my, 1, false);
    L.maxShown = s.cursorsOn && s.maxFindOn && s.maxFreq >= 0 && maxStatus == 0;
    L.maxPoint = QPointF(mx, my);
    return L;
}

SpectrumLayout PaintSpectrum(clsGraph& graph, GraphSurface& surface, const QRectF& area, SpectrumTarget target,
                             const SpectrumScene& s, double unitsPerPixel, SpectrumLayers layers,
                             const SpectrumLayout* laidOut)
{
    const bool print = target == SpectrumTarget::Document;
    const double upp = print ? kDocumentUnitsPerPixel : unitsPerPixel;
    const SpectrumTextMeasure measure = [&surface](const QString& text, const QFont& font) {
        surface.setFont(font);
        return QSizeF(surface.textWidth(text), surface.textHeight(text));
    };
    const SpectrumLayout L = laidOut ? *laidOut : LayoutSpectrum(graph, area, target, s, measure, upp);
    const bool backdrop = layers == SpectrumLayers::All || layers == SpectrumLayers::Backdrop;
    const bool trace = layers == SpectrumLayers::All || layers == SpectrumLayers::Data || layers == SpectrumLayers::Trace;
    const bool data = layers != SpectrumLayers::Backdrop && layers != SpectrumLayers::Trace; // the rest of the data
    // The logo and the setting texts this pass draws: all of them, or those of its layer.
    std::array<bool, 7> drawn;
    drawn.fill(true);
    if (layers != SpectrumLayers::All) {
        drawn = inBackdrop(L, s, area, upp);
        for (bool& d : drawn)
            d = backdrop ? d : data && !d;
    }
    std::array<bool, 6> settingsDrawn;
    std::copy(drawn.begin() + 1, drawn.end(), settingsDrawn.begin());

    if (!print && backdrop)
        FillAround(surface, area, {L.plot}, s.colours.border);
    if (backdrop || trace) {
        prepareGraph(graph, surface, s, print);
        graph.SetPaintObject(&surface);
        static const SignalArray kNoSpectrum(1);
        const SignalArray& spectrum = trace && s.spectrum ? *s.spectrum : kNoSpectrum;
        // The backdrop's graph is the background, grid, axes and labels (and a frame the trace draws again).
        graph.PaintGraph(spectrum, !backdrop);
        graph.SetPaintObject(nullptr);
    }

    const BwColor textColour = print ? kBlack : s.colours.scaleText;
    if (data) {
        // The window type at the plot's top right, "Peak Hold" below it.
        const QFont caption = SpectrumCaptionFont();
        double captionTop = L.plot.top() + kCaptionInset;
        for (const QString& text :
             {WindowTypeName(s.windowType), s.peakHold ? QStringLiteral("Peak Hold") : QString()}) {
            if (text.isEmpty())
                continue;
            const QSizeF size = measure(text, caption);
            drawText(surface, text, QRectF(QPointF(L.plot.right() - kCaptionInset - size.width(), captionTop), size),
                     caption, textColour);
            captionTop += size.height();
        }
    }

    if (drawn[0])
        drawPicture(surface, QStringLiteral("NKLogo"), logoRect(area));

    if (target != SpectrumTarget::Picture) {
        if (data && s.cursorsOn)
            paintCursorMarkers(surface, L, s, target, upp);
        paintSettingTexts(surface, L, s, print, settingsDrawn);
        if (data) {
            paintReadouts(surface, L, s, print);
            if (s.cursorsOn)
                paintHandles(surface, L, s, target);
        }
    }
    if (print && data) {
        surface.setPen(kPrintFrame, kPrintFrameWidth, 0);
        surface.drawRect(area);
    }
    return L;
}

void PaintSpectrumTrace(clsGraph& graph, GraphSurface& surface, const QRectF& area, const SpectrumScene& s,
                        const std::vector<std::pair<long, long>>& pieces, const std::function<void(std::size_t)>& before)
{
    if (!s.spectrum)
        return;
    placeGraph(graph, area, SpectrumTarget::Screen, s);
    prepareGraph(graph, surface, s, false);
    graph.SetPaintObject(&surface);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        before(i);
        graph.PaintWaveform(*s.spectrum, pieces[i].first, pieces[i].second);
    }
    graph.SetPaintObject(nullptr);
}

void PaintSpectrumFrame(clsGraph& graph, GraphSurface& surface, const QRectF& area, const SpectrumScene& s)
{
    placeGraph(graph, area, SpectrumTarget::Screen, s);
    prepareGraph(graph, surface, s, false);
    graph.SetPaintObject(&surface);
    graph.PaintFrame();
    graph.SetPaintObject(nullptr);
}

} // namespace bw
