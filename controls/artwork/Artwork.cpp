/*
 * Serves the icon, pointer and logo pictures by key. Two hashes, built once from the static
 * tables, map each key to its SVG file, logical size and hot spot, and every lookup goes through
 * them. A pixmap at device pixel ratio 1 uses the pixels drawn ahead when an entry with the same
 * file and pixel size exists. Other ratios, and the painter routines, draw from a QSvgRenderer
 * that is parsed once per file and then cached. An unknown key yields a null pixmap, an empty size
 * or false.
 */
#include "Artwork.h"

#include "ArtworkDraw.h"
#include "ArtworkPixels.h"
#include "ArtworkTable.h"

#include <QHash>
#include <QPainter>
#include <QPoint>
#include <QSvgRenderer>

#include <iterator>
#include <memory>

namespace bw::art {
namespace {

struct Picture {
    QString file;   // SVG in the resource folder
    QSize size;     // logical pixels
    QPoint hotSpot; // pointers only
};

// A key listed twice keeps its last entry, because QHash::insert replaces.
QHash<QString, Picture> pictureHash(const table::Picture* begin, const table::Picture* end)
{
    QHash<QString, Picture> hash;
    for (const table::Picture* p = begin; p != end; ++p)
        hash.insert(QLatin1String(p->key),
                    {QLatin1String(p->file), QSize(p->width, p->height), QPoint(p->hotX, p->hotY)});
    return hash;
}

const QHash<QString, Picture>& icons()
{
    // The hash is built on the first call, and later calls return the same hash.
    static const QHash<QString, Picture> hash = pictureHash(std::begin(table::kIcons), std::end(table::kIcons));
    return hash;
}

const QHash<QString, Picture>& pointers()
{
    static const QHash<QString, Picture> hash =
        pictureHash(std::begin(table::kPointers), std::end(table::kPointers));
    return hash;
}

constexpr QSize kLogoSize{table::kLogo.width, table::kLogo.height};

// One parsed renderer per drawing, kept for the life of the program.
QSvgRenderer& renderer(const QString& file)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    // operator[] adds an empty slot for a new file, which is filled just below. A file that fails
    // to load still keeps its renderer, so it is not parsed again. Entries that share a file, such
    // as ToolPan and OPENHAND, share one renderer.
    auto& slot = cache[file];
    if (!slot)
        slot = std::make_shared<QSvgRenderer>(QStringLiteral(":/artwork/%1.svg").arg(file));
    return *slot;
}

// The picture as drawn ahead at build time, or a null image.
QImage drawnAhead(const QString& file, QSize pixels)
{
    for (int i = 0; i < pixels::kDrawnCount; ++i) {
        const pixels::Drawn& d = pixels::kDrawn[i];
        // Entries match on file and exact pixel size, so ToolPan at 24×24 and the OPENHAND pointer
        // at 32×32 find different entries although they share a file. The image wraps the
        // generated array without copying it.
        if (d.width == pixels.width() && d.height == pixels.height() && file == QLatin1String(d.file))
            return QImage(reinterpret_cast<const uchar*>(d.argb), d.width, d.height, d.width * 4,
                          QImage::Format_ARGB32_Premultiplied);
    }
    return {};
}

QPixmap render(const QString& file, QSize logical, qreal dpr)
{
    if (dpr <= 0)
        dpr = 1.0;
    // Each side is scaled and rounded: a 24×24 icon at ratio 1.5 needs 36×36 pixels, which are
    // drawn from the SVG.
    const QSize pixels = logical * dpr;
    QImage image = dpr == 1.0 ? drawnAhead(file, pixels) : QImage();
    if (image.isNull())
        image = drawPicture(renderer(file), pixels);
    QPixmap pixmap = QPixmap::fromImage(image);
    // With the ratio set, the pixmap paints at its logical size again.
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

} // namespace

QStringList instIconKeys()
{
    QStringList keys = icons().keys();
    // The keys are sorted because QHash order is arbitrary.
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
    // An empty size falls back to the natural 96×24.
    return render(QLatin1String(table::kLogo.file), logicalSize.isEmpty() ? kLogoSize : logicalSize, devicePixelRatio);
}

void paintLogo(QPainter& painter, const QRectF& target)
{
    renderer(QLatin1String(table::kLogo.file)).render(&painter, target);
}

} // namespace bw::art
