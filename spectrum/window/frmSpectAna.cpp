/*
 * The spectrum analyzer's window: a frameless panel (an outline holding the plot and a container
 * of knobs and glow buttons) that turns clicks, knob turns and mouse work on the plot into calls
 * on the model, and shows the model's state in its controls. State comes in through the public
 * setters (RunStop, PeakHoldOn, CenterFreq and the others), which the constructor calls once with
 * the model's values. Every change that touches the display goes through refreshPlot, which merges
 * requests into one deferred render of screen_ and repaints only the region it reports. Hit tests
 * on the plot build a fresh SpectrumLayout in twips each time. The window's place and size are
 * kept in the model in twips and applied once for each outer window it lives in.
 */
#include "frmSpectAna.h"

#include "Artwork.h"
#include "ControlProperties.h"
#include "ImageExport.h"
#include "PainterSurface.h"
#include "TraceDocument.h"
#include "UiService.h"
#include "cls_DSO.h"
#include "cls_GeneralSettings.h"
#include "cls_SpectAna.h"
#include "lMath.h"
#include "lMisc.h"
#include "nkGlowButton.h"
#include "nkShapeOutline.h"
#include "nklKnob.h"

#include <QCloseEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

using bw::SpectrumLayout;
using bw::SpectrumTarget;
using bw::controls::twipsPerPixel;

// Used as the window title and the outline's caption; the print title is passed to the printing
// call for both of its text arguments.
const QString frmSpectAna::kCaption = QStringLiteral("NK-4630 Spectrum Analyzer");
const QString frmSpectAna::kPrintTitle = QStringLiteral("NK-4630 Spectrum Analyzer Trace");

namespace {

// The panel's layout in pixels: the plot left, the controls container right.
constexpr int kMargin = 8;
// Pixel row where the plot and the controls container start; it also enters the minimum panel
// height.
constexpr int kTop = 30; // below the caption plate
// Fixed pixel size of the controls container; minimumPanelSize takes 3.7 times its width for the
// panel's width.
constexpr QSize kContainer{264, 284};
// In twips, compared against outline mouse coordinates that are also in twips; at 15 twips per
// pixel this is about 27 pixels.
constexpr double kResizeCorner = 400; // twips from the right and bottom edges
// Twips added to both the minimum width and the minimum height of the panel.
constexpr double kMinBelowControls = 200; // twips below the controls container
// UpdateTick calls an arrow pair stays up after showArrows before it is hidden again.
constexpr int kArrowTicks = 5;
// UpdateTick calls a briefly lit button stays lit: the counter starts at 0 and the button goes
// dark when it reaches this value.
constexpr int kLitTicks = 2;

const QColor kPanelFill(72, 88, 128);
const QColor kPlateFill(40, 48, 72);
const QColor kCaptionText(235, 235, 240);
const QColor kCommandOn(200, 200, 255), kCommandOff(224, 224, 224);
const QColor kToggleOn(0, 235, 0), kToggleOff(0, 90, 0), kToggleOffText(190, 220, 190);

// The shared control font at `points` size; the captions use 10 points, everything else 8.
QFont controlFont(double points = 8)
{
    QFont f = bw::controls::defaultControlFont();
    f.setPointSizeF(points);
    return f;
}

// Settings keep colours as 32-bit integers; they are cast to BwColor before conversion.
QColor toQColor(std::int32_t rgb)
{
    return bwToQColor(static_cast<BwColor>(rgb));
}

// Divides position and size by twips per pixel and takes the smallest whole-pixel rectangle
// covering the result; e.g. (150, 300, 600, 150) twips at tpp 15 gives (10, 20, 40, 10).
QRect pixels(const QRectF& twips, double tpp)
{
    return QRectF(twips.topLeft() / tpp, twips.size() / tpp).toAlignedRect();
}

} // namespace

// The plot (pic_Scope): paints the display and hands its mouse to the window.
class SpectrumPlot : public QWidget {
public:
    // Opaque painting because the screen fills every pixel it is asked for; mouse tracking so
    // moves with no button down reach plotMoved, which shows the peak arrows on hover.
    SpectrumPlot(frmSpectAna* window, QWidget* parent) : QWidget(parent), window_(window)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        // The screen may report pixels that changed outside the asked region; those are queued as
        // a further update rather than painted here.
        const QRegion more = window_->screen_.paint(painter, event->region(), window_->graph_, window_->plotArea(),
                                                    window_->Scene(), window_->tpp());
        if (!more.isEmpty())
            update(more);
    }
    // Mouse positions are converted to twips, the unit of the layout the window hit-tests against.
    void mousePressEvent(QMouseEvent* e) override { window_->plotPressed(e->button(), e->position() * window_->tpp()); }
    void mouseMoveEvent(QMouseEvent* e) override { window_->plotMoved(e->buttons(), e->position() * window_->tpp()); }
    void mouseReleaseEvent(QMouseEvent* e) override { window_->plotReleased(e->button()); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { window_->plotDoubleClicked(e->position() * window_->tpp()); }
    // Tooltips are computed from the layout at the pointer; an empty text hides any shown tip, and
    // the event is consumed so QWidget shows no tooltip of its own.
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::ToolTip)
            return QWidget::event(e);
        const auto* help = static_cast<QHelpEvent*>(e);
        const QString tip = window_->plotToolTip(QPointF(help->pos()) * window_->tpp());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }

private:
    frmSpectAna* window_;
};

// ---- loading and unloading ------------------------------------------------------------------------

