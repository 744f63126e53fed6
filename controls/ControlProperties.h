#pragma once
// Shared helpers of the instrument-style controls: twips, rounding, stored
// properties of window descriptions, pictures with a transparent colour.
//
// A window description stores a control's properties as key/value pairs (a
// QVariantMap). Reading one applies each stored value, or the property's
// stored default when the description does not store it; writing one stores
// only the values that differ from the stored defaults.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QVariantMap>

#include <vector>

class QObject;
class QWidget;

namespace bw::controls {

// Twips per logical pixel of a widget's screen (15 at 96 dots per inch).
double twipsPerPixel(const QWidget *widget);

// Whole number nearest to v, halves to the even neighbour.
double roundHalfEven(double v);

struct StoredProperty {
    const char *key;     // the Qt property of the control, also the description key
    QVariant storedDefault;
};

void readStoredProperties(QObject *control, const QVariantMap &description,
                          const std::vector<StoredProperty> &properties);
void writeStoredProperties(const QObject *control, QVariantMap &description,
                           const std::vector<StoredProperty> &properties);

// Fonts are stored as FontName, FontSize, FontBold, FontItalic, FontStrike, FontUnder.
QFont readStoredFont(const QVariantMap &description, const QFont &storedDefault);
void writeStoredFont(const QFont &font, QVariantMap &description, const QFont &storedDefault);

// Mouse buttons and shift keys as the controls' mouse signals report them:
// buttons 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt.
int mouseButtonCode(Qt::MouseButtons buttons);
int shiftCode(Qt::KeyboardModifiers modifiers);

// A corner radius (twips) kept below half the height, then below half the width.
int limitedCornerRadius(int radius, QSize pixels, double twipsPerPixel);

// Arial 10 pt bold, the controls' stored default font.
QFont defaultControlFont();

// `picture` with every pixel of `maskColour` made transparent.
QImage withTransparentColour(const QImage &picture, const QColor &maskColour);

} // namespace bw::controls
