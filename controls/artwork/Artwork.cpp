#include "Artwork.h"

#include <QHash>
#include <QPainter>
#include <QPoint>
#include <QSvgRenderer>

#include <memory>

namespace bw::art {
namespace {

struct Picture {
    QString file;   // SVG in the resource folder
    QSize size;     // logical pixels
    QPoint hotSpot; // pointers only
};

// Button pictures share the pointers' drawings at button size.
const QHash<QString, Picture>& icons()
{
    static const QHash<QString, Picture> table = {
        {QStringLiteral("Print"), {QStringLiteral("Print"), {24, 24}, {}}},
        {QStringLiteral("PrintGray"), {QStringLiteral("PrintGray"), {24, 24}, {}}},
        {QStringLiteral("Save"), {QStringLiteral("Save"), {24, 24}, {}}},
        {QStringLiteral("SaveGray"), {QStringLiteral("SaveGray"), {24, 24}, {}}},
        {QStringLiteral("TrigLevel"), {QStringLiteral("TrigLevel"), {14, 14}, {}}},
        {QStringLiteral("TrigPosition"), {QStringLiteral("TrigPosition"), {14, 14}, {}}},
        {QStringLiteral("TrigTooHigh"), {QStringLiteral("TrigTooHigh"), {14, 14}, {}}},
        {QStringLiteral("TrigTooLow"), {QStringLiteral("TrigTooLow"), {14, 14}, {}}},
        {QStringLiteral("TrigTooEarly"), {QStringLiteral("TrigTooEarly"), {14, 14}, {}}},
        {QStringLiteral("TrigTooLate"), {QStringLiteral("TrigTooLate"), {14, 14}, {}}},
        {QStringLiteral("VCursorA"), {QStringLiteral("VCursorA"), {14, 16}, {}}},
        {QStringLiteral("VCursorB"), {QStringLiteral("VCursorB"), {14, 16}, {}}},
        {QStringLiteral("VCursorAEarly"), {QStringLiteral("VCursorAEarly"), {14, 16}, {}}},
        {QStringLiteral("VCursorALate"), {QStringLiteral("VCursorALate"), {14, 16}, {}}},
        {QStringLiteral("VCursorBEarly"), {QStringLiteral("VCursorBEarly"), {14, 16}, {}}},
        {QStringLiteral("VCursorBLate"), {QStringLiteral("VCursorBLate"), {14, 16}, {}}},
        {QStringLiteral("SlopeRising"), {QStringLiteral("SlopeRising"), {24, 16}, {}}},
        {QStringLiteral("SlopeFalling"), {QStringLiteral("SlopeFalling"), {24, 16}, {}}},
        {QStringLiteral("SlopeBoth"), {QStringLiteral("SlopeBoth"), {24, 16}, {}}},
        {QStringLiteral("ToolNormal"), {QStringLiteral("ToolNormal"), {24, 24}, {}}},
        {QStringLiteral("ToolPan"), {QStringLiteral("OPENHAND"), {24, 24}, {}}},
        {QStringLiteral("ToolZoomIn"), {QStringLiteral("ZOOMIN"), {24, 24}, {}}},
        {QStringLiteral("ToolZoomOut"), {QStringLiteral("ZOOMOUT"), {24, 24}, {}}},
        {QStringLiteral("ToolZoomWindow"), {QStringLiteral("ToolZoomWindow"), {24, 24}, {}}},
        {QStringLiteral("PeakLeft"), {QStringLiteral("PeakLeft"), {12, 12}, {}}},
        {QStringLiteral("PeakRight"), {QStringLiteral("PeakRight"), {12, 12}, {}}},
        {QStringLiteral("LogoMark"), {QStringLiteral("LogoMark"), {24, 24}, {}}},
    };
    return table;
}

const QHash<QString, Picture>& pointers()
{
    static const QHash<QString, Picture> table = {
        {QStringLiteral("CLOSEDHA"), {QStringLiteral("CLOSEDHA"), {32, 32}, {16, 18}}},
        {QStringLiteral("OPENHAND"), {QStringLiteral("OPENHAND"), {32, 32}, {16, 16}}},
        {QStringLiteral("HANDPOIN"), {QStringLiteral("HANDPOIN"), {32, 32}, {12, 2}}},
        {QStringLiteral("ZOOMIN"), {QStringLiteral("ZOOMIN"), {32, 32}, {12, 12}}},
        {QStringLiteral("ZOOMOUT"), {QStringLiteral("ZOOMOUT"), {32, 32}, {12, 12}}},
    };
    return table;
}

constexpr QSize kLogoSize{96, 24};

// One parsed renderer per drawing, kept for the life of the program.
QSvgRenderer& renderer(const QString& file)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    auto& slot = cache[file];
    if (!slot)
        slot = std::make_shared<QSvgRenderer>(QStringLiteral(":/artwork/%1.svg").arg(file));
    return *slot;
}

QPixmap render(const QString& file, QSize logical, qreal dpr)
{
    if (dpr <= 0)
        dpr = 1.0;
    QPixmap pixmap(logical * dpr);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer(file).render(&painter, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
    }
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

} // namespace

QStringList instIconKeys()
{
    QStringList keys = icons().keys();
    keys.sort();
    return keys;
}

QSize instIconSize(const QString& key)
{
    const auto it = icons().constFind(key);
    return it == icons().constEnd() ? QSize() : it->size;
}

QPixmap instIcon(const QString& key, qreal devicePixelRatio)
{
    const auto it = icons().constFind(key);
    if (it == icons().constEnd())
        return {};
    return render(it->file, it->size, devicePixelRatio);
}

bool paintInstIcon(QPainter& painter, const QRectF& target, const QString& key)
{
    const auto it = icons().constFind(key);
    if (it == icons().constEnd())
        return false;
    renderer(it->file).render(&painter, target);
    return true;
}

QStringList mousePointerKeys()
{
    QStringList keys = pointers().keys();
    keys.sort();
    return keys;
}

bool mousePointer(const QString& key, QCursor& cursor, qreal devicePixelRatio)
{
    const auto it = pointers().constFind(key);
    if (it == pointers().constEnd())
        return false;
    // The hot spot is given in logical pixels; Qt scales it with the pixmap's ratio.
    cursor = QCursor(render(it->file, it->size, devicePixelRatio), it->hotSpot.x(), it->hotSpot.y());
    return true;
}

QSize logoSize()
{
    return kLogoSize;
}

QPixmap logo(QSize logicalSize, qreal devicePixelRatio)
{
    return render(QStringLiteral("Logo"), logicalSize.isEmpty() ? kLogoSize : logicalSize, devicePixelRatio);
}

void paintLogo(QPainter& painter, const QRectF& target)
{
    renderer(QStringLiteral("Logo")).render(&painter, target);
}

} // namespace bw::art