frmSpectAna::frmSpectAna(cls_SpectAna& model, cls_GeneralSettings& settings, bw::InstrumentHost& host,
                         const cls_DSO* scope, QWidget* parent)
    : QWidget(parent, parent ? Qt::Widget : Qt::Window | Qt::FramelessWindowHint), model_(model), settings_(settings),
      host_(host), scope_(scope)
{
    setWindowTitle(kCaption);
    // Controls must exist before connecting and before the setters below, which all touch them.
    buildControls();
    connectControls();

    model_.LinkForm(this);
    settings_.LinkForm(this);

    // The stored position and size are in twips; only the size is used here, turned into pixels
    // and raised to the minimum. The position is applied later by RestorePlacement.
    int left = 0, top = 0, width = 0, height = 0;
    model_.GetWindowPosition(left, top, width, height);
    const QSize wanted(static_cast<int>(std::lround(width / tpp())), static_cast<int>(std::lround(height / tpp())));
    outline_->resize(wanted.expandedTo(minimumPanelSize()));

    // Each setter is fed the model's or the settings' current value, so the controls start in the
    // same state later changes keep them in.
    IsFilterEnabled(settings_.IsFilterEnabled());
    RunStop(model_.Enable());
    HSpanIndex(model_.DecIndex());
    CursorsOn(model_.CursorsOn());
    VSpanIndex(model_.VSpanIndex());
    Vref(model_.Vref());
    CenterFreq(model_.CenterFreq());
    PeakHoldOn(model_.PeakHoldOn());
    FFTWindowType(model_.FFTWindowType());
    AverageEnable(model_.AverageEnable());
    MaxFindOn(model_.MaxFindOn());
    IsClipping(settings_.IsClipping());
    RefreshScopeColours();
    UpdateScaleSettings();
}

frmSpectAna::~frmSpectAna()
{
    // The model is unlinked before being disabled, so the disable no longer reaches this window
    // through the link.
    model_.UnlinkForm();
    settings_.UnlinkForm(this);
    model_.SetEnable(false);
}

// Builds the widget tree; geometries are in pixels relative to each parent. The plot and container
// are children of the outline, the three panels of the container, and the knobs of the Y and X
// panels.
void frmSpectAna::buildControls()
{
    outline_ = new nkShapeOutline(this);
    outline_->setCaption(kCaption);
    outline_->setCaptionStyle(0);
    outline_->setCaptionMargin(200);
    outline_->setBorderWidth(2);
    outline_->setCaptionTextColour(kCaptionText);
    outline_->setCaptionBGColour(kPlateFill);
    outline_->setFont(controlFont(10));

    plot_ = new SpectrumPlot(this, outline_);
    container_ = new QWidget(outline_);
    container_->resize(kContainer);

    auto panel = [this](const QString& caption, QRect where) {
        auto* p = new nkShapeOutline(container_);
        p->setCaption(caption);
        p->setCaptionStyle(0);
        p->setCaptionMargin(100);
        p->setCornerRadius(150);
        p->setBGColour(kPanelFill);
        p->setCaptionBGColour(kPlateFill);
        p->setCaptionTextColour(kCaptionText);
        p->setFont(controlFont(8));
        p->setGeometry(where);
        return p;
    };
    // Index order matters: 0 is the Y-axis panel, 1 the X-axis panel, 2 the Options panel; the
    // knobs and options buttons are placed by these indices.
    panels_ = {panel(QStringLiteral("Y-Axis"), QRect(0, 0, 128, 112)),
               panel(QStringLiteral("X-Axis"), QRect(136, 0, 128, 112)),
               panel(QStringLiteral("Options"), QRect(0, 184, 264, 100))};

    auto caption = [](const QString& text, QWidget* parent, QRect where) {
        auto* label = new QLabel(text, parent);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(controlFont(8));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, kCaptionText);
        label->setPalette(palette);
        label->setGeometry(where);
        return label;
    };
    // A stepped knob over 45 to 315 degrees with one step fewer than the model has settings, so
    // step k is setting index k.
    auto scaleKnob = [](QWidget* parent, int steps, const QString& tip) {
        auto* k = new nklKnob(parent);
        k->ReadProperties({{"MinAngle", 45.0}, {"MaxAngle", 315.0}, {"NumSteps", steps},
                           {"LineColour", QColor(224, 224, 224)}, {"ScaleTickColour", QColor(230, 230, 235)}});
        k->setToolTip(tip);
        return k;
    };
    // A multi-turn knob with a pip instead of a line and no scale ticks, for continuous values.
    auto turnKnob = [](QWidget* parent, const QString& tip) {
        auto* k = new nklKnob(parent);
        k->ReadProperties({{"UseKnobLine", false}, {"UseKnobPIP", true}, {"ShowScaleTicks", false},
                           {"ScaleTickLength", 50}, {"MultiTurnScale", 0.05}, {"IsOn", true}});
        k->setToolTip(tip);
        return k;
    };
    // The order is relied on everywhere: 0 V span, 1 V ref, 2 F span, 3 F centre.
    knobs_ = {scaleKnob(panels_[0], cls_SpectAna::NumVSpanSettings - 1, QStringLiteral("Vertical Scale Control")),
              turnKnob(panels_[0], QStringLiteral("Voltage Reference Control")),
              scaleKnob(panels_[1], cls_SpectAna::NumDecSettings - 1, QStringLiteral("Horizontal Scale Control")),
              turnKnob(panels_[1], QStringLiteral("Center Frequency Control"))};
    const QString knobCaptions[4] = {QStringLiteral("V Span"), QStringLiteral("V ref"), QStringLiteral("F Span"),
                                     QStringLiteral("F Center")};
    // Even knobs take the left column (x 2), odd ones the right (x 66); each knob is centred in a
    // 60 by 64 cell under its caption. A 40-pixel knob in the left column lands at (12, 50).
    for (std::size_t i = 0; i < 4; ++i) {
        QWidget* parent = knobs_[i]->parentWidget();
        const int column = i % 2 == 0 ? 2 : 66;
        captions_[i] = caption(knobCaptions[i], parent, QRect(column, 22, 60, 14));
        const int side = knobs_[i]->width();
        knobs_[i]->move(column + (60 - side) / 2, 38 + (64 - side) / 2);
    }

    auto button = [](QWidget* parent, const QString& text, const QString& tip, QRect where) {
        auto* b = new nkGlowButton(parent);
        b->ReadProperties({{"Caption", text}, {"CornerRadius", 75}});
        b->setFont(controlFont(8));
        b->setToolTip(tip);
        b->setGeometry(where);
        // Buttons take their parent's window colour as background; RefreshScopeColours later
        // replaces it for those on the container.
        b->setBGColour(parent->palette().color(QPalette::Window));
        b->setOnFaceColour(kCommandOn);
        b->setOffFaceColour(kCommandOff);
        return b;
    };
    auto toggle = [&button](QWidget* parent, const QString& text, const QString& tip, QRect where) {
        nkGlowButton* b = button(parent, text, tip, where);
        b->setOnFaceColour(kToggleOn);
        b->setOffFaceColour(kToggleOff);
        b->setOffCaptionColour(kToggleOffText);
        return b;
    };
    // Run is a toggle; Stop is a plain button recoloured red, with a blink rate so RunStop can
    // make it blink while stopped.
    runStop_[0] = toggle(container_, QStringLiteral("Run"), QStringLiteral("Click here to start the spectrum analyzer"),
                         QRect(0, 120, 60, 26));
    runStop_[1] = button(container_, QStringLiteral("Stop"), QStringLiteral("Click here to stop the spectrum analyzer"),
                         QRect(66, 120, 60, 26));
    runStop_[1]->setOnFaceColour(QColor(255, 40, 40));
    runStop_[1]->setOffFaceColour(QColor(110, 0, 0));
    runStop_[1]->setOffCaptionColour(QColor(230, 190, 190));
    runStop_[1]->setBlinkRate(500);
    // No caption: RunStop gives Print and Save their pictures.
    print_ = button(container_, QString(), QStringLiteral("Print"), QRect(136, 120, 60, 26));
    save_ = button(container_, QString(), QStringLiteral("Save to .bmp"), QRect(204, 120, 60, 26));
    // advanced_ holds 0 peak hold, 1 clear peak (lit only briefly), 2 averaging.
    advanced_ = {toggle(container_, QStringLiteral("Pk. Hold"), QStringLiteral("Click here to turn peak-hold on/off"),
                        QRect(0, 152, 60, 26)),
                 button(container_, QStringLiteral("Clear Pk."), QStringLiteral("Click here to zero the peak hold"),
                        QRect(66, 152, 60, 26)),
                 toggle(container_, QStringLiteral("Average"), QStringLiteral("Click here to turn averaging on/off"),
                        QRect(136, 152, 60, 26))};

    QWidget* options = panels_[2];
    captions_[4] = caption(QStringLiteral("Window Type"), options, QRect(8, 24, 116, 14));
    windowing_ = button(options, QString(), QStringLiteral("Click here to change the windowing method"),
                        QRect(8, 42, 116, 28));
    // options_ holds 0 filter, 1 cursors, 2 colours.
    options_ = {toggle(options, QStringLiteral("Filter"), QStringLiteral("Click here to adjust filter options"),
                       QRect(140, 22, 116, 22)),
                toggle(options, QStringLiteral("Cursors"), QStringLiteral("Click here to turn cursors on/off"),
                       QRect(140, 48, 116, 22)),
                button(options, QStringLiteral("Colors"), QStringLiteral("Click here to adjust the display colors"),
                       QRect(140, 74, 116, 22))};
    // The Options panel's buttons sit on the panel fill, not the border colour, and
    // RefreshScopeColours leaves them out.
    for (QWidget* w : {static_cast<QWidget*>(windowing_), static_cast<QWidget*>(options_[0]),
                       static_cast<QWidget*>(options_[1]), static_cast<QWidget*>(options_[2])})
        static_cast<nkGlowButton*>(w)->setBGColour(kPanelFill);

    // The "+" button lives on the plot beside the maximum readout; placeOverlayControls positions
    // it and shows it only with cursors on.
    pkOn_ = toggle(plot_, QStringLiteral("+"), QStringLiteral("This enables/disables the max crosshairs"),
                   QRect(0, 0, 18, 16));
    pkOn_->setCornerRadius(45);

    close_ = button(outline_, QStringLiteral("x"), QStringLiteral("Close the Window"), QRect(0, 0, 19, 17));
    close_->setCornerRadius(60);
    close_->setOffFaceColour(QColor(192, 192, 192));
    close_->setOnFaceColour(QColor(200, 40, 40));
    close_->setOnCaptionColour(QColor(255, 255, 255));

    // Hidden entry boxes on the plot; the window filters their events so a box that loses focus is
    // hidden in eventFilter.
    for (std::size_t i = 0; i < scaleEntry_.size(); ++i) {
        scaleEntry_[i] = new QLineEdit(plot_);
        scaleEntry_[i]->hide();
        scaleEntry_[i]->installEventFilter(this);
    }
    for (std::size_t i = 0; i < freqEntry_.size(); ++i) {
        freqEntry_[i] = new QLineEdit(plot_);
        freqEntry_[i]->hide();
        freqEntry_[i]->installEventFilter(this);
    }
}

