#pragma once
// The scope display's painting procedure: the main graph, the overview strip of a
// zoomed view, the logo and the overlays (trigger and cursor markers, cursor lines,
// the scale, state, trigger, cursor and measurement texts, the clipping warning),
// drawn into any graph surface: the window's picture, an off-screen image for
// export, or the trace area of a print document. Everything is laid out in the
// surface's paint units (twips).

#include "GraphSurface.h"

#include <QRectF>
#include <QString>

#include <array>

class clsGraph;
class cls_DSO;
class cls_GeneralSettings;

namespace bw::scope {

enum class PaintTarget {
    Screen,  // the window's own picture: display colours, the trigger level line while it shows
    Picture, // an off-screen picture (image export): display colours
    Print,   // a print document: the printing colours, overlays always drawn
};

// The captions and flags of the window's overlay labels, as the window keeps them.
struct ScopeOverlays {
    QString stateText = QStringLiteral("Stopped");
    QString trigText = QStringLiteral("Normal - Rising - Signal In");
    std::array<QString, 2> scaleText{QStringLiteral("-- V/div"), QStringLiteral("-- ms/div")};
    // Cursor A, cursor B, the two difference lines.
    std::array<QString, 4> cursorText{QStringLiteral("Cursor A: "), QStringLiteral("Cursor B: "), QString(),
                                      QString()};
    bool showDelta2 = true;
    std::array<QString, 4> measText{QStringLiteral("Freq:"), QStringLiteral("Pk-Pk:"), QStringLiteral("RMS:"),
                                    QStringLiteral("Cycle RMS:")};
    bool trigLine = false; // the trigger level line (on screen only)
    bool clipping = false; // the clipping warning
    double xPos = 0;       // the window's X position: the left edge of the view, in seconds
};

// A picture placed over the display.
struct PlacedMarker {
    QRectF rect;     // paint units
    QString picture; // instrument icon key
    bool visible = false;
};

// Where the display's parts landed, in paint units of the target.
struct ScopePlacement {
    QRectF area;
    QRectF main;     // main graph view port
    QRectF overview; // overview strip; empty while the zoom window is off
    PlacedMarker trigLevel;
    std::array<PlacedMarker, 2> trigPos;    // main graph, overview strip
    std::array<PlacedMarker, 2> cursor;     // cursor A and B handles
    std::array<PlacedMarker, 2> fullCursor; // cursor A and B in the overview strip
    std::array<QRectF, 2> scaleText;        // volts and time per division
    QRectF trigText;                        // the trigger description
    QRectF clipWarning;                     // empty while hidden
};

// The view ports of the main graph and the overview strip in `area`: cursors need
// room for two text lines on top, measurements a column on the right.
void LayoutViewPorts(const QRectF& area, int cursorMode, bool measurementsOn, bool zoomOn, QRectF& main,
                     QRectF& overview);

// Draws the display into `target` inside `area`. The two graph objects are set up
// for this target and keep that set-up afterwards (the window converts mouse
// positions with the ones it paints its own picture with). `overlays` false leaves
// out the texts, markers and cursors (they are drawn on screen and into print
// documents always). Returns where everything was placed.
ScopePlacement PaintScope(GraphSurface& target, const QRectF& area, PaintTarget kind, bool overlays, cls_DSO& dso,
                          const cls_GeneralSettings& colours, const ScopeOverlays& texts, clsGraph& mainGraph,
                          clsGraph& overviewGraph);

// The label font of the overlays (bold sans-serif, 8.25 points).
QFont OverlayFont();
// An instrument icon's size in paint units (twips: 15 per pixel of its drawing).
QSizeF IconTwips(const QString& key);

} // namespace bw::scope
