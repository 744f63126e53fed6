#pragma once
// The window's repaint of the spectrum display, done for every spectrum the unit
// sends. The backdrop (what does not follow the spectrum's data, see
// SpectrumLayers) is kept as an image of the device's pixels and drawn again
// only when something it shows changes: the size, the pixel density, the
// settings behind the scale and setting texts, the colours, the fonts. A repaint
// copies it in one pass and draws the data over it; the pixels are those of
// PaintSpectrum drawing the whole display at once. Images and paper do not come
// here: they are drawn whole.

#include "SpectrumPainter.h"

#include <QFont>
#include <QImage>
#include <QRectF>

class QPainter;
class clsGraph;

namespace bw {

class SpectrumScreen {
public:
    // Paints the display into `area` (twips) of the painter's device, which it
    // covers whole: the plot widget, or an image of its size. `tpp`: twips per
    // logical pixel.
    void paint(QPainter& painter, clsGraph& graph, const QRectF& area, const SpectrumScene& scene, double tpp);

    // Drops the backdrop: the next repaint draws it again.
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

    QImage backdrop_; // kept for the next backdrop of its size
    bool valid_ = false;
    Key key_;
    int backdropsDrawn_ = 0;
};

} // namespace bw
