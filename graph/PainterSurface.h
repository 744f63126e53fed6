#pragma once
// GraphSurface drawn with a QPainter: the picture kind on a widget or an image,
// the printer-document kind on a QPrinter, a QPdfWriter or a QPicture.
//
// The painter stays in the device's logical pixels; the surface scales paint
// units itself (unitsPerPixel paint units per logical pixel), so text is drawn
// at its point size and lines land on the same pixels as a polyline drawn
// directly in pixels. On high-DPI devices Qt maps logical pixels to device
// pixels; unitsPerDevicePixel() reports the finer pitch. Fonts are set through
// the surface, which keeps their metrics for measuring and placing text.

#include "GraphSurface.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStaticText>

#include <optional>
#include <span>
#include <vector>

// Texts laid out in one font, by text.
using LaidOutTexts = QHash<QString, QStaticText>;

class PainterSurface final : public GraphSurface {
public:
    // `painter` must be active for the life of the surface.
    PainterSurface(QPainter &painter, Kind kind, double unitsPerPixel);
    ~PainterSurface() override;
    PainterSurface(const PainterSurface &) = delete;
    PainterSurface &operator=(const PainterSurface &) = delete;

    // Keeps what is drawn from now on to the rectangles `pixels` (device pixels),
    // on a painter with no clip of its own; an empty list ends the limit. Thin
    // solid lines keep to them pixel by pixel, however many they are; anything
    // else is drawn through a clip set on the painter when the first such drawing
    // comes.
    void clipTo(std::span<const QRect> pixels);

    // Twips per logical pixel of a device (15 at 96 dots per inch).
    static double twipsPerPixel(const QPaintDevice &device);

    Kind kind() const override { return kind_; }
    double unitsPerDevicePixel() const override { return upp_ / dpr_; }
    long deviceColumn(double x) const override;

    void setPen(BwColor color, double width, int style) override;
    void setRasterMode(int mode) override;
    void setFill(BwColor color, int style) override;
    void setTextColor(BwColor color) override { textColor_ = color; }
    void setBackColor(BwColor color) override { backColor_ = color; }
    void setFont(const QFont &font) override;
    QFont font() const override { return painter_.font(); }

    void clear() override;
    void drawLine(QPointF from, QPointF to) override;
    void lineTo(QPointF to) override;
    void drawPolyline(const QPointF *points, int count) override;
    void drawRect(const QRectF &rect) override;
    void fillRect(const QRectF &rect, BwColor color) override;
    void drawCircle(QPointF centre, double radius) override;
    void drawPoints(const QPointF *points, int count) override;
    void drawImage(const QRectF &target, const QImage &image) override;

    void setCurrentPos(QPointF pos) override { current_ = pos; }
    QPointF currentPos() const override { return current_; }
    double textWidth(const QString &text) const override;
    double textHeight(const QString &text) const override;
    void drawText(const QString &text) override;

private:
    QPointF px(QPointF p) const { return {p.x() / upp_, p.y() / upp_}; }
    QRectF px(const QRectF &r) const;
    // Fills an axis-parallel line of a thin solid pen (pixels a..b); false when the
    // line must be drawn as such.
    bool fillAxisLine(QPointF a, QPointF b);
    // Sets the clip of clipTo() on the painter, if not yet done, for a drawing of
    // QPainter's own; unclipPainter() takes it off again.
    void clipPainter();
    void unclipPainter();

    QPainter &painter_;
    Kind kind_;
    double upp_; // paint units per logical pixel
    double dpr_; // device pixels per logical pixel
    QPointF current_;
    BwColor textColor_ = 0;
    BwColor backColor_ = bwRGB(255, 255, 255);
    QFontMetricsF metrics_; // of the painter's font on its device, kept by setFont
    LaidOutTexts *texts_;   // the laid-out texts of the font when texts are drawn from them
    // The pen last set, as asked for and as given to the painter.
    struct PenSetting {
        BwColor color;
        double width;
        int style;
    };
    std::optional<PenSetting> penSetting_;
    QPen pen_;
    QColor penColor_;
    double penWidthPx_ = 1.0;
    bool thinSolidPen_ = false;
    std::vector<QPointF> scratch_;
    std::vector<QRect> clip_;    // of clipTo(); empty: none
    bool painterClipped_ = false; // the painter's state saved and clip_ set on it
};

QColor bwToQColor(BwColor color);
BwColor bwFromQColor(const QColor &color);