void frmSpectAna::connectControls()
{
    // Every click is the window's: the button's own toggle is cancelled and its
    // lit state follows the model.
    auto onClick = [this](nkGlowButton* b, auto action) {
        // The button's own toggle is always cancelled before the action runs, so a button's lit
        // state changes only through the setters.
        connect(b, &nkGlowButton::QueryClick, this, [action](bool& cancel) {
            cancel = true;
            action();
        });
    };
    onClick(runStop_[0], [this] { model_.SetEnable(true); });
    onClick(runStop_[1], [this] { model_.SetEnable(false); });
    // Toggles from the model's current value, not the button's, and repaints at once for the trace
    // change.
    onClick(advanced_[0], [this] {
        model_.SetPeakHoldOn(!model_.PeakHoldOn());
        refreshPlot();
    });
    // Lit for kLitTicks update ticks, then UpdateTick turns it dark.
    onClick(advanced_[1], [this] {
        lightBriefly(advanced_[1], clearPkLitTicks_);
        model_.ClearPeakHold();
    });
    onClick(advanced_[2], [this] { model_.SetAverageEnable(!model_.AverageEnable()); });
    onClick(windowing_, [this] {
        const int type = model_.FFTWindowType();
        // Set only when the next type differs, so a single available type causes no model call.
        const int next = cls_SpectAna::NextFFTWindowType(type);
        if (next != type)
            model_.SetFFTWindowType(next);
    });
    onClick(options_[0], [this] { host_.ShowFilterDialog(); });
    onClick(options_[1], [this] { model_.SetCursorsOn(!model_.CursorsOn()); });
    onClick(options_[2], [this] {
        lightBriefly(options_[2], colorsLitTicks_);
        host_.ShowColourDialog();
    });
    onClick(pkOn_, [this] { model_.SetMaxFindOn(!model_.MaxFindOn()); });
    onClick(print_, [this] { printTrace(); });
    onClick(save_, [this] { saveTrace(); });
    onClick(close_, [this] { closeRequested(); });

    connect(knobs_[0], &nklKnob::Change, this, [this] {
        // The knob's step is the model's span index.
        model_.SetVSpanIndex(knobs_[0]->Step());
        refreshPlot();
    });
    connect(knobs_[1], &nklKnob::Change, this, [this] {
        model_.SetVref(knobs_[1]->MultiTurnValue());
        refreshPlot();
    });
    connect(knobs_[2], &nklKnob::Change, this, [this] {
        model_.SetDecIndex(knobs_[2]->Step());
        refreshPlot();
    });
    // The turned value is brought into the band the model allows; if it differs the knob is set
    // back, then the model takes the knob's value and CenterFreq copies what the model kept to the
    // display centre and the knob.
    connect(knobs_[3], &nklKnob::Change, this, [this] {
        nklKnob* knob = knobs_[3];
        const double turned = knob->MultiTurnValue();
        const double inBand = model_.CenterInBand(turned);
        if (inBand != turned)
            knob->setMultiTurnValue(inBand);
        model_.SetCenterFreq(knob->MultiTurnValue());
        CenterFreq(model_.CenterFreq());
        refreshPlot();
    });

    // Box i edits setting text i; index 2 is the centre frequency, so the display centre and knob
    // are refreshed from the model after it changes.
    for (std::size_t i = 0; i < scaleEntry_.size(); ++i)
        connect(scaleEntry_[i], &QLineEdit::returnPressed, this, [this, i] {
            const int index = static_cast<int>(i);
            model_.SetFromScaleEntry(index, scaleEntry_[i]->text());
            if (index == 2)
                CenterFreq(model_.CenterFreq());
            scaleEntry_[i]->hide();
            refreshPlot();
        });
    for (std::size_t c = 0; c < freqEntry_.size(); ++c)
        connect(freqEntry_[c], &QLineEdit::returnPressed, this, [this, c] {
            // Box 0 sets cursor A, box 1 cursor B, from the text parsed by lMath_ValSingle.
            const double hz = lMath_ValSingle(freqEntry_[c]->text());
            if (c == 0)
                model_.SetCursorAFreq(hz);
            else
                model_.SetCursorBFreq(hz);
            freqEntry_[c]->hide();
            refreshPlot();
        });

    // A resize of the outline lays the panel out again and stores the new size in the model.
    connect(outline_, &nkShapeOutline::Resize, this, [this] {
        layoutPanel();
        storePlacement();
    });
    connect(outline_, &nkShapeOutline::MouseDown, this,
            [this](int button, int, float x, float y) { outlinePressed(button, x, y); });
    connect(outline_, &nkShapeOutline::MouseMove, this,
            [this](int button, int, float x, float y) { outlineMoved(button, x, y); });
    connect(outline_, &nkShapeOutline::MouseUp, this, [this](int, int, float, float) { outlineReleased(); });
}

