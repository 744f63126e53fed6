/*
 * Conversion and persistence helpers for the controls: twips per pixel and rounding, copying Qt
 * properties and a font between a control and a QVariantMap description, packing mouse and
 * modifier flags into bit codes, capping a corner radius, and masking a colour out of an image.
 * The read functions set every listed value, falling back to each one's stored default. The write
 * functions add only values that differ from their default, so a default value is stored as an
 * absent key.
 */
#include "ControlProperties.h"

#include <QObject>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace bw::controls {

double twipsPerPixel(const QWidget *widget)
{
    // A null widget counts as 96 dpi, and a dpi of zero or less gives 15 directly, so there is
    // never a division by zero; at 120 dpi the result is 1440 / 120 = 12.
    const int dpi = widget ? widget->logicalDpiX() : 96;
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

double roundHalfEven(double v)
{
    return std::nearbyint(v); // the default rounding mode rounds halves to even
}

void readStoredProperties(QObject *control, const QVariantMap &description,
                          const std::vector<StoredProperty> &properties)
{
    // A property absent from the description is set to its stored default, so whatever the control
    // held before is overwritten.
    for (const StoredProperty &p : properties)
        control->setProperty(p.key, description.value(QString::fromLatin1(p.key), p.storedDefault));
}

void writeStoredProperties(const QObject *control, QVariantMap &description,
                           const std::vector<StoredProperty> &properties)
{
    for (const StoredProperty &p : properties) {
        const QVariant value = control->property(p.key);
        // Keys are only ever added: a key already in the description stays as it is when the
        // control's value equals its default.
        if (value != p.storedDefault)
            description.insert(QString::fromLatin1(p.key), value);
    }
}

QFont readStoredFont(const QVariantMap &description, const QFont &storedDefault)
{
    // Only the six stored attributes come from storedDefault; every other font attribute is
    // QFont's own default for the family.
    QFont font(description.value(QStringLiteral("FontName"), storedDefault.family()).toString());
    font.setPointSizeF(description.value(QStringLiteral("FontSize"), storedDefault.pointSizeF()).toDouble());
    font.setBold(description.value(QStringLiteral("FontBold"), storedDefault.bold()).toBool());
    font.setItalic(description.value(QStringLiteral("FontItalic"), storedDefault.italic()).toBool());
    font.setStrikeOut(description.value(QStringLiteral("FontStrike"), storedDefault.strikeOut()).toBool());
    font.setUnderline(description.value(QStringLiteral("FontUnder"), storedDefault.underline()).toBool());
    return font;
}

void writeStoredFont(const QFont &font, QVariantMap &description, const QFont &storedDefault)
{
    auto store = [&](const char *key, const QVariant &value, const QVariant &def) {
        if (value != def)
            description.insert(QString::fromLatin1(key), value);
    };
    store("FontName", font.family(), storedDefault.family());
    store("FontSize", font.pointSizeF(), storedDefault.pointSizeF());
    store("FontBold", font.bold(), storedDefault.bold());
    store("FontItalic", font.italic(), storedDefault.italic());
    store("FontStrike", font.strikeOut(), storedDefault.strikeOut());
    store("FontUnder", font.underline(), storedDefault.underline());
}

int mouseButtonCode(Qt::MouseButtons buttons)
{
    // Each button adds its own bit, so left and middle together give 1 | 4 = 5; any other button
    // adds nothing.
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0)
           | (buttons & Qt::MiddleButton ? 4 : 0);
}

int shiftCode(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
           | (modifiers & Qt::AltModifier ? 4 : 0);
}

int limitedCornerRadius(int radius, QSize pixels, double twipsPerPixel)
{
    // Height is checked before width, and a side of zero or less never limits. At 15 twips per
    // pixel, a 20 px height is 300 twips, so a radius of 150 (2 × 150 ≥ 300) becomes ceil(150) − 1
    // = 149.
    for (const double side : {pixels.height() * twipsPerPixel, pixels.width() * twipsPerPixel}) {
        if (side > 0 && 2.0 * radius >= side)
            radius = std::max(0, static_cast<int>(std::ceil(side / 2)) - 1);
    }
    return radius;
}

QFont defaultControlFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(10);
    font.setBold(true);
    return font;
}

QImage withTransparentColour(const QImage &picture, const QColor &maskColour)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // Alpha is masked off on both sides, so a pixel matches on red, green and blue alone; a
    // matching pixel becomes 0, which is fully transparent.
    const QRgb mask = maskColour.rgb() & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == mask)
                line[x] = 0;
    }
    return image;
}

} // namespace bw::controls
