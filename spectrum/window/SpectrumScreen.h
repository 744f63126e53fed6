#pragma once
// The window's display of the spectrum, repainted for every spectrum the unit
// sends. It keeps two images of the device's pixels:
// - the backdrop (what does not follow the spectrum's data, see SpectrumLayers),
//   drawn again only when something it shows changes: the size, the pixel
//   density, the settings behind the scale and setting texts, the colours, the
//   fonts;
// - the frame, the display as it stands, brought up to date where a new scene
//   changes it: the parts of the plot around the bins that changed (the columns
//   of the lines on either side, the rows they reach old and new), and the
//   overlay (captions, markers, readouts, handles) when it changed or the trace
//   changed under it. There the backdrop is copied back and the trace, the frame
//   and the overlay are drawn again, clipped to those parts, in the order of the
//   whole display, so the frame always has the pixels of PaintSpectrum drawing
//   the whole display at once. The trace is drawn in pieces, each from a little
//   before its parts to a little after, which is where its pixels there come
//   from; the overlay's drawings are kept, and those reaching a part are drawn
//   again.
// A paint copies the part asked for out of the frame; render() tells the window
// which part changed, so that it repaints only that. Images and paper do not
// come here: they are drawn whole.

#include "BoundsSurface.h"
#include "SpectrumPainter.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QRegion>

#include <vector>

class QPainter;
class clsGraph;

namespace bw {

class SpectrumScreen {
public:
    // Brings the frame up to date with `scene`, for a device of `devicePixels`
    // at `dpr` device pixels per logical pixel, the display covering `area`
    // (twips, `tpp` twips per logical pixel). Returns the logical pixels that
    // changed.
    QRegion render(clsGraph& graph, QSize devicePixels, double dpr, const QRectF& area, const SpectrumScene& scene,
                   double tpp);

    // Paints `region` (logical pixels) of the display into the painter's device,
    // which it covers whole (the plot widget, or an image of its size): copied
    // from the frame, brought up to date first. A device of other pixels (a
    // picture, a printer, a painter scaled or blending) gets the display drawn
    // whole. Returns what changed outside `region`, to be repainted too.
    QRegion paint(QPainter& painter, const QRegion& region, clsGraph& graph, const QRectF& area,
                  const SpectrumScene& scene, double tpp);

    // The display as it stands, in device pixels.
    const QImage& frame() const { return frame_; }

    // Drops the backdrop and the frame: the next render draws both again.
    void invalidate() { valid_ = false; }
    // How many times the backdrop was drawn.
    int backdropsDrawn() const { return backdropsDrawn_; }

private:
    // What the backdrop was drawn for.
    struct Key {
        QSize devicePixels;
        double dpr = 0;
        QRectF area;
        double tpp = 0;
        QFont font; // the application's, which the display's fonts derive from
        SpectrumScene scene;
    };
    bool sameKey(const Key& key) const;
    // Takes `spectrum` (whose frequencies rise when `sorted`) as the frame's, and
    // returns the parts of the plot (device pixels, columns apart, left to right)
    // where the trace changes from the frame's spectrum before, within `zone`.
    std::vector<QRect> takeSpectrum(const SignalArray& spectrum, bool sorted, const QRect& zone);
    // The device row of a level on the plot, and of each of `levels`.
    int rowOf(double level) const;
    std::vector<int> rowsOf(const std::vector<double>& levels) const;
    // The points of `spectrum` (first, count) to draw so as to give the trace's
    // pixels in `columns`; `sorted`: its frequencies rise.
    std::pair<long, long> pointsFor(const SignalArray& spectrum, bool sorted, const QRect& columns) const;
    // A piece of the trace: the points (first, count) that give its pixels in
    // the rectangles.
    struct Piece {
        std::pair<long, long> points;
        std::vector<QRect> rects;
    };
    std::vector<Piece> pieces(const SignalArray& spectrum, bool sorted, std::vector<QRect> rects) const;

    QImage backdrop_;
    QImage frame_;
    bool valid_ = false;
    Key key_;
    // What the frame shows: the scene (its spectrum copied, the pointer left
    // out), the overlay's drawings and the device pixels they cover.
    SpectrumScene shown_;
    SignalArray shownSpectrum_{1};
    BoundsSurface::Recording overlayDrawn_;
    std::vector<QRect> overlay_;
    // The device columns of the frame's spectrum's points and the rows of its
    // levels, when worked out (empty: not yet).
    std::vector<int> columns_, shownRows_;
    bool binsApart_ = false; // the points lie a device pixel apart or more
    std::vector<long> changedBins_; // of the new spectrum (kept for its room)
    // Device pixels of a point on the plot: x = xAt_ + Hz * xPerHz_, y = yAt_ - dBV * yPerDb_.
    double xAt_ = 0, xPerHz_ = 0, yAt_ = 0, yPerDb_ = 0;
    int backdropsDrawn_ = 0;
};

} // namespace bw
