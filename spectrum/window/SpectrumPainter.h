#pragma once
// PaintSignal of the spectrum analyzer: draws the display (graticule, scale
// labels, the spectrum, the setting texts, the cursor and maximum markers) into
// any graph surface: the window's plot, an exported image or a print document.
// It draws what a scene holds and nothing else, so a test can paint a scene
// into an image and probe its pixels.

#include "GraphSurface.h"
#include "SignalArray.h"
#include "cls_SpectAna.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class clsGraph;

namespace bw {

// The display colours (general settings), RGB integers.
struct SpectrumColours {
    BwColor glass = bwRGB(63, 63, 63);
    BwColor grid = bwRGB(127, 127, 127);
    BwColor trace = bwRGB(0, 255, 0);
    BwColor scale = bwRGB(127, 127, 127);
    BwColor scaleText = bwRGB(207, 207, 207);
    BwColor border = bwRGB(0, 64, 128);
};

// Everything the display shows, gathered from the model and the window
// (SameBackdrop and SameBesidesSpectrum compare its fields).
struct SpectrumScene {
    const SignalArray* spectrum = nullptr; // row 0 Hz, row 1 dBV
    double displayCenter = 0;              // the window's copy of the centre setting
    double signalCenter = 0;               // centre of the received spectrum
    double hSpan = 0, hDivisionWidth = 0;  // Hz
    double vref = 0, vSpan = 0;            // dBV at the top, dB over the ten divisions
    int windowType = 0;
    bool peakHold = false;
    bool clipping = false;
    cls_SpectAna::ScaleTexts scaleTexts;

    bool cursorsOn = false;
    cls_SpectAna::CursorTexts cursorTexts;
    std::array<double, 2> cursorFreq{}, cursorLevel{};
    std::array<bool, 2> cursorValid{};
    double maxFreq = -1, maxLevel = -1000;
    bool maxFindOn = false;

    SpectrumColours colours;

    // The window's own marker state: the handle drawn in front, and the cursor
    // whose peak-search arrows show (-1: none).
    int frontHandle = 0;
    int arrowsOf = -1;
};

enum class SpectrumTarget {
    Screen,              // the window's plot: graph, texts and every marker as the window shows them
    Picture,             // an image of the graph alone (caption and logo included)
    PictureWithControls, // an image with the window's texts and markers drawn in (image export)
    Document,            // a print document: printing colours, centred on the received spectrum
};

// Where the parts of the display land, in paint units.
struct SpectrumLayout {
    QRectF plot;
    std::array<QRectF, 6> settingText{}; // Vref, VScale, Center, Span, Sweep, averaging
    std::array<QRectF, 9> cursorText{};  // A, B, level diff, freq diff, delta, delta, sigma, band power, maximum
    std::array<QRectF, 2> handle{};      // cursor handles A, B
    std::array<QString, 2> handleKey;    // their pictures (VCursorA, VCursorAEarly, ...)
    std::array<int, 2> cursorStatus{};   // point status of each cursor (clamped to the plot)
    std::array<QPointF, 2> cursorPoint{}; // the cursor (frequency, level) on the plot, clamped
    std::array<QRectF, 4> arrow{};       // peak-search arrows A-left, A-right, B-left, B-right
    bool maxShown = false;
    QPointF maxPoint;
    QRectF clipWarning;
};

// The size of a text in a font, in paint units.
using SpectrumTextMeasure = std::function<QSizeF(const QString& text, const QFont& font)>;

// Fonts of the display: the graph's labels and the setting texts, the window-type
// caption, the cursor readouts, the clipping warning.
QFont SpectrumLabelFont();
QFont SpectrumCaptionFont();
QFont SpectrumReadoutFont();
QFont SpectrumWarningFont();

// The plot rectangle inside `area`: 800 units from the left, 400 from the right,
// 600 from the bottom, 950 from the top with the cursors on and 300 with them off.
QRectF SpectrumPlotRect(const QRectF& area, bool cursorsOn);

// Sets the graph's viewport and ranges for `target` and places every text and
// marker. `unitsPerPixel` is the size of one logical pixel of the target in
// paint units (the pictures and the pens of the markers are sized in pixels).
SpectrumLayout LayoutSpectrum(clsGraph& graph, const QRectF& area, SpectrumTarget target,
                              const SpectrumScene& scene, const SpectrumTextMeasure& measure,
                              double unitsPerPixel);

// The parts of the display PaintSpectrum draws. The backdrop is what does not
// follow the spectrum's data: the border, the plot's background, grid, axes and
// labels, and, where nothing of the data can reach them, the setting texts and
// the logo. The data is the rest, drawn over a backdrop in the order of the
// whole display, so that the two give the pixels of the whole display drawn at
// once: first the trace (the trace and the frame), then the overlay (the
// captions, markers, readouts and handles, and the setting texts and logo when
// the backdrop leaves them out).
enum class SpectrumLayers { All, Backdrop, Data, Trace, Overlay };

// Paints the display into `area` of `surface` and returns its layout. `laidOut`:
// the layout of a scene that differs from this one in its spectrum alone (in the
// same area, target and fonts), when the caller has it.
SpectrumLayout PaintSpectrum(clsGraph& graph, GraphSurface& surface, const QRectF& area, SpectrumTarget target,
                             const SpectrumScene& scene, double unitsPerPixel,
                             SpectrumLayers layers = SpectrumLayers::All, const SpectrumLayout* laidOut = nullptr);

// Whether two scenes give the same backdrop (in the same area, fonts and pixels).
bool SameBackdrop(const SpectrumScene& a, const SpectrumScene& b);
// Whether two scenes differ in their spectra alone.
bool SameBesidesSpectrum(const SpectrumScene& a, const SpectrumScene& b);

// Draws pieces of the screen's trace, each the points [first, first + count) as
// PaintSpectrum draws them among the whole trace, `before(i)` called ahead of
// piece i (to clip it); and the plot's frame, which the whole display draws over
// the trace.
void PaintSpectrumTrace(clsGraph& graph, GraphSurface& surface, const QRectF& area, const SpectrumScene& scene,
                        const std::vector<std::pair<long, long>>& pieces,
                        const std::function<void(std::size_t)>& before);
void PaintSpectrumFrame(clsGraph& graph, GraphSurface& surface, const QRectF& area, const SpectrumScene& scene);

// The caption of a window type: "Rectangular", "Blackman", "Hanning" (other types: empty).
QString WindowTypeName(int type);

} // namespace bw