// ---- geometry -------------------------------------------------------------------------------------

double frmSpectAna::tpp() const
{
    return twipsPerPixel(this);
}

// Merges repaint requests: only the first call until the deferred job runs schedules it, so many
// changes in one pass of the event loop give one render. With this as context the job is dropped
// if the window is gone.
void frmSpectAna::refreshPlot()
{
    if (refreshPending_)
        return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        // A hidden plot is not rendered; its next paint brings the frame up to date.
        if (!plot_->isVisible())
            return; // drawn when shown
        // The screen works in device pixels (logical size times the ratio); the region it returns
        // is logical and is the only part the plot repaints.
        const double dpr = plot_->devicePixelRatioF();
        plot_->update(screen_.render(graph_, plot_->size() * dpr, dpr, plotArea(), Scene(), tpp()));
    });
}

QRectF frmSpectAna::plotArea() const
{
    // The plot's whole area in twips from its own origin.
    return QRectF(0, 0, plot_->width() * tpp(), plot_->height() * tpp());
}

// In pixels. At 15 twips per pixel: width ceil((3.7·264·15 + 200) / 15) = 991, height 30 + 284 +
// ceil(200 / 15) = 328.
QSize frmSpectAna::minimumPanelSize() const
{
    const double t = tpp();
    const int width = static_cast<int>(std::ceil((3.7 * kContainer.width() * t + kMinBelowControls) / t));
    const int height = kTop + kContainer.height() + static_cast<int>(std::ceil(kMinBelowControls / t));
    return {width, height};
}

QWidget* frmSpectAna::OuterWindow()
{
    // Inside an MDI area the sub-window is what moves and takes the shape; otherwise this window
    // is.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return this;
}

void frmSpectAna::RestorePlacement()
{
    int left = 0, top = 0, width = 0, height = 0;
    model_.GetWindowPosition(left, top, width, height);
    const double t = tpp();
    // Size and position are converted from twips; the size is raised to the minimum. Recording
    // placedOn_ lets storePlacement save again and keeps showEvent and Visible from applying the
    // stored place twice.
    outline_->resize(QSize(static_cast<int>(std::lround(width / t)), static_cast<int>(std::lround(height / t)))
                         .expandedTo(minimumPanelSize()));
    OuterWindow()->move(static_cast<int>(std::lround(left / t)), static_cast<int>(std::lround(top / t)));
    placedOn_ = OuterWindow();
}

