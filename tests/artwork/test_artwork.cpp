/*
 * Checks the program's pictures: icons, mouse pointers and the logo. Each required icon key is
 * listed, and each icon fills a fair share of its pixels at ratio 1. At ratio 2 it is drawn afresh
 * from its vectors, which isPlainUpscale detects by looking for 2x2 blocks that are not one
 * colour. The ratio-1 pictures built ahead of time must equal their SVG drawn now. Icons of one
 * family must differ, pointers carry hot spots, unknown keys return false or null without changing
 * anything, and logo and icons paint into any QPainter.
 */
#include "Artwork.h"
#include "ArtworkDraw.h"
#include "ArtworkTable.h"

#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace {

// Pixels that are not fully transparent.
int inkedPixels(const QImage& image)
{
    // Counts every pixel with alpha above zero, including half-transparent edge pixels.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

// The dpr-1 picture blown up to dpr 2 without new detail: every 2x2 block one colour.
bool isPlainUpscale(const QImage& fine)
{
    // Walks 2x2 blocks starting at even coordinates, skipping an odd last row or column. A 4x4
    // image gives four blocks. It returns true only if every block is one colour, as in a
    // nearest-neighbour blow-up; a real ratio-2 render has anti-aliased edges that break at least
    // one block.
    for (int y = 0; y + 1 < fine.height(); y += 2)
        for (int x = 0; x + 1 < fine.width(); x += 2) {
            const QRgb p = fine.pixel(x, y);
            if (fine.pixel(x + 1, y) != p || fine.pixel(x, y + 1) != p || fine.pixel(x + 1, y + 1) != p)
                return false;
        }
    return true;
}

} // namespace

// Every picture the windows ask for exists, is drawn, and at ratio 2 is drawn
// again from its vectors at twice the pixels rather than blown up.
TEST(Artwork, EveryIconRendersCrispAtRatiosOneAndTwo)
{
    const QStringList required = {
        "Print", "PrintGray", "Save", "SaveGray", "TrigLevel", "TrigPosition", "TrigTooHigh",
        "TrigTooLow", "TrigTooEarly", "TrigTooLate", "VCursorA", "VCursorB", "VCursorAEarly",
        "VCursorALate", "VCursorBEarly", "VCursorBLate"};
    for (const QString& key : required)
        EXPECT_TRUE(bw::art::instIconKeys().contains(key)) << key.toStdString();

    for (const QString& key : bw::art::instIconKeys()) {
        SCOPED_TRACE(key.toStdString());
        // The size in logical pixels. The ratio-2 pixmap has twice the pixels and a
        // devicePixelRatio of 2, so it lays out at the same logical size.
        const QSize logical = bw::art::instIconSize(key);
        ASSERT_FALSE(logical.isEmpty());
        const QPixmap one = bw::art::instIcon(key, 1.0);
        const QPixmap two = bw::art::instIcon(key, 2.0);
        EXPECT_EQ(one.size(), logical);
        EXPECT_EQ(two.size(), logical * 2);
        EXPECT_DOUBLE_EQ(two.devicePixelRatio(), 2.0);
        const QImage fine = two.toImage();
        // More than an eighth of the area must be inked: a 16x16 icon needs over 32 pixels.
        EXPECT_GT(inkedPixels(one.toImage()), logical.width() * logical.height() / 8);
        EXPECT_FALSE(isPlainUpscale(fine));
    }
}

// At ratio 1 the pictures come drawn ahead at build time: each must be what its
// SVG draws now (a drawing changed without the pictures drawn again shows here).
TEST(Artwork, PicturesDrawnAheadAreWhatTheirSvgDraws)
{
    // Draws the picture again from its resource SVG at the table's pixel size, for comparison with
    // what the program hands out at ratio 1.
    const auto drawnNow = [](const bw::art::table::Picture& p) {
        QSvgRenderer svg(QStringLiteral(":/artwork/%1.svg").arg(QLatin1String(p.file)));
        return bw::art::drawPicture(svg, QSize(p.width, p.height));
    };
    const auto same = [](const QPixmap& shown, const QImage& drawn) {
        // Converts the shown pixmap to premultiplied ARGB32 so the pixel comparison with the fresh
        // drawing is made in one format.
        return shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) == drawn;
    };
    for (const auto& p : bw::art::table::kIcons) {
        SCOPED_TRACE(p.key);
        EXPECT_TRUE(same(bw::art::instIcon(QLatin1String(p.key), 1.0), drawnNow(p)));
    }
    for (const auto& p : bw::art::table::kPointers) {
        SCOPED_TRACE(p.key);
        QCursor cursor;
        ASSERT_TRUE(bw::art::mousePointer(QLatin1String(p.key), cursor, 1.0));
        EXPECT_TRUE(same(cursor.pixmap(), drawnNow(p)));
    }
    EXPECT_TRUE(same(bw::art::logo(bw::art::logoSize(), 1.0), drawnNow(bw::art::table::kLogo)));
}

