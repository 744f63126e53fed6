#pragma once
// An instrument window's painting procedure, as printing and image export call
// it: the same procedure draws the on-screen display, an off-screen image and
// the trace area of a print document.

#include "GraphSurface.h"

#include <QRectF>
#include <QSize>

namespace bw {

class TraceSource {
public:
    virtual ~TraceSource() = default;

    // Draws the display on `target` inside `area` (paint units of the target:
    // twips). A picture target is cleared and painted in the display colours
    // over the whole area (its scale rectangle); a print document gets the
    // printing colours, and the trace goes into `area`, the free part of the
    // page. printControls also draws the overlays (texts, markers, cursors)
    // that are separate elements on screen.
    virtual void PaintSignal(GraphSurface& target, const QRectF& area, bool printControls) = 0;

    // The size of the on-screen trace display in pixels (image export's
    // "size of the instrument's trace area").
    virtual QSize TraceAreaPixels() const = 0;

    // Paints the on-screen display afresh (after an export or a print).
    virtual void RepaintTrace() = 0;
};

} // namespace bw