// The window is the panel's size (the instrument windows carry no frame), cut to its outline.
void frmSpectAna::layoutPanel()
{
    // The outline is the panel: it sits at the origin and the window (and the sub-window, if any)
    // takes its size before the outer window is cut to the outline's shape.
    const QSize panel = outline_->size();
    outline_->move(0, 0);
    resize(panel);
    QWidget* outer = OuterWindow();
    if (outer != this)
        outer->resize(panel);
    lTransparent_SetWindowShape(outer, outline_);

    // The container is right-aligned inside the margin; the close button sits near the top right,
    // and an accessory strip goes left of it.
    container_->move(panel.width() - kMargin - kContainer.width(), kTop);
    close_->move(panel.width() - close_->width() - 2 * kMargin, 6);
    if (accessory_)
        outline_->PlaceTopStrip(accessory_, close_->x() - close_->width() / 2, 4);
    // The plot fills the space left of the container from kTop down to the bottom margin; a
    // 991-pixel panel puts the container at 719 and makes the plot 703 wide.
    plot_->setGeometry(kMargin, kTop, container_->x() - 2 * kMargin, panel.height() - kTop - kMargin);
    // The overlay controls follow the layout of the plot's new size, and the plot is rendered
    // again for it.
    placeOverlayControls();
    refreshPlot();
}

void frmSpectAna::SetAccessory(QWidget* strip)
{
    // The window owns the strip: the previous one is deleted, the new one reparented to the
    // outline; null just removes it.
    delete accessory_;
    accessory_ = strip;
    if (strip)
        strip->setParent(outline_);
    layoutPanel();
}

void frmSpectAna::storePlacement()
{
    // Positions seen while the window is being set up in a new outer window would overwrite the
    // stored place, so nothing is stored until RestorePlacement has run for it.
    if (placedOn_ != OuterWindow())
        return; // until the stored place is applied to this window, it is the one to keep
    const QWidget* outer = OuterWindow();
    const double t = tpp();
    // Stored in twips, rounded to whole twips.
    model_.SetWindowPosition(static_cast<int>(std::lround(outer->x() * t)), static_cast<int>(std::lround(outer->y() * t)),
                             static_cast<int>(std::lround(outer->width() * t)),
                             static_cast<int>(std::lround(outer->height() * t)));
}

// The "+" button beside the maximum readout, the cursor entry boxes beside their handles.
void frmSpectAna::placeOverlayControls()
{
    const SpectrumLayout layout = ScreenLayout();
    const double t = tpp();
    // cursorText[8] is the maximum readout; the button's right edge sits 50 twips left of it,
    // centred on its row.
    const QRect max = pixels(layout.cursorText[8], t);
    pkOn_->move(static_cast<int>(std::lround((layout.cursorText[8].left() - 50) / t)) - pkOn_->width(),
                max.center().y() - pkOn_->height() / 2);
    pkOn_->setVisible(model_.CursorsOn());
    for (std::size_t c = 0; c < freqEntry_.size(); ++c) {
        const QRect handle = pixels(layout.handle[c], t);
        // Each box starts just right of its handle, 70 pixels wide and at least 18 tall.
        freqEntry_[c]->setGeometry(handle.right() + 1, handle.top(), 70, std::max(handle.height(), 18));
    }
}

// ---- painting -------------------------------------------------------------------------------------

bw::SpectrumScene frmSpectAna::Scene()
{
    bw::SpectrumScene s;
    // A pointer to the model's spectrum, not a copy; the scene is built again on each call from
    // the model, settings and window state.
    s.spectrum = &model_.Spectrum();
    // The window's own display centre, which CenterFreq sets, rather than the model's.
    s.displayCenter = displayCenter_;
    s.signalCenter = model_.SignalCenter();
    s.hSpan = model_.HSpan();
    s.hDivisionWidth = model_.HDivisionWidth();
    s.vref = model_.Vref();
    s.vSpan = model_.VSpan();
    s.windowType = model_.FFTWindowType();
    s.peakHold = model_.PeakHoldOn();
    s.clipping = clipping_;
    s.scaleTexts = model_.GetScaleTexts();
    s.cursorsOn = model_.CursorsOn();
    s.cursorTexts = model_.GetCursorTexts();
    s.cursorFreq = {model_.CursorAFreq(), model_.CursorBFreq()};
    s.cursorLevel = {model_.CursorALevel(), model_.CursorBLevel()};
    s.cursorValid = {model_.CursorValid(0), model_.CursorValid(1)};
    s.maxFreq = model_.MaxFreq();
    s.maxLevel = model_.MaxLevel();
    s.maxFindOn = model_.MaxFindOn();
    s.colours = {static_cast<BwColor>(settings_.GlassColour()),     static_cast<BwColor>(settings_.GridColour()),
                 static_cast<BwColor>(settings_.TraceColour()),     static_cast<BwColor>(settings_.ScaleColour()),
                 static_cast<BwColor>(settings_.ScaleTextColour()), static_cast<BwColor>(settings_.BorderColour())};
    // Which handle is drawn on top and whose peak arrows show (-1: none) are window state the
    // mouse changes.
    s.frontHandle = frontHandle_;
    s.arrowsOf = arrowsOf_;
    return s;
}

bw::SpectrumLayout frmSpectAna::ScreenLayout()
{
    const double t = tpp();
    // Text is measured with the plot's font metrics and converted to twips, the layout's unit.
    const auto measure = [this, t](const QString& text, const QFont& font) {
        const QFontMetricsF metrics(font, plot_);
        return QSizeF(metrics.horizontalAdvance(text) * t, metrics.height() * t);
    };
    // The hit tests and overlay placement all use this layout of the screen target.
    return bw::LayoutSpectrum(graph_, plotArea(), SpectrumTarget::Screen, Scene(), measure, t);
}

void frmSpectAna::PaintSignal(GraphSurface& target, const QRectF& area, bool printControls)
{
    // Images and documents get a graph of their own: the screen's keeps its viewport for the mouse.
    clsGraph graph;
    const bool print = target.kind() == GraphSurface::PrinterDocument;
    const SpectrumTarget kind = print ? SpectrumTarget::Document
                                      : (printControls ? SpectrumTarget::PictureWithControls : SpectrumTarget::Picture);
    // The target kind is chosen from the surface: a printer document, otherwise a picture with or
    // without the controls; units per device pixel come from the surface.
    bw::PaintSpectrum(graph, target, area, kind, Scene(), target.unitsPerDevicePixel());
}

QSize frmSpectAna::TraceAreaPixels() const
{
    return plot_->size();
}