// Markers of one family differ from each other (a copy-paste slip would show
// the wrong state on screen).
TEST(Artwork, MarkersOfOneFamilyAreDistinct)
{
    const QList<QStringList> families = {
        {"TrigLevel", "TrigTooHigh", "TrigTooLow"},
        {"TrigPosition", "TrigTooEarly", "TrigTooLate"},
        {"VCursorA", "VCursorB", "VCursorAEarly", "VCursorALate", "VCursorBEarly", "VCursorBLate"},
        {"Print", "PrintGray"},
        {"Save", "SaveGray"},
        {"SlopeRising", "SlopeFalling", "SlopeBoth"},
    };
    // Compares each pair once (i < j), so a family of 6 gives 15 comparisons.
    for (const QStringList& family : families)
        for (int i = 0; i < family.size(); ++i)
            for (int j = i + 1; j < family.size(); ++j)
                EXPECT_NE(bw::art::instIcon(family[i]).toImage(), bw::art::instIcon(family[j]).toImage())
                    << family[i].toStdString() << " vs " << family[j].toStdString();
}

TEST(Artwork, PointersCarryTheirHotSpotAndUnknownKeysChangeNothing)
{
    for (const QString& key : {"CLOSEDHA", "OPENHAND", "HANDPOIN", "ZOOMIN", "ZOOMOUT"}) {
        SCOPED_TRACE(key.toStdString());
        // Starts as an I-beam, so a shape of BitmapCursor afterwards proves the pointer was
        // replaced.
        QCursor cursor(Qt::IBeamCursor);
        ASSERT_TRUE(bw::art::mousePointer(key, cursor, 2.0));
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
        // At ratio 2 a 64x64 pixmap is 32x32 logical, and the hot spot must fall inside those
        // logical 32x32 coordinates.
        EXPECT_EQ(cursor.pixmap().size(), QSize(64, 64));
        EXPECT_GT(inkedPixels(cursor.pixmap().toImage()), 64 * 64 / 10);
        EXPECT_TRUE(QRect(0, 0, 32, 32).contains(cursor.hotSpot()));
    }
    // The magnifiers point with the middle of the lens, which is drawn.
    QCursor zoom;
    bw::art::mousePointer("ZOOMIN", zoom, 1.0);
    // At ratio 1 the zoom-in pointer's hot spot is at 12,12.
    EXPECT_EQ(zoom.hotSpot(), QPoint(12, 12));

    QCursor untouched(Qt::IBeamCursor);
    // An unknown key returns false and leaves the cursor's shape as it was.
    EXPECT_FALSE(bw::art::mousePointer("NOSUCH", untouched));
    EXPECT_EQ(untouched.shape(), Qt::IBeamCursor);
    EXPECT_TRUE(bw::art::instIcon("NOSUCH").isNull());
    EXPECT_TRUE(bw::art::instIconSize("NOSUCH").isEmpty());
}

TEST(Artwork, LogoAndIconsPaintIntoAnyPainter)
{
    QImage page(400, 100, QImage::Format_ARGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        // The logo fills the 384x96 area, and the icon goes at x 386 to 400. The rectangle for the
        // unknown key, at y 20 to 34, must stay untouched.
        bw::art::paintLogo(painter, QRectF(0, 0, 384, 96));
        EXPECT_TRUE(bw::art::paintInstIcon(painter, QRectF(386, 0, 14, 14), "TrigLevel"));
        EXPECT_FALSE(bw::art::paintInstIcon(painter, QRectF(386, 20, 14, 14), "NOSUCH"));
    }
    int coloured = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 384; ++x)
            coloured += page.pixel(x, y) != qRgb(255, 255, 255);
    // More than a quarter of the logo area must differ from white.
    EXPECT_GT(coloured, 384 * 96 / 4);
    // 392,7 lies inside the drawn icon's rectangle, while 392,27 lies inside the unknown key's
    // rectangle and stays white.
    EXPECT_NE(page.pixel(392, 7), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(392, 27), qRgb(255, 255, 255));

    const QPixmap small = bw::art::logo(bw::art::logoSize(), 2.0);
    EXPECT_EQ(small.size(), bw::art::logoSize() * 2);
}
