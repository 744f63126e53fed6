#include "SpectrumScreen.h"

#include "PainterSurface.h"

#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>

namespace bw {
namespace {

// The pixel format of the image the painter draws into, or Invalid when it is not
// an image of 32-bit pixels (a backing store of another kind, a picture, a printer)
// or its pixels are not those of the painter's device (a widget rendered into an
// image of another pixel density).
QImage::Format deviceFormat(QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image
        || device->devicePixelRatio() != painter.device()->devicePixelRatio())
        return QImage::Format_Invalid;
    const QImage::Format format = static_cast<const QImage*>(device)->format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied ? format
                                                                                              : QImage::Format_Invalid;
}

} // namespace

bool SpectrumScreen::sameKey(const Key& key) const
{
    return valid_ && key.devicePixels == key_.devicePixels && key.dpr == key_.dpr
           && key.area == key_.area && key.tpp == key_.tpp && key.font == key_.font
           && SameBackdrop(key.scene, key_.scene);
}

void SpectrumScreen::paint(QPainter& painter, clsGraph& graph, const QRectF& area, const SpectrumScene& scene,
                           double tpp)
{
    const QPaintDevice* device = painter.device();
    const bool plain = painter.transform().isIdentity() && painter.compositionMode() == QPainter::CompositionMode_SourceOver
                       && painter.opacity() == 1.0;
    if (!plain || deviceFormat(painter) == QImage::Format_Invalid) {
        PainterSurface surface(painter, GraphSurface::Picture, tpp);
        PaintSpectrum(graph, surface, area, SpectrumTarget::Screen, scene, tpp);
        return;
    }

    const double dpr = device->devicePixelRatio();
    Key key{QSize(device->width(), device->height()) * dpr, dpr, area, tpp, QGuiApplication::font(), scene};
    key.scene.spectrum = nullptr;
    if (!sameKey(key)) {
        if (backdrop_.size() != key.devicePixels || backdrop_.devicePixelRatio() != dpr) {
            // Opaque pixels: copied back with one store each, no blending.
            backdrop_ = QImage(key.devicePixels, QImage::Format_RGB32);
            backdrop_.setDevicePixelRatio(dpr);
            backdrop_.fill(Qt::black);
        }
        QPainter backdropPainter(&backdrop_);
        PainterSurface surface(backdropPainter, GraphSurface::Picture, tpp);
        PaintSpectrum(graph, surface, area, SpectrumTarget::Screen, scene, tpp, SpectrumLayers::Backdrop);
        key_ = std::move(key);
        valid_ = true;
        ++backdropsDrawn_;
    }
    painter.drawImage(QPointF(0, 0), backdrop_);
    PainterSurface surface(painter, GraphSurface::Picture, tpp);
    PaintSpectrum(graph, surface, area, SpectrumTarget::Screen, scene, tpp, SpectrumLayers::Data);
}

} // namespace bw