void frmSpectAna::RepaintTrace()
{
    refreshPlot();
}

// ---- what the model tells the window ------------------------------------------------------------

void frmSpectAna::RefreshScopeColours()
{
    // The border colour fills the outline, the close and "+" buttons, the container and the
    // container's buttons; the display colours reach the plot through the scene.
    const QColor border = toQColor(settings_.BorderColour());
    outline_->setBGColour(border);
    close_->setBGColour(border);
    pkOn_->setBGColour(border);
    QPalette palette = container_->palette();
    palette.setColor(QPalette::Window, border);
    container_->setPalette(palette);
    for (nkGlowButton* b : {runStop_[0], runStop_[1], print_, save_, advanced_[0], advanced_[1], advanced_[2]})
        b->setBGColour(border);
    refreshPlot();
}

void frmSpectAna::IsFilterEnabled(bool enabled)
{
    // Only the button's lit state; the filter is not part of the scene, so no repaint.
    options_[0]->setValue(enabled ? 1 : 0);
}

void frmSpectAna::IsClipping(bool clipping)
{
    // The early return avoids a render when the value has not changed.
    if (clipping == clipping_)
        return;
    clipping_ = clipping;
    refreshPlot();
}

void frmSpectAna::RunStop(bool running)
{
    // Run is lit while running; Stop is lit and blinks while stopped.
    runStop_[0]->setValue(running ? 1 : 0);
    runStop_[1]->setBlink(!running);
    runStop_[1]->setValue(running ? 0 : 1);
    // Print and Save while stopped only.
    print_->setEnabled(!running);
    save_->setEnabled(!running);
    const qreal dpr = devicePixelRatioF();
    // Greyed icons while running, drawn at the window's device pixel ratio.
    print_->setPicture(bw::art::instIcon(running ? QStringLiteral("PrintGray") : QStringLiteral("Print"), dpr).toImage());
    save_->setPicture(bw::art::instIcon(running ? QStringLiteral("SaveGray") : QStringLiteral("Save"), dpr).toImage());
}

void frmSpectAna::CenterFreq(double hz)
{
    // The display centre is part of the scene, hence the repaint; the knob shows the same
    // frequency.
    displayCenter_ = hz;
    knobs_[3]->setMultiTurnValue(hz);
    refreshPlot();
}

void frmSpectAna::HSpanIndex(int decIndex)
{
    // The centre knob turns 0.005 of the span per unit of its scale; e.g. a 10000 Hz span gives
    // 50. The value is read before the scale changes and written back after, so the knob keeps the
    // same frequency.
    knobs_[2]->setStep(decIndex);
    nklKnob* centre = knobs_[3];
    const double value = centre->MultiTurnValue();
    centre->setMultiTurnScale(model_.HSpan() * 0.005);
    centre->setMultiTurnValue(value);
}

void frmSpectAna::VSpanIndex(int index)
{
    // As for the centre knob, with 0.01 of the vertical span per unit of the reference knob's
    // scale.
    knobs_[0]->setStep(index);
    nklKnob* reference = knobs_[1];
    const double value = reference->MultiTurnValue();
    reference->setMultiTurnScale(model_.VSpan() * 0.01);
    reference->setMultiTurnValue(value);
}

void frmSpectAna::Vref(double dbv)
{
    knobs_[1]->setMultiTurnValue(dbv);
    refreshPlot();
}

void frmSpectAna::FFTWindowType(int type)
{
    const QString name = bw::WindowTypeName(type);
    // The caption is set only when the name differs.
    if (windowing_->Caption() != name)
        windowing_->setCaption(name);
    refreshPlot();
}

void frmSpectAna::PeakHoldOn(bool on)
{
    advanced_[0]->setValue(on ? 1 : 0);
    refreshPlot();
}

void frmSpectAna::AverageEnable(bool on)
{
    advanced_[2]->setValue(on ? 1 : 0);
}

void frmSpectAna::CursorsOn(bool on)
{
    options_[1]->setValue(on ? 1 : 0);
    // Turning cursors off also removes the peak arrows and any open frequency box; UpdateCursors
    // then shows or hides the "+" button.
    if (!on) {
        hideArrows();
        for (QLineEdit* box : freqEntry_)
            box->hide();
    }
    UpdateCursors();
}

void frmSpectAna::MaxFindOn(bool on)
{
    pkOn_->setValue(on ? 1 : 0);
}

void frmSpectAna::UpdateScaleSettings()
{
    placeOverlayControls();
    refreshPlot();
}

void frmSpectAna::UpdateCursors()
{
    placeOverlayControls();
    refreshPlot();
}

void frmSpectAna::NewTrace()
{
    refreshPlot();
}

void frmSpectAna::UpdateTick()
{
    // Each call counts one tick for each briefly lit button: lightBriefly resets the count to 0,
    // the first tick makes it 1 and the second, at kLitTicks, turns the button dark.
    for (auto [button, ticks] : {std::pair{advanced_[1], &clearPkLitTicks_}, std::pair{options_[2], &colorsLitTicks_}}) {
        if (!button->Value())
            continue;
        if (++*ticks >= kLitTicks) {
            button->setValue(0);
            *ticks = 0;
        }
    }
    // Each cursor's arrow countdown drops by one per call; the call where it reaches zero hides
    // the arrows.
    for (int& countdown : arrowCountdown_) {
        if (countdown <= 0)
            continue;
        if (--countdown == 0)
            hideArrows();
    }
}

void frmSpectAna::Visible(bool show)
{
    QWidget* outer = OuterWindow();
    // The stored place is applied the first time the window shows in this outer window.
    if (show && placedOn_ != outer)
        RestorePlacement();
    // The outer window and this widget are both shown, and the outer one brought to the front.
    outer->setVisible(show);
    if (show) {
        QWidget::setVisible(true);
        outer->raise();
    }
}

// ---- buttons ----------------------------------------------------------------------------------------

void frmSpectAna::lightBriefly(nkGlowButton* button, int& litTicks)
{
    button->setValue(1);
    litTicks = 0; // goes dark on the second update tick
}

