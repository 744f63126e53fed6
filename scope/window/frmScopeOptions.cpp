/*
 * Builds a colour-scheme tool window of six face-only buttons, each bound through kSettings to one
 * colour getter and setter of cls_GeneralSettings. The controls are made through makeControls,
 * after which RefreshColours paints each button from its setting. Showing or activating the window
 * repaints the buttons. Clicking a button opens the colour chooser preset with the current colour,
 * and an accepted colour is put on both button faces and written to the settings as a packed
 * integer.
 */
#include "frmScopeOptions.h"

#include "ControlProperties.h"
#include "InstrumentHost.h"
#include "cls_GeneralSettings.h"
#include "nkGlowButton.h"
#include "nkShapeOutline.h"

#include <QColorDialog>
#include <QEvent>
#include <QLabel>

#include <cmath>

namespace {

// Red comes from the low byte, green from the next and blue from the third; for example,
// 0x00FF8000 gives red 0, green 128 and blue 255.
QColor toQColor(std::int32_t rgb)
{
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

std::int32_t fromQColor(const QColor& c)
{
    return cls_GeneralSettings::rgb(c.red(), c.green(), c.blue());
}

// These are pointers to member functions, called as (settings_.*get)() and
// (settings_.*set)(value), so one loop and one click handler serve all six colours.
struct ColourSetting {
    const char* label;
    std::int32_t (cls_GeneralSettings::*get)() const;
    void (cls_GeneralSettings::*set)(std::int32_t);
};

// Index i here is button Colours(i) and the i-th row label, so this array's order fixes both.
const std::array<ColourSetting, 6> kSettings = {{
    {"Glass colour", &cls_GeneralSettings::GlassColour, &cls_GeneralSettings::SetGlassColour},
    {"Grid colour", &cls_GeneralSettings::GridColour, &cls_GeneralSettings::SetGridColour},
    {"Axis colour", &cls_GeneralSettings::ScaleColour, &cls_GeneralSettings::SetScaleColour},
    {"Axis text colour", &cls_GeneralSettings::ScaleTextColour, &cls_GeneralSettings::SetScaleTextColour},
    {"Trace Colour", &cls_GeneralSettings::TraceColour, &cls_GeneralSettings::SetTraceColour},
    {"Border Colour", &cls_GeneralSettings::BorderColour, &cls_GeneralSettings::SetBorderColour},
}};

} // namespace

frmScopeOptions::frmScopeOptions(cls_GeneralSettings& settings, bw::InstrumentHost* host, QWidget* parent,
                                 Build when)
    : nkToolWindow(QStringLiteral("Instrument Colors"), parent), settings_(settings),
      chooser_([](const QColor& initial, QWidget* owner) {
          // QColorDialog::getColor returns an invalid colour when the user cancels, which
          // colourClicked treats as no change.
          return QColorDialog::getColor(initial, owner, QStringLiteral("Instrument Colors"));
      })
{
    setObjectName(QStringLiteral("frmScopeOptions"));
    Outline()->setObjectName(QStringLiteral("WindowOutline"));
    CloseButton()->setObjectName(QStringLiteral("btn_WindowCtrl(0)"));
    makeControls(when, [this] {
        buildControls();
        RefreshColours();
    });
    // Without a host, moving this window moves nothing else.
    if (host)
        connect(this, &nkToolWindow::Moved, this, [this, host] { host->MoveDockedWindows(this); });
}

void frmScopeOptions::buildControls()
{
    const double tpp = bw::controls::twipsPerPixel(this);
    // Design sizes are scaled by 15 over the twips per pixel: with 12 twips per pixel, P(40) =
    // lround(50.0) = 50, and with 15 it stays 40.
    const auto P = [tpp](double designPixels) { return static_cast<int>(std::lround(designPixels * 15 / tpp)); };

    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    auto* heading = new QLabel(QStringLiteral("Colour Scheme"), Outline());
    heading->setFont(font);
    heading->setGeometry(P(14), P(26), P(180), P(16));
    // The heading already took the bold copy of the font; the row labels use the same font without
    // bold.
    font.setBold(false);
    for (int i = 0; i < 6; ++i) {
        auto* b = new nkGlowButton(Outline());
        b->setObjectName(QStringLiteral("Colours(%1)").arg(i));
        b->setCaption(QString());
        b->setCornerRadius(60);
        b->setBorderColour(QColor(0, 0, 0));
        b->setBGColour(Outline()->BGColour());
        // Rows are 26 design pixels apart starting at 48, so button 5 sits at 48 + 130 = 178.
        b->setGeometry(P(18), P(48 + 26 * i), P(40), P(20));
        connect(b, &nkGlowButton::QueryClick, this, [this, i](bool& cancel) {
            cancel = true; // the face shows the colour, never a lit state
            colourClicked(i);
        });
        buttons_[static_cast<std::size_t>(i)] = b;
        auto* label = new QLabel(QString::fromLatin1(kSettings[static_cast<std::size_t>(i)].label), Outline());
        label->setFont(font);
        label->setGeometry(P(66), P(48 + 26 * i), P(130), P(20));
    }
    setPanelSize(QSize(P(210), P(210)));
}

void frmScopeOptions::RefreshColours()
{
    // buttons_ holds nulls until the controls are made, and this guard keeps the loop off them.
    if (!controlsMade())
        return; // made with the colours of that moment
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        // Both faces get the colour so the button looks the same lit or unlit.
        const QColor c = toQColor((settings_.*kSettings[i].get)());
        buttons_[i]->setOffFaceColour(c);
        buttons_[i]->setOnFaceColour(c);
    }
}

void frmScopeOptions::ShowDialog()
{
    show();
    raise();
    activateWindow();
    setFocus();
}

void frmScopeOptions::showEvent(QShowEvent* event)
{
    RefreshColours();
    nkToolWindow::showEvent(event);
}

void frmScopeOptions::changeEvent(QEvent* event)
{
    // Activation also repaints, so colours changed elsewhere while the window stayed open appear
    // when it is focused again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        RefreshColours();
    nkToolWindow::changeEvent(event);
}

void frmScopeOptions::colourClicked(int index)
{
    const ColourSetting& setting = kSettings[static_cast<std::size_t>(index)];
    // The chooser starts from the setting's current colour, not from the button face.
    const QColor chosen = chooser_(toQColor((settings_.*setting.get)()), this);
    if (!chosen.isValid())
        return; // cancelled: nothing changes
    // The buttons are updated before the setting is written; the setter receives the colour packed
    // by cls_GeneralSettings::rgb.
    buttons_[static_cast<std::size_t>(index)]->setOffFaceColour(chosen);
    buttons_[static_cast<std::size_t>(index)]->setOnFaceColour(chosen);
    (settings_.*setting.set)(fromQColor(chosen));
}