void frmSpectAna::printTrace()
{
    print_->setValue(1);
    // repaint paints at once, so the lit face shows while the printing call runs; it goes dark
    // after it returns.
    print_->repaint();
    lPrinting_PrintTrace(*this, kPrintTitle, kPrintTitle, settings_);
    print_->setValue(0);
}

void frmSpectAna::saveTrace()
{
    lPrinting_SaveImage(*this, settings_, this);
}

void frmSpectAna::closeRequested()
{
    // The button stays lit while the question is open; answering No only darkens it.
    close_->setValue(1);
    close_->repaint();
    const bw::ui::Answer answer =
        bw::ui::message(QStringLiteral("Are you sure you want to close the Spectrum Analyzer?"), bw::ui::Buttons::YesNo,
                        QStringLiteral("Confirm closing NK-4630 Spectrum Analyzer"), bw::ui::Icon::Question);
    if (answer != bw::ui::Answer::Yes) {
        close_->setValue(0);
        return;
    }
    // A confirmed close stops the analyzer and hides the window through the model.
    model_.SetEnable(false);
    close_->setValue(0);
    model_.SetVisible(false);
}

// Closing the window from the window system hides it through the model, as the "x" does after asking.
void frmSpectAna::closeEvent(QCloseEvent* event)
{
    // The widget itself is never closed here; the model decides visibility.
    event->ignore();
    model_.SetVisible(false);
}

void frmSpectAna::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QWidget* outer = OuterWindow();
    // The sub-window is watched once, for its Close and Move events, and the panel laid out so the
    // sub-window takes its size and shape.
    if (outer != this && !outerWatched_) {
        outer->installEventFilter(this);
        outerWatched_ = true;
        layoutPanel();
    }
    // Shown for the first time in this outer window (for instance just put into
    // the main window's MDI area): it takes the stored place, unless the main
    // window placed it already through RestorePlacement.
    if (placedOn_ != outer)
        RestorePlacement();
}

void frmSpectAna::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Only a top-level window stores its moves here; sub-window moves arrive through eventFilter.
    if (OuterWindow() == this)
        storePlacement();
}

bool frmSpectAna::eventFilter(QObject* watched, QEvent* event)
{
    // Only the sub-window, not this widget, is handled here; closing it is turned into hiding
    // through the model.
    if (watched == OuterWindow() && watched != this) {
        if (event->type() == QEvent::Close) {
            event->ignore();
            model_.SetVisible(false);
            return true;
        }
        // Wherever the sub-window goes (a drag, the main window's docking), the model keeps it.
        if (event->type() == QEvent::Move)
            storePlacement();
    }
    // An entry box that loses the focus closes without setting anything.
    if (event->type() == QEvent::FocusOut)
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            box->hide();
    // Every event, handled or not above, also goes to QWidget's own filter.
    return QWidget::eventFilter(watched, event);
}

// ---- mouse on the plot --------------------------------------------------------------------------------

int frmSpectAna::handleAt(const SpectrumLayout& layout, QPointF at) const
{
    // No handles can be hit while cursors are off.
    if (!model_.CursorsOn())
        return -1;
    // The handle in front is hit first.
    for (int c : {frontHandle_, 1 - frontHandle_})
        if (layout.handle[static_cast<std::size_t>(c)].contains(at))
            return c;
    return -1;
}

int frmSpectAna::arrowAt(const SpectrumLayout& layout, QPointF at) const
{
    if (arrowsOf_ < 0 || !model_.CursorsOn())
        return -1;
    // Only the arrows of the cursor whose arrows show: 2c is the left-peak arrow, 2c + 1 the right
    // one.
    for (int a : {2 * arrowsOf_, 2 * arrowsOf_ + 1})
        if (layout.arrow[static_cast<std::size_t>(a)].contains(at))
            return a;
    return -1;
}

void frmSpectAna::showArrows(int cursor)
{
    arrowsOf_ = cursor;
    // Showing again restarts that cursor's countdown from kArrowTicks.
    arrowCountdown_[static_cast<std::size_t>(cursor)] = kArrowTicks;
    refreshPlot();
}

void frmSpectAna::hideArrows()
{
    // Nothing to hide means no repaint.
    if (arrowsOf_ < 0)
        return;
    arrowsOf_ = -1;
    refreshPlot();
}

void frmSpectAna::plotPressed(Qt::MouseButton button, QPointF at)
{
    // A click on the plot closes the entry boxes (the plot takes no focus from them).
    hideScaleEntries();
    for (QLineEdit* box : freqEntry_)
        box->hide();
    const SpectrumLayout layout = ScreenLayout();
    // Arrows are tested before handles, so an arrow over a handle wins; only a left click acts on
    // it, even arrows finding the peak to the left, odd ones to the right.
    const int arrow = arrowAt(layout, at);
    if (arrow >= 0) {
        if (button == Qt::LeftButton) {
            const int cursor = arrow / 2;
            if (arrow % 2 == 0)
                model_.PeakFindLeft(cursor);
            else
                model_.PeakFindRight(cursor);
            showArrows(cursor);
        }
        return;
    }
    const int handle = handleAt(layout, at);
    if (handle < 0)
        return;
    // Any press on a handle removes the arrows; only a left press starts a drag and brings that
    // handle to the front.
    hideArrows();
    if (button != Qt::LeftButton)
        return;
    dragging_ = handle;
    frontHandle_ = handle;
    // Fresh data would move the trace under the hand while the scope runs: hold the ticks.
    if (scope_ && scope_->RunStop()) {
        host_.PauseUpdateTimer();
        pausedTimer_ = true;
    }
    refreshPlot();
}

void frmSpectAna::plotMoved(Qt::MouseButtons buttons, QPointF at)
{
    // During a drag the handle follows only while the left button is held; no hover handling then.
    if (dragging_ >= 0) {
        if (buttons & Qt::LeftButton)
            dragHandleTo(at.x());
        return;
    }
    if (buttons != Qt::NoButton)
        return;
    const SpectrumLayout layout = ScreenLayout();
    const int arrow = arrowAt(layout, at);
    if (arrow >= 0) {
        showArrows(arrow / 2);
        return;
    }
    const int handle = handleAt(layout, at);
    // Hovering a handle shows its arrows unless its frequency box is open.
    if (handle >= 0 && !freqEntry_[static_cast<std::size_t>(handle)]->isVisible())
        showArrows(handle);
}

// The handle's centre follows the mouse along the plot's top edge; its
// frequency there becomes the cursor's.
void frmSpectAna::dragHandleTo(double x)
{
    const SpectrumLayout layout = ScreenLayout();
    // The x is clamped to the plot in twips and converted through graph_, the graph the screen
    // renders with; the level is not used.
    const double centre = std::clamp(x, layout.plot.left(), layout.plot.right());
    double hz = 0, level = 0;
    graph_.ConvertToGraphPoint(centre, layout.plot.top(), hz, level, 1, true);
    if (dragging_ == 0)
        model_.SetCursorAFreq(hz);
    else
        model_.SetCursorBFreq(hz);
}

void frmSpectAna::plotReleased(Qt::MouseButton button)
{
    // Ends a drag only on the left button's release.
    if (button != Qt::LeftButton || dragging_ < 0)
        return;
    dragging_ = -1;
    if (pausedTimer_) {
        host_.ResumeUpdateTimer();
        pausedTimer_ = false;
    }
}

void frmSpectAna::plotDoubleClicked(QPointF at)
{
    const SpectrumLayout layout = ScreenLayout();
    const int handle = handleAt(layout, at);
    if (handle >= 0) {
        openFreqEntry(handle);
        return;
    }
    // A handle opens its frequency box; otherwise setting texts 0, 1, 2, 3 and 5 open their scale
    // boxes.
    for (int i : {0, 1, 2, 3, 5})
        if (layout.settingText[static_cast<std::size_t>(i)].contains(at)) {
            openScaleEntry(i);
            return;
        }
}

QString frmSpectAna::plotToolTip(QPointF at)
{
    const SpectrumLayout layout = ScreenLayout();
    // The hints follow the same order of hit tests as a press: arrows, then handles, then setting
    // texts 0, 1, 2 and 5.
    if (const int arrow = arrowAt(layout, at); arrow >= 0)
        return arrow % 2 == 0 ? QStringLiteral("Find next peak to the left") : QStringLiteral("Find next peak to the right");
    if (handleAt(layout, at) >= 0)
        return QStringLiteral("Double click to set cursor frequency");
    for (int i : {0, 1, 2, 5})
        if (layout.settingText[static_cast<std::size_t>(i)].contains(at))
            return QStringLiteral("Double click to set value");
    return {};
}

// ---- entry boxes ----------------------------------------------------------------------------------------

void frmSpectAna::hideScaleEntries()
{
    for (QLineEdit* box : scaleEntry_)
        box->hide();
}

void frmSpectAna::openScaleEntry(int index)
{
    hideScaleEntries();
    const QString text = model_.ScaleEntryText(index);
    // An empty text from the model means the setting cannot be edited, and no box opens.
    if (text.isEmpty())
        return;
    QLineEdit* box = scaleEntry_[static_cast<std::size_t>(index)];
    const QRect over = pixels(ScreenLayout().settingText[static_cast<std::size_t>(index)], tpp());
    // The box covers the setting text, 2 pixels taller at top and bottom and at least 70 pixels
    // wide.
    box->setGeometry(over.left(), over.top() - 2, std::max(over.width(), 70), over.height() + 4);
    box->setText(text);
    box->show();
    box->raise();
    box->setFocus();
    box->selectAll();
}

void frmSpectAna::openFreqEntry(int cursor)
{
    QLineEdit* box = freqEntry_[static_cast<std::size_t>(cursor)];
    // The box is placed beside the handle where it is now; the frequency is formatted by
    // lMisc_FormatInvariant with the pattern "0".
    placeOverlayControls();
    box->setText(lMisc_FormatInvariant(cursor == 0 ? model_.CursorAFreq() : model_.CursorBFreq(), QStringLiteral("0")));
    box->show();
    box->raise();
    box->setFocus();
    box->selectAll();
    hideArrows();
}

// ---- moving and resizing the window ---------------------------------------------------------------------

bool frmSpectAna::inResizeCorner(float x, float y) const
{
    const double t = tpp();
    // Both coordinates are in twips from the outline's origin, within 400 twips of the right and
    // bottom edges.
    return x >= outline_->width() * t - kResizeCorner && y >= outline_->height() * t - kResizeCorner;
}

void frmSpectAna::outlinePressed(int button, float x, float y)
{
    // Bit 1 of the button mask is the left button; other presses start nothing.
    if (!(button & 1))
        return;
    pressAt_ = QPointF(x, y);
    resizing_ = inResizeCorner(x, y);
    windowDrag_ = true;
}

void frmSpectAna::outlineMoved(int button, float x, float y)
{
    if (!(button & 1) || !windowDrag_) {
        // With no left-button drag in progress, only the pointer shape changes, to the resize
        // arrow over the corner.
        outline_->setCursor(inResizeCorner(x, y) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
        return;
    }
    const double t = tpp();
    if (resizing_) {
        // While resizing, the pointer's position (twips, from the outline's corner) becomes the
        // new pixel size, raised to the minimum.
        const QSize wanted(static_cast<int>(std::lround(x / t)), static_cast<int>(std::lround(y / t)));
        outline_->resize(wanted.expandedTo(minimumPanelSize()));
    } else {
        // The pointer stays where it took hold of the panel: the window moves by its offset.
        QWidget* outer = OuterWindow();
        // The outline moves with the window, so the pointer's distance from the press point is how
        // far it drifted since the last move; e.g. pressed at 300 twips, now 450, at tpp 15 the
        // window moves 10 pixels right.
        const QPointF offset = (QPointF(x, y) - pressAt_) / t;
        outer->move(outer->pos() + offset.toPoint());
    }
    // After each move or resize the host moves the windows docked to this one.
    host_.MoveDockedWindows(this);
}

void frmSpectAna::outlineReleased()
{
    if (!windowDrag_)
        return;
    windowDrag_ = false;
    resizing_ = false;
    // The place reached by the drag is stored once, on release.
    storePlacement();
    outline_->setCursor(Qt::ArrowCursor);
}
