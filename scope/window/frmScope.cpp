/*
 * The oscilloscope instrument's window: it builds a frame with a display picture and a control
 * panel of knobs and glow buttons, keeps those controls in step with a cls_DSO model, and turns
 * clicks, drags, knob turns and keys into model calls. The display is drawn by
 * bw::scope::PaintScope in twips. The ScopePlacement it returns is what hit tests, tool tips and
 * entry boxes use, and placementStale_ marks when that placement no longer matches what is on
 * screen, so ensurePlaced repaints before such a test. Buttons cancel their own toggle and call
 * handlers that change the model. Lit states are then set by the view methods (TrigMode, RunStop,
 * CursorMode and the others) from the model's values. Knob signals are ignored while
 * controlsReady_ is false, which is during construction and while IsZoomWindowOn reloads the
 * knobs. Window geometry is kept in the model in twips and is applied again when the window first
 * shows inside an MDI sub-window.
 */
#include "frmScope.h"

#include "Artwork.h"
#include "ControlProperties.h"
#include "ImageExport.h"
#include "InstrumentHost.h"
#include "PainterSurface.h"
#include "TraceDocument.h"
#include "UiService.h"
#include "cls_DSO.h"
#include "cls_GeneralSettings.h"
#include "lMath.h"
#include "lMisc.h"
#include "nkGlowButton.h"
#include "nkShapeOutline.h"
#include "nklKnob.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

using bw::controls::twipsPerPixel;
using bw::scope::PaintTarget;
using bw::scope::PlacedMarker;

namespace {

// Layout of the window, twips.
constexpr int kDisplayLeft = 150;
// The display starts 510 twips down, below the row of tool buttons. kDisplayLeft is also the
// margin layoutPanel leaves between the display, the control panel and the outline's edges.
constexpr int kDisplayTop = 510;
// The side of the square in the outline's bottom-right corner where a left press starts a resize
// instead of a move, in the outline's twips.
constexpr int kGrip = 400; // the resize corner
// The control panel is laid out in pixels of a 96 dpi screen (15 twips each).
constexpr int kPanelWidth = 290, kPanelHeight = 272;
// While a knob is held, the time-base knob's step is passed to the model at most once per period.
// QTimer::start(int) replaces the 200 ms interval set in the constructor.
constexpr int kKnobTimerMs = 50;

// Face colours of the outline body and of the sub-panels. The button factory picks kBody or
// kSubPanel as a button's background by its parent.
const QColor kBody(64, 68, 80);
const QColor kSubPanel(80, 84, 98);
const QColor kLabelText(226, 226, 232);
const QColor kLit(255, 190, 40);
const QColor kDark(104, 108, 122);
const QColor kDarkCaption(232, 232, 238);
const QColor kNoMask(255, 0, 255); // the pictures carry their own transparency

// Indexed by the model's trigger source number. TrigSource only looks up indices 0 to 2.
const QString kSourceNames[3] = {QStringLiteral("Signal In"), QStringLiteral("Digital In A"),
                                 QStringLiteral("Digital In B")};

// Bold Arial at the given point size. Most controls use the 7.5 point default, while labels, entry
// boxes and the run buttons pass their own size.
QFont controlFont(double points = 7.5)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

// The icon is drawn for the screen's device pixel ratio and turned into an image, which is what
// nkGlowButton::setPicture takes here.
QImage picture(const QString& key, qreal dpr)
{
    return bw::art::instIcon(key, dpr).toImage();
}

} // namespace

// ---- the display picture ---------------------------------------------------------------------------

// pic_Scope: paints through the painting procedure and hands its mouse to the window.
class frmScope::Picture : public QWidget {
public:
    // The widget only forwards: painting, mouse input and tool tips all go to the owning window,
    // which keeps every piece of display state.
    explicit Picture(frmScope* window, QWidget* parent) : QWidget(parent), window_(window)
    {
        setObjectName(QStringLiteral("pic_Scope"));
        // Qt does not erase the background before paintEvent, so any pixel the paint leaves
        // untouched keeps its previous content.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Move events arrive without a pressed button as well. displayMouseMove uses them to show
        // the hand pointer over markers and handles.
        setMouseTracking(true);
    }

    // Drawn by paintDisplay over the finished display with inverted pixels. It is kept in pixels,
    // unlike the placement, which is in twips.
    QRect rubberBand; // pixels; empty while no zoom rectangle is drawn

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        window_->paintDisplay(painter);
    }
    // A new size means new view ports, so the next hit test has to repaint before it trusts
    // placement_.
    void resizeEvent(QResizeEvent*) override { window_->placementStale_ = true; }
    void mousePressEvent(QMouseEvent* e) override { window_->displayMousePress(e); }
    void mouseMoveEvent(QMouseEvent* e) override { window_->displayMouseMove(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { window_->displayMouseRelease(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { window_->displayDoubleClick(e); }
    bool event(QEvent* e) override
    {
        // The tip depends on what lies under the pointer at that moment, so the window is asked
        // each time. An empty answer hides any tip already showing, and returning true stops Qt
        // from showing the widget's own tool tip.
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            const QString tip = window_->displayToolTip(help->pos());
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, this);
            return true;
        }
        return QWidget::event(e);
    }

private:
    frmScope* window_;
};

// ---- loading ---------------------------------------------------------------------------------------------

frmScope::frmScope(cls_DSO& dso, cls_GeneralSettings& settings, bw::InstrumentHost& host, QWidget* parent)
    : QWidget(parent, parent ? Qt::WindowFlags() : Qt::WindowFlags(Qt::Window | Qt::FramelessWindowHint)), dso_(dso),
      settings_(settings),
      host_(host)
{
    // Without a parent the window is top-level and frameless: the nkShapeOutline draws the caption
    // and border, and its mouse signals move and resize the window.
    setObjectName(QStringLiteral("frmScope"));
    setWindowTitle(QStringLiteral("NK-4630 Scope"));
    setFocusPolicy(Qt::StrongFocus);
    // Only a placeholder: knobPressed starts the timer with kKnobTimerMs, which replaces this
    // interval.
    knobTimer_.setInterval(200);
    connect(&knobTimer_, &QTimer::timeout, this, &frmScope::knobTimerTick);

    // Off while controls are built and loaded from the model: knob Change signals caused by
    // setting steps and values are ignored instead of being written back to the model.
    controlsReady_ = false;
    buildControls();
    // The window is linked to both objects before it reads them. linked_ records that the
    // destructor or Unload still has to unlink.
    dso_.LinkForm(this);
    settings_.LinkForm(this);
    linked_ = true;
    // Nothing is shown yet. These calls fill the controls and the overlay texts from the model so
    // the first paint shows its state.
    RefreshScopeColours();
    LoadControlsFromModel();
    applyWindowPosition();
    UpdateTrigDisp();
    UpdateScaleDisplay();
    // From here on, knob turns reach the model.
    controlsReady_ = true;
}

frmScope::~frmScope()
{
    // Unload may already have unlinked and cleared the flag. In that case nothing is unlinked
    // twice.
    if (linked_) {
        dso_.UnlinkForm();
        settings_.UnlinkForm(this);
    }
}

// Runs once: after it, linked_ is false and a second call returns before asking the host to unload
// the window again.
void frmScope::Unload()
{
    if (!linked_)
        return;
    dso_.UnlinkForm();
    settings_.UnlinkForm(this);
    linked_ = false;
    host_.UnloadInstrument(this);
}

// Returns the painted display widget, not the whole window.
QWidget* frmScope::Display() const
{
    return picture_;
}

// Geometry reads and writes and showing or hiding go through this: the MDI sub-window frame when
// the window sits in one, otherwise the window itself.
QWidget* frmScope::OuterWindow()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return this;
}

void frmScope::buildControls()
{
    // Twips per pixel of the screen this window is on, used to scale the design below.
    const double tpp = twipsPerPixel(this);
    // Converts design pixels (a 96 dpi layout of 15 twips each) to real pixels. At 144 dpi (10
    // twips per pixel), 28 design pixels become lround(28 * 15 / 10) = 42 pixels.
    const auto P = [tpp](double designPixels) { return static_cast<int>(std::lround(designPixels * 15 / tpp)); };
    // A rectangle given in design pixels, converted to real pixels.
    const auto R = [&](int x, int y, int w, int h) { return QRect(P(x), P(y), P(w), P(h)); };

    // The outline is the body of the window: caption bar, border and background. Its mouse signals
    // carry positions in twips, which the outline handlers divide by tpp.
    outline_ = new nkShapeOutline(this);
    outline_->setObjectName(QStringLiteral("ScopeOutline"));
    outline_->setCaption(QStringLiteral("NK-4630 Digital Oscilloscope"));
    outline_->setCaptionStyle(0);
    outline_->setCaptionMargin(200);
    outline_->setBGColour(kBody);
    outline_->setBorderWidth(2);
    outline_->setCaptionBGColour(QColor(36, 38, 46));
    outline_->setCaptionTextColour(QColor(236, 236, 240));
    // Each lambda passes on only the button and the position. The other int argument of the signal
    // is dropped.
    connect(outline_, &nkShapeOutline::MouseDown, this,
            [this](int button, int, float x, float y) { outlineMouseDown(button, x, y); });
    connect(outline_, &nkShapeOutline::MouseMove, this,
            [this](int button, int, float x, float y) { outlineMouseMove(button, x, y); });
    connect(outline_, &nkShapeOutline::MouseUp, this, [this](int button, int, float, float) { outlineMouseUp(button); });
    // A resize of the outline, whether from the grip, the window or applyWindowPosition, lays out
    // the display and the panel again.
    connect(outline_, &nkShapeOutline::Resize, this, &frmScope::layoutPanel);

    // The display is a child of the outline, so its geometry from layoutPanel is relative to the
    // outline.
    picture_ = new Picture(this, outline_);
    picture_->setFocusPolicy(Qt::ClickFocus); // a click on the display gives the window the keyboard
    // Focus is handed to frmScope, so keyPressEvent gets the keys after a click on the display.
    picture_->setFocusProxy(this);

    // Styles every glow button alike. The background matches the parent's face: kBody on the
    // outline, kSubPanel inside a panel. lit and dark are the on and off face colours.
    const auto button = [&](QWidget* parent, const QString& name, const QString& caption, const QString& tip,
                            QRect where, QColor lit = kLit, QColor dark = kDark) {
        auto* b = new nkGlowButton(parent);
        b->setObjectName(name);
        b->setCaption(caption);
        b->setToolTip(tip);
        b->setFont(controlFont());
        b->setCornerRadius(75);
        b->setOnFaceColour(lit);
        b->setOffFaceColour(dark);
        b->setOnCaptionColour(QColor(0, 0, 0));
        b->setOffCaptionColour(kDarkCaption);
        b->setBorderColour(QColor(24, 24, 28));
        b->setMaskColour(kNoMask);
        b->setBGColour(parent == outline_ ? kBody : kSubPanel);
        b->setGeometry(where);
        return b;
    };
    // A captioned, rounded sub-panel inside the control panel. Its children are placed relative to
    // it.
    const auto panel = [&](QWidget* parent, const QString& name, const QString& caption, QRect where) {
        auto* p = new nkShapeOutline(parent);
        p->setObjectName(name);
        p->setCaption(caption);
        p->setCaptionStyle(0);
        p->setCaptionMargin(100);
        p->setCornerRadius(150);
        p->setFont(controlFont(7.5));
        p->setBGColour(kSubPanel);
        p->setBorderColour(QColor(28, 28, 34));
        p->setCaptionBGColour(QColor(44, 47, 56));
        p->setCaptionTextColour(QColor(230, 230, 236));
        p->setGeometry(where);
        return p;
    };
    // Labels let mouse events through to the panel beneath, so they never take a press away from
    // the controls around them.
    const auto label = [&](QWidget* parent, const QString& text, QRect where) {
        auto* l = new QLabel(text, parent);
        l->setFont(controlFont(7));
        l->setAlignment(Qt::AlignCenter);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, kLabelText);
        l->setPalette(pal);
        l->setGeometry(where);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        return l;
    };
    // The index is the knob's slot in knobs_ and what knobChanged switches on: 0 V/div, 1 S/div, 2
    // Y position, 3 X position, 4 trigger level.
    const auto knob = [&](QWidget* parent, int index, const QString& tip, bool stepping, QPoint centre) {
        auto* k = new nklKnob(parent);
        k->setObjectName(QStringLiteral("Knob(%1)").arg(index));
        k->setToolTip(tip);
        // Stepping knobs sweep 45 to 315 degrees. The step counts given here are replaced by
        // LoadControlsFromModel from the model's counts of scale settings. The other knobs are
        // continuous multi-turn knobs with a pip.
        if (stepping) {
            k->ReadProperties({{"MinAngle", 45.0}, {"MaxAngle", 315.0}, {"NumSteps", index == 0 ? 10 : 11},
                               {"LineColour", QColor(236, 236, 240)}, {"ScaleTickColour", QColor(230, 230, 236)},
                               {"ScaleTickLength", 90}, {"MultiTurnScale", 1.0}});
        } else {
            k->ReadProperties({{"UseKnobLine", false}, {"UseKnobPIP", true}, {"IsOn", true},
                               {"ShowScaleTicks", false}, {"ScaleTickLength", 60}, {"MultiTurnScale", 1.0}});
        }
        // The centre is given in design pixels. The knob's own size, set by the properties above,
        // centres it on that point.
        k->move(P(centre.x()) - k->width() / 2, P(centre.y()) - k->height() / 2);
        knobs_[static_cast<std::size_t>(index)] = k;
        // Every knob, whatever its index, starts the knob timer on press and stops it on release.
        // The tick itself only looks at knob 1.
        connect(k, &nklKnob::Change, this, [this, index] { knobChanged(index); });
        connect(k, &nklKnob::MouseDown, this, [this](int, int, float, float) { knobPressed(); });
        connect(k, &nklKnob::MouseUp, this, [this, index](int, int, float, float) { knobReleased(index); });
        return k;
    };

    // Tool buttons along the top, the close button at the top right.
    const QString toolTips[5] = {QStringLiteral("Normal Mouse"), QStringLiteral("Panning Tool"),
                                 QStringLiteral("Zoom In"), QStringLiteral("Zoom Out"),
                                 QStringLiteral("Zoom Window View")};
    // Same order as toolTips and mouseMode_: 0 normal, 1 pan, 2 zoom in, 3 zoom out, 4 zoom window
    // toggle. Indices 2 to 4 are hidden outside Single mode by TrigMode.
    const QString toolPictures[5] = {QStringLiteral("ToolNormal"), QStringLiteral("ToolPan"),
                                     QStringLiteral("ToolZoomIn"), QStringLiteral("ToolZoomOut"),
                                     QStringLiteral("ToolZoomWindow")};
    // Pictures are drawn for this window's device pixel ratio, so icons stay sharp on high-dpi
    // screens.
    const qreal dpr = devicePixelRatioF();
    // Buttons act through their handlers: the button's own toggle is cancelled and the
    // window sets its lit state from the model.
    const auto onClick = [this](nkGlowButton* b, auto handler) {
        // The handler is run inside the query, before the button would change its state. The
        // lambda keeps its own copy of the handler, so the handler lives on after buildControls
        // returns.
        connect(b, &nkGlowButton::QueryClick, this, [handler](bool& cancel) {
            cancel = true;
            handler();
        });
    };
    // The Save and Print pictures are set later by setPrintSaveEnabled, depending on whether the
    // scope is running.
    saveButton_ = button(outline_, QStringLiteral("btn_Save"), {}, QStringLiteral("Save to .bmp"), R(12, 5, 28, 26),
                         QColor(120, 200, 255), QColor(150, 154, 168));
    printButton_ = button(outline_, QStringLiteral("btn_Print"), {}, QStringLiteral("Print"), R(42, 5, 28, 26),
                          QColor(120, 200, 255), QColor(150, 154, 168));
    onClick(saveButton_, [this] { saveClicked(); });
    onClick(printButton_, [this] { printClicked(); });
    // Five tool buttons 30 design pixels apart, starting at x 84. For example, i = 4 sits at 84 +
    // 120 = 204.
    for (int i = 0; i < 5; ++i) {
        auto* b = button(outline_, QStringLiteral("btn_MouseMode(%1)").arg(i), {}, toolTips[i],
                         R(84 + 30 * i, 5, 28, 26), QColor(120, 200, 255), QColor(150, 154, 168));
        b->setPicture(picture(toolPictures[i], dpr));
        mouseMode_[static_cast<std::size_t>(i)] = b;
        onClick(b, [this, i] { mouseModeClicked(i); });
    }
    // x 0 is only a starting place: layoutPanel moves the close button to the outline's right edge
    // on every layout.
    closeButton_ = button(outline_, QStringLiteral("btn_WindowCtrl(0)"), QStringLiteral("x"),
                          QStringLiteral("Close the Window"), R(0, 4, 19, 17), QColor(200, 40, 40),
                          QColor(192, 192, 192));
    closeButton_->setOffCaptionColour(QColor(0, 0, 0));
    closeButton_->setOnCaptionColour(QColor(255, 255, 255));
    closeButton_->setCornerRadius(60);
    closeButton_->setFont(controlFont(8));
    onClick(closeButton_, [this] { closeClicked(); });

    // The control panel.
    controlPanel_ = new QWidget(outline_);
    // A plain container of fixed design size (290 × 272). layoutPanel puts it to the right of the
    // display.
    controlPanel_->setObjectName(QStringLiteral("ControlPanel"));
    controlPanel_->resize(P(kPanelWidth), P(kPanelHeight));

    // The X-axis panel holds knob 1 (time per division) and knob 3 (X position). The Y-axis panel
    // below holds knobs 0 and 2.
    auto* xPanel = panel(controlPanel_, QStringLiteral("XAxisPanel"), QStringLiteral("X-Axis"), R(0, 0, 142, 98));
    label(xPanel, QStringLiteral("S/div"), R(2, 16, 68, 12));
    label(xPanel, QStringLiteral("Position"), R(72, 16, 68, 12));
    knob(xPanel, 1, QStringLiteral("Horizontal Scale Control"), true, {36, 62});
    knob(xPanel, 3, QStringLiteral("X-Position Control"), false, {106, 62});

    auto* yPanel = panel(controlPanel_, QStringLiteral("YAxisPanel"), QStringLiteral("Y-Axis"), R(0, 102, 142, 98));
    label(yPanel, QStringLiteral("V/div"), R(2, 16, 68, 12));
    label(yPanel, QStringLiteral("Position"), R(72, 16, 68, 12));
    knob(yPanel, 0, QStringLiteral("Vertical Scale Control"), true, {36, 62});
    knob(yPanel, 2, QStringLiteral("Y - Position Control"), false, {106, 62});

    auto* cursorPanel =
        panel(controlPanel_, QStringLiteral("CursorPanel"), QStringLiteral("Cursors"), R(0, 204, 142, 66));
    const QString cursorCaptions[4] = {QStringLiteral("Time"), QStringLiteral("Level"), QStringLiteral("Center"),
                                       QStringLiteral("Find")};
    const QString cursorTips[4] = {QStringLiteral("Turn on time cursors"), QStringLiteral("Turn on voltage cursors"),
                                   QStringLiteral("Click here to bring both cursors into the current view"),
                                   QStringLiteral("This will locate a cursor without moving it")};
    // A 2 × 2 grid: i % 2 picks the column and i / 2 the row. For example, Find (i = 3) sits at x
    // 6 + 67 = 73, y 19 + 23 = 42.
    for (int i = 0; i < 4; ++i) {
        auto* b = button(cursorPanel, QStringLiteral("btn_Cursor(%1)").arg(i), cursorCaptions[i], cursorTips[i],
                         R(6 + 67 * (i % 2), 19 + 23 * (i / 2), 63, 20));
        cursorButtons_[static_cast<std::size_t>(i)] = b;
        onClick(b, [this, i] { cursorButtonClicked(i); });
    }

    // Index 0 is Run, index 1 is Stop. RunStop lights Run while running and makes Stop blink while
    // stopped.
    const QString runCaptions[2] = {QStringLiteral("Run"), QStringLiteral("Stop")};
    const QString runTips[2] = {QStringLiteral("Click here to start the scope"),
                                QStringLiteral("Click here to stop the scope")};
    const QColor runLit[2] = {QColor(40, 230, 60), QColor(255, 50, 40)};
    const QColor runDark[2] = {QColor(24, 84, 32), QColor(100, 22, 20)};
    for (int i = 0; i < 2; ++i) {
        auto* b = new nkGlowButton(controlPanel_);
        b->setObjectName(QStringLiteral("btn_RunStop(%1)").arg(i));
        b->setCaption(runCaptions[i]);
        b->setToolTip(runTips[i]);
        b->setFont(controlFont(8.5));
        b->setCornerRadius(90);
        b->setOnFaceColour(runLit[i]);
        b->setOffFaceColour(runDark[i]);
        b->setOnCaptionColour(QColor(0, 0, 0));
        b->setOffCaptionColour(kDarkCaption);
        b->setBorderColour(QColor(24, 24, 28));
        b->setBGColour(kBody);
        // The blink rate only matters while RunStop has blinking turned on, which only happens for
        // the Stop button.
        b->setBlinkRate(500);
        b->setGeometry(R(148 + 73 * i, 0, 69, 24));
        runStop_[static_cast<std::size_t>(i)] = b;
        onClick(b, [this, i] { runStopClicked(i); });
    }

    trigPanel_ = panel(controlPanel_, QStringLiteral("TriggerPanel"), QStringLiteral("Trigger"), R(148, 28, 142, 172));
    label(trigPanel_, QStringLiteral("Level"), R(2, 16, 68, 12));
    knob(trigPanel_, 4, QStringLiteral("Trigger Level Adustment"), false, {36, 58});
    label(trigPanel_, QStringLiteral("Source"), R(72, 16, 66, 12));
    // The caption names the current source. A click asks the model to cycle it, and TrigSource
    // then puts the new name on the button.
    trigSource_ = button(trigPanel_, QStringLiteral("btn_TrigSource"), kSourceNames[0],
                         QStringLiteral("Click here to change the trigger source"), R(72, 30, 66, 20),
                         QColor(190, 220, 255), QColor(190, 220, 255));
    trigSource_->setOffCaptionColour(QColor(0, 0, 0));
    trigSource_->setFont(controlFont(7));
    // Unlike the other handlers, this one calls the model directly.
    onClick(trigSource_, [this] { dso_.CycleTrigSource(); });
    label(trigPanel_, QStringLiteral("Mode"), R(2, 88, 138, 12));
    // The button index equals the model's trigger mode: 0 Auto, 1 Normal, 2 Single.
    const QString modeCaptions[3] = {QStringLiteral("Auto"), QStringLiteral("Normal"), QStringLiteral("Single")};
    const QString modeTips[3] = {QStringLiteral("Auto Trigger Mode"), QStringLiteral("Normal Trigger Mode"),
                                 QStringLiteral("Single Trigger Mode")};
    for (int i = 0; i < 3; ++i) {
        auto* b = button(trigPanel_, QStringLiteral("btn_Trig(%1)").arg(i), modeCaptions[i], modeTips[i],
                         R(4 + 45 * i, 101, 43, 19));
        trigMode_[static_cast<std::size_t>(i)] = b;
        onClick(b, [this, i] { trigModeClicked(i); });
    }
    label(trigPanel_, QStringLiteral("Slope"), R(2, 124, 138, 12));
    const QString slopePictures[3] = {QStringLiteral("SlopeRising"), QStringLiteral("SlopeFalling"),
                                      QStringLiteral("SlopeBoth")};
    const QString slopeTips[3] = {QStringLiteral("Trigger on Rising Edges"), QStringLiteral("Trigger on Falling Edges"),
                                  QStringLiteral("Trigger on Rising and Falling Edges")};
    // Maps a button index to the model's slope value: rising 1, falling -1, both 0. TrigSlope maps
    // these values back to buttons.
    const int slopeCodes[3] = {1, -1, 0};
    for (int i = 0; i < 3; ++i) {
        auto* b = button(trigPanel_, QStringLiteral("btn_Slope(%1)").arg(i), {}, slopeTips[i],
                         R(4 + 45 * i, 137, 43, 24), QColor(214, 120, 0), QColor(58, 62, 74));
        b->setPicture(picture(slopePictures[i], dpr));
        slope_[static_cast<std::size_t>(i)] = b;
        const int code = slopeCodes[i];
        onClick(b, [this, code] { dso_.SetTrigSlope(code); });
    }

    auto* optionPanel =
        panel(controlPanel_, QStringLiteral("OptionPanel"), QStringLiteral("Options"), R(148, 204, 142, 66));
    const QString optionCaptions[3] = {QStringLiteral("Filter"), QStringLiteral("Measure"), QStringLiteral("Colors")};
    const QString optionTips[3] = {QStringLiteral("Click here to modify the filter settings"),
                                   QStringLiteral("Click here to turn measurements on/off"),
                                   QStringLiteral("Click here to adjust the display colors")};
    // Filter and Measure share the first row, and Colors starts the second.
    const QRect optionRects[3] = {R(6, 19, 63, 20), R(73, 19, 63, 20), R(6, 42, 63, 20)};
    for (int i = 0; i < 3; ++i) {
        auto* b = button(optionPanel, QStringLiteral("btn_Options(%1)").arg(i), optionCaptions[i], optionTips[i],
                         optionRects[i]);
        options_[static_cast<std::size_t>(i)] = b;
        onClick(b, [this, i] { optionClicked(i); });
    }

    // Hidden entry boxes: the cursor times beside their handles, the scales over their labels.
    for (int i = 0; i < 2; ++i) {
        // Entry boxes are children of the display, so showTimeBox and showScaleBox place them in
        // display pixels taken from placement_.
        auto* box = new QLineEdit(picture_);
        box->setObjectName(QStringLiteral("txt_Time(%1)").arg(i));
        box->setFont(controlFont(8));
        box->resize(P(70), P(18));
        box->hide();
        connect(box, &QLineEdit::returnPressed, this, [this, i] { timeBoxEntered(i); });
        // editingFinished also fires when Return is pressed. The box hides only once it has lost
        // focus, so after a rejected entry it stays open.
        connect(box, &QLineEdit::editingFinished, this, [this, box] {
            if (!box->hasFocus())
                box->hide(); // leaving the box
        });
        timeBox_[static_cast<std::size_t>(i)] = box;

        auto* scale = new QLineEdit(picture_);
        scale->setObjectName(QStringLiteral("txt_Scale(%1)").arg(i));
        scale->setFont(controlFont(8));
        scale->resize(P(70), P(18));
        scale->hide();
        connect(scale, &QLineEdit::returnPressed, this, [this, i] { scaleBoxEntered(i); });
        // Leaving either scale box hides both, since showScaleBox hides the other box before
        // opening one.
        connect(scale, &QLineEdit::editingFinished, this, [this, scale] {
            if (!scale->hasFocus())
                hideScaleBoxes(); // leaving a box hides both
        });
        scaleBox_[static_cast<std::size_t>(i)] = scale;
    }

    // The knobs: scales of the position knobs until the first update sets them.
    knobs_[4]->setMultiTurnScale(0.01);
    // HSpanIndex and VSpanIndex later set the X and Y scales to a thousandth of the model's span.
    // Nothing in this file changes the trigger knob's scale after this.
    knobs_[3]->setMultiTurnScale(0.000065);
    knobs_[2]->setMultiTurnScale(0.05);
}

void frmScope::LoadControlsFromModel()
{
    // Trigger settings are loaded first, then the step counts, because VSpanIndex and HSpanIndex
    // only set a step within 0 to NumSteps. For example, 12 settings give NumSteps 11, and indices
    // 0 to 11 are accepted.
    TrigLevel(dso_.TrigLevel());
    TrigMode(dso_.TrigMode());
    TrigSlope(dso_.TrigSlope());
    TrigSource(dso_.TrigSource());
    // With no settings reported, the knob keeps the count from buildControls.
    if (cls_DSO::NumHScaleSettings > 0)
        knobs_[1]->setNumSteps(cls_DSO::NumHScaleSettings - 1);
    if (cls_DSO::NumVScaleSettings > 0)
        knobs_[0]->setNumSteps(cls_DSO::NumVScaleSettings - 1);
    VSpanIndex(dso_.VSpanIndex());
    HSpanIndex(dso_.HSpanIndex());
    // The X position is read before RunStop and the zoom state are applied, so anything repainted
    // from here on draws from the model's view.
    overlays_.xPos = dso_.XPos();
    RunStop(dso_.RunStop());
    IsZoomWindowOn(dso_.IsZoomWindowOn());
    CursorMode(dso_.CursorMode());
    MeasurementsOn(dso_.MeasurementsOn());
    IsFilterEnabled(settings_.IsFilterEnabled());
    // The normal mouse tool. It also sets the display's arrow pointer.
    SetToolMode(0);
}

// ---- geometry ----------------------------------------------------------------------------------------------

double frmScope::twips() const
{
    return twipsPerPixel(this);
}

void frmScope::applyWindowPosition()
{
    int left = 0, top = 0, width = 0, height = 0;
    dso_.GetWindowPosition(left, top, width, height);
    const double tpp = twips();
    // The smallest window: three control panel widths plus 200 twips wide, and display top plus
    // panel height plus 200 twips high. At 15 twips per pixel with a 290 pixel panel, the width is
    // ceil((3 * 290 * 15 + 200) / 15) = 884 pixels.
    const QSize minimum(static_cast<int>(std::ceil((3 * controlPanel_->width() * tpp + 200) / tpp)),
                        static_cast<int>(std::ceil((kDisplayTop + controlPanel_->height() * tpp + 200) / tpp)));
    // The stored size, converted from twips, only ever grows to the minimum. For example, 9000 ×
    // 6000 twips at 15 twips per pixel is 600 × 400 pixels before the minimum is applied.
    const QSize size = QSize(static_cast<int>(std::lround(width / tpp)), static_cast<int>(std::lround(height / tpp)))
                           .expandedTo(minimum);
    resize(size);
    outline_->setGeometry(0, 0, size.width(), size.height());
    QWidget* outer = OuterWindow();
    const QPoint at(static_cast<int>(std::lround(left / tpp)), static_cast<int>(std::lround(top / tpp)));
    // Inside an MDI area the sub-window takes both position and size. A top-level window is only
    // moved. An embedded widget with neither keeps its position.
    if (outer != this)
        outer->setGeometry(QRect(at, size));
    else if (isWindow())
        move(at);
    // Done last, because the layout depends on the outline size set above.
    layoutPanel();
}

void frmScope::RestorePlacement()
{
    // Cleared before applying, so the storeWindowPosition call that layoutPanel makes writes the
    // restored geometry back.
    placePending_ = false;
    applyWindowPosition();
}

void frmScope::storeWindowPosition()
{
    if (placePending_)
        return; // not yet where the model says
    // The outer window's pixel geometry is converted to twips for the model. At 15 twips per
    // pixel, x 100 is stored as 1500.
    const QRect g = OuterWindow()->geometry();
    const double tpp = twips();
    dso_.SetWindowPosition(static_cast<int>(std::lround(g.x() * tpp)), static_cast<int>(std::lround(g.y() * tpp)),
                           static_cast<int>(std::lround(g.width() * tpp)),
                           static_cast<int>(std::lround(g.height() * tpp)));
}

void frmScope::resizeEvent(QResizeEvent*)
{
    // Keeps the outline filling the window. The check avoids a redundant setGeometry, whose Resize
    // signal would lay out everything again.
    if (outline_->size() != size())
        outline_->setGeometry(0, 0, width(), height());
}

void frmScope::changeEvent(QEvent* event)
{
    // Placed in the main window's MDI area: the sub-window takes the model's
    // geometry when it first shows (the area sizes new sub-windows until then).
    if (event->type() == QEvent::ParentChange && qobject_cast<QMdiSubWindow*>(parentWidget()))
        placePending_ = true;
    QWidget::changeEvent(event);
}

void frmScope::showEvent(QShowEvent* event)
{
    // Applied once, at the first show after being placed in a sub-window.
    if (placePending_ && qobject_cast<QMdiSubWindow*>(parentWidget())) {
        placePending_ = false;
        applyWindowPosition();
    }
    QWidget::showEvent(event);
}

// Panel resize: the display fills the left, the control panel stands at the right.
void frmScope::layoutPanel()
{
    // The margins in pixels. At 15 twips per pixel, left is 10 and top is 34.
    const double tpp = twips();
    const int left = static_cast<int>(std::lround(kDisplayLeft / tpp));
    const int top = static_cast<int>(std::lround(kDisplayTop / tpp));
    const int panelW = outline_->width(), panelH = outline_->height();
    // The display takes what is left of the width after the panel and three margins (left, between
    // and right). For example, an outline 900 wide with a 290 pixel panel leaves 900 − 290 − 30 =
    // 580. At least 1 pixel is kept, so geometry stays valid in a tiny window.
    const int displayW = std::max(1, panelW - controlPanel_->width() - 3 * left);
    const int displayH = std::max(1, panelH - left - top);
    picture_->setGeometry(left, top, displayW, displayH);
    // The panel is one margin to the right of the display, at the same top. In the example above,
    // that is x 600.
    controlPanel_->move(2 * left + displayW, top);
    // Kept one button width in from the right edge, whatever the window width.
    closeButton_->move(panelW - 2 * closeButton_->width(), closeButton_->y());
    // An accessory strip sits in the outline's top strip just left of the close button, at the
    // same height.
    if (accessory_)
        outline_->PlaceTopStrip(accessory_, closeButton_->x() - closeButton_->width() / 2, closeButton_->y());
    QWidget* outer = OuterWindow();
    lTransparent_SetWindowShape(outer, outline_);
    // Any layout changes the view ports, so placement_ is out of date until the next paint.
    placementStale_ = true;
    // Every layout also writes the geometry to the model. This is skipped while a placement from
    // the model is still pending.
    storeWindowPosition();
}

void frmScope::SetAccessory(QWidget* strip)
{
    // The window owns the strip: the previous one is deleted, and passing nullptr just removes it.
    delete accessory_;
    accessory_ = strip;
    if (strip)
        strip->setParent(outline_);
    layoutPanel();
}

// ---- moving and resizing through the outline ------------------------------------------------------------

void frmScope::outlineMouseDown(int button, float x, float y)
{
    // Bit 1 is the left button. Other buttons neither move nor resize the window.
    if (!(button & 1))
        return;
    const double tpp = twips();
    // The press position (outline twips) is converted to pixels and then to global coordinates.
    // Moves are applied relative to this point and to the outer window's position at the press.
    pressGlobal_ = outline_->mapToGlobal(QPointF(x / tpp, y / tpp)).toPoint();
    pressOuterPos_ = OuterWindow()->pos();
    outlineDragging_ = true;
    const double w = outline_->width() * tpp, h = outline_->height() * tpp;
    // The grip test is done in twips. An outline of 900 × 500 pixels at 15 twips per pixel spans
    // 13500 × 7500 twips, so a press at (13300, 7300) starts a resize.
    resizeGrip_ = x > w - kGrip && y > h - kGrip;
}

void frmScope::outlineMouseMove(int button, float x, float y)
{
    const double tpp = twips();
    // Without a left-button drag, only the pointer changes: a diagonal arrow over the grip,
    // otherwise the normal arrow.
    if (!(button & 1) || !outlineDragging_) {
        const double w = outline_->width() * tpp, h = outline_->height() * tpp;
        outline_->setCursor(x > w - kGrip && y > h - kGrip ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
        return;
    }
    QWidget* outer = OuterWindow();
    if (resizeGrip_) {
        // The same minimum as applyWindowPosition. The height minimum uses the panel's actual
        // bottom instead of kDisplayTop.
        const int minW = 3 * controlPanel_->width() + static_cast<int>(std::lround(200 / tpp));
        const int minH = controlPanel_->y() + controlPanel_->height() + static_cast<int>(std::lround(200 / tpp));
        // The pointer's position relative to the outline is the outline's new size, limited to the
        // minimum.
        const QSize panel(std::max(minW, static_cast<int>(std::lround(x / tpp))),
                          std::max(minH, static_cast<int>(std::lround(y / tpp))));
        // The window adds the outline's offset: twice its x for the margins on both sides, its y
        // once at the top.
        const QSize window(2 * outline_->x() + panel.width(), outline_->y() + panel.height());
        if (outer != this)
            outer->resize(window);
        resize(window);
        outline_->resize(panel);
    } else {
        const QPoint now = outline_->mapToGlobal(QPointF(x / tpp, y / tpp)).toPoint();
        outer->move(pressOuterPos_ + (now - pressGlobal_));
    }
    // After each move or resize step the host may move the windows docked to this one.
    host_.MoveDockedWindows(this);
}

void frmScope::outlineMouseUp(int button)
{
    if (!(button & 1))
        return;
    // The move or resize ends, and the final geometry is stored in the model in twips.
    outlineDragging_ = false;
    resizeGrip_ = false;
    outline_->setCursor(Qt::ArrowCursor);
    storeWindowPosition();
}

// ---- the model's view ---------------------------------------------------------------------------------------

void frmScope::RefreshScopeColours()
{
    // Colours come from the settings at each paint, so a repaint is enough to apply them.
    repaintDisplay();
}

void frmScope::IsFilterEnabled(bool enabled)
{
    options_[0]->setValue(enabled ? 1 : 0);
}

void frmScope::IsClipping(bool clipping)
{
    // Repaints only when the warning actually changes.
    if (overlays_.clipping == clipping)
        return;
    overlays_.clipping = clipping;
    repaintDisplay();
}

void frmScope::TrigSource(int source)
{
    // An unknown source leaves the caption as it is. The trigger description is refreshed either
    // way.
    if (source >= 0 && source <= 2 && trigSource_->Caption() != kSourceNames[source])
        trigSource_->setCaption(kSourceNames[source]);
    UpdateTrigDisp();
}

void frmScope::TrigSlope(int slope)
{
    // Maps the slope code to a button index (rising 0, falling 1, both 2). An unknown code leaves
    // all three buttons as they are.
    const int lit = slope == 1 ? 0 : slope == -1 ? 1 : slope == 0 ? 2 : -1;
    if (lit >= 0)
        for (int i = 0; i < 3; ++i)
            slope_[static_cast<std::size_t>(i)]->setValue(i == lit ? 1 : 0);
    UpdateTrigDisp();
}

void frmScope::TrigMode(int mode)
{
    // Only a valid mode changes the buttons. An invalid one still refreshes the trigger text and
    // the display.
    if (mode == 0 || mode == 1 || mode == 2) {
        for (int i = 0; i < 3; ++i)
            trigMode_[static_cast<std::size_t>(i)]->setValue(i == mode ? 1 : 0);
        for (int i = 2; i < 5; ++i)
            mouseMode_[static_cast<std::size_t>(i)]->setVisible(mode == 2);
        // The zoom tools and the zoom window belong to Single mode. Leaving Single turns the
        // model's zoom window off.
        if (mode != 2 && dso_.IsZoomWindowOn())
            dso_.SetIsZoomWindowOn(false);
    }
    UpdateTrigDisp();
    repaintDisplay();
}

void frmScope::TrigLevel(double volts)
{
    knobs_[4]->setMultiTurnValue(volts);
    repaintDisplay();
}

void frmScope::ShowTrigLine(bool show)
{
    if (overlays_.trigLine == show)
        return;
    overlays_.trigLine = show;
    repaintDisplay();
}

void frmScope::RunStop(bool running)
{
    // Setting a button's value is skipped when it would not change. The blink flag below is
    // checked in the same way.
    if (runStop_[0]->Value() != (running ? 1 : 0))
        runStop_[0]->setValue(running ? 1 : 0);
    if (running && runStop_[1]->Blink())
        runStop_[1]->setBlink(false); // also dark
    else if (!running && !runStop_[1]->Blink())
        runStop_[1]->setBlink(true);
    // Save and Print are only enabled while the scope is stopped.
    setPrintSaveEnabled(!running);
}

void frmScope::setPrintSaveEnabled(bool enabled)
{
    // Returns early only when nothing changes. The first call always runs, because the Save button
    // has no picture yet, and it loads the grey or normal pictures.
    if (saveButton_->isEnabled() == enabled && !saveButton_->Picture().isNull())
        return;
    const qreal dpr = devicePixelRatioF();
    saveButton_->setEnabled(enabled);
    printButton_->setEnabled(enabled);
    saveButton_->setPicture(picture(enabled ? QStringLiteral("Save") : QStringLiteral("SaveGray"), dpr));
    printButton_->setPicture(picture(enabled ? QStringLiteral("Print") : QStringLiteral("PrintGray"), dpr));
}

void frmScope::TriggerState(int state)
{
    // The text comes from the model's trigger state and pre-capture time. An unchanged text causes
    // no repaint.
    const QString text = cls_DSO::TriggerStateText(state, dso_.PreCapTime());
    if (text == overlays_.stateText)
        return;
    overlays_.stateText = text;
    repaintDisplay();
}

void frmScope::HSpanIndex(int index)
{
    // An index outside the knob's steps leaves the knob where it is. The rest still follows the
    // model.
    if (index >= 0 && index <= knobs_[1]->NumSteps())
        knobs_[1]->setStep(index);
    overlays_.xPos = dso_.XPos();
    // The X knob's scale becomes a thousandth of the horizontal span (a 0.01 s span gives
    // 0.00001). Its value is then set to the model's X position.
    knobs_[3]->setMultiTurnScale(dso_.HorizontalSpan() * 0.001);
    knobs_[3]->setMultiTurnValue(overlays_.xPos);
    UpdateCursors();
    UpdateScaleDisplay();
}

void frmScope::VSpanIndex(int index)
{
    if (index >= 0 && index <= knobs_[0]->NumSteps())
        knobs_[0]->setStep(index);
    // The Y value is read before the scale changes and written back after it, so the knob keeps
    // the same position under the new scale.
    const double y = knobs_[2]->MultiTurnValue();
    knobs_[2]->setMultiTurnScale(dso_.VerticalSpan() * 0.001);
    knobs_[2]->setMultiTurnValue(y);
    UpdateCursors();
    UpdateScaleDisplay();
}

void frmScope::XPos(double seconds)
{
    if (drag_ == Drag::Tool && toolMode_ == 1)
        return; // the view being dragged runs ahead of the model until the button is released
    overlays_.xPos = seconds;
    repaintDisplay();
}

void frmScope::IsZoomWindowOn(bool on)
{
    overlays_.xPos = dso_.XPos();
    // All four knobs are reloaded from the model with controlsReady_ off, so their Change signals
    // are not written back. The previous flag is restored afterwards, which keeps this call
    // correct during construction as well.
    const bool ready = controlsReady_;
    controlsReady_ = false;
    knobs_[1]->setStep(dso_.HSpanIndex());
    knobs_[0]->setStep(dso_.VSpanIndex());
    knobs_[2]->setMultiTurnScale(dso_.VerticalSpan() * 0.001);
    knobs_[2]->setMultiTurnValue(dso_.YPos());
    knobs_[3]->setMultiTurnScale(dso_.HorizontalSpan() * 0.001);
    knobs_[3]->setMultiTurnValue(dso_.XPos());
    controlsReady_ = ready;
    // Lights the zoom window tool button when the zoom window is on.
    mouseMode_[4]->setValue(on ? 1 : 0);
    repaintDisplay();
}

void frmScope::CursorMode(int mode)
{
    cursorButtons_[0]->setValue(mode == 1 ? 1 : 0);
    cursorButtons_[1]->setValue(mode == 2 ? 1 : 0);
    // The time boxes set a cursor's time, which only applies in time mode (1). Any other mode
    // closes them.
    if (mode != 1)
        for (QLineEdit* box : timeBox_)
            box->hide();
    UpdateCursors();
}

void frmScope::MeasurementsOn(bool on)
{
    options_[1]->setValue(on ? 1 : 0);
    UpdateMeasurements();
    repaintDisplay();
}

void frmScope::PositionScreenControls()
{
    repaintDisplay();
}

void frmScope::UpdateScaleDisplay()
{
    const QString volts = cls_DSO::ScaleText(dso_.DisplayVGridWidth(), true);
    const QString time = cls_DSO::ScaleText(dso_.DisplayHGridWidth(), false);
    // An empty scale text from the model keeps the caption already shown.
    if (!volts.isEmpty())
        overlays_.scaleText[0] = volts;
    if (!time.isEmpty())
        overlays_.scaleText[1] = time;
    repaintDisplay();
}

void frmScope::UpdateCursors()
{
    const cls_DSO::CursorTexts t = dso_.GetCursorTexts();
    // The four slots in ScopeOverlays order: cursor A, cursor B, the difference, the second
    // difference.
    overlays_.cursorText = {t.first, t.second, t.difference, t.difference2};
    overlays_.showDelta2 = t.showDelta2;
    repaintDisplay();
}

void frmScope::UpdateMeasurements()
{
    // One text each for the four measurement slots: frequency, peak to peak, RMS and cycle RMS, as
    // in the default captions.
    for (int i = 0; i < 4; ++i)
        overlays_.measText[static_cast<std::size_t>(i)] = dso_.GetMeasurementText(i);
    repaintDisplay();
}

void frmScope::NewTraceSignal()
{
    repaintDisplay();
}

void frmScope::ClearScopeTrace()
{
    repaintDisplay();
}

void frmScope::Visible(bool show)
{
    QWidget* outer = OuterWindow();
    if (show) {
        // Inside a sub-window the inner widget is shown as well: a child that was hidden itself
        // stays hidden when only its parent is shown.
        if (outer != this)
            QWidget::show();
        outer->show();
        outer->raise();
    } else {
        outer->hide();
    }
}

void frmScope::UpdateTrigDisp()
{
    overlays_.trigText = dso_.TriggerDescription();
    repaintDisplay();
}

// ---- painting --------------------------------------------------------------------------------------------

void frmScope::repaintDisplay()
{
    // update() only schedules a paint. Until it runs, placement_ describes the old picture, which
    // is why the flag is set.
    placementStale_ = true;
    picture_->update();
}

void frmScope::paintDisplay(QPainter& painter)
{
    // Twips per pixel of the display, which may be on a screen with a different density than the
    // one buildControls saw.
    const double tpp = twipsPerPixel(picture_);
    PainterSurface surface(painter, GraphSurface::Picture, tpp);
    // The paint area is the whole display, in twips.
    const QRectF area(0, 0, picture_->width() * tpp, picture_->height() * tpp);
    // This call also sets up mainGraph_ and overviewGraph_ for this picture. The mouse handlers
    // convert positions with them, so they must come from the screen paint.
    placement_ = bw::scope::PaintScope(surface, area, PaintTarget::Screen, true, dso_, settings_, overlays_,
                                       mainGraph_, overviewGraph_);
    placementStale_ = false;
    if (!picture_->rubberBand.isEmpty()) {
        // Inverting the pixels keeps the zoom rectangle visible over any trace or background
        // colour. The normal composition is restored afterwards, in case the painter is used
        // again.
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(picture_->rubberBand);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

void frmScope::ensurePlaced()
{
    // A synchronous repaint, so placement_ and the graphs match the current state before a hit
    // test. A hidden display is not repainted and keeps its last placement.
    if (placementStale_ && picture_->isVisible())
        picture_->repaint();
}

void frmScope::PaintSignal(GraphSurface& target, const QRectF& area, bool printControls)
{
    // Only off-screen pictures and print documents are accepted. Anything else gets a message and
    // nothing is painted.
    if (target.kind() != GraphSurface::Picture && target.kind() != GraphSurface::PrinterDocument) {
        bw::ui::message(QStringLiteral("Error Uknown paint object"));
        return;
    }
    // Off-screen targets get graphs of their own: the window's convert mouse positions.
    clsGraph mainGraph, overviewGraph;
    // Print documents always get the overlays. Exported pictures get them only when printControls
    // asks for them.
    const bool print = target.kind() == GraphSurface::PrinterDocument;
    bw::scope::PaintScope(target, area, print ? PaintTarget::Print : PaintTarget::Picture, print || printControls,
                          dso_, settings_, overlays_, mainGraph, overviewGraph);
}

QSize frmScope::TraceAreaPixels() const
{
    return picture_->size();
}

void frmScope::RepaintTrace()
{
    repaintDisplay();
}

QPointF frmScope::toTwips(QPointF pixels) const
{
    return pixels * twipsPerPixel(picture_);
}

QRectF frmScope::toPixels(const QRectF& r) const
{
    const double tpp = twipsPerPixel(picture_);
    return QRectF(r.topLeft() / tpp, r.size() / tpp);
}

// ---- buttons -------------------------------------------------------------------------------------------------

void frmScope::runStopClicked(int index)
{
    if (index == 0) {
        // Starting from a stopped scope while the host's communication runs clears the old trace
        // before the new run.
        if (!dso_.RunStop() && host_.IsCommRunning())
            dso_.ClearScopeTrace();
        dso_.SetRunStop(true);
    } else {
        dso_.SetRunStop(false);
    }
}

void frmScope::trigModeClicked(int mode)
{
    dso_.SetTrigMode(mode);
    // If zoom in or zoom out was active and the mode is no longer Single, the tool falls back to
    // panning.
    if (dso_.TrigMode() != 2 && (toolMode_ == 2 || toolMode_ == 3))
        SetToolMode(1); // the zoom tools exist in Single mode only
}

void frmScope::mouseModeClicked(int index)
{
    // Indices 0 to 3 pick a mouse tool. Index 4 is no tool: it toggles the model's zoom window and
    // refreshes everything that depends on the view.
    if (index <= 3) {
        SetToolMode(index);
        return;
    }
    dso_.SetIsZoomWindowOn(!dso_.IsZoomWindowOn());
    repaintDisplay();
    UpdateScaleDisplay();
    UpdateCursors();
}

void frmScope::SetToolMode(int mode)
{
    // A tool outside 0 to 3 is ignored and leaves the current tool lit.
    if (mode < 0 || mode > 3)
        return;
    toolMode_ = mode;
    for (int i = 0; i < 4; ++i)
        mouseMode_[static_cast<std::size_t>(i)]->setValue(i == mode ? 1 : 0);
    applyDisplayPointer();
}

void frmScope::applyDisplayPointer()
{
    static const QString keys[4] = {QString(), QStringLiteral("OPENHAND"), QStringLiteral("ZOOMIN"),
                                    QStringLiteral("ZOOMOUT")};
    // The normal tool uses the standard arrow. The other tools load their pointer by key, and if
    // loading fails, the display keeps the pointer it had.
    if (toolMode_ == 0) {
        picture_->setCursor(Qt::ArrowCursor);
        return;
    }
    QCursor cursor = picture_->cursor();
    if (bw::art::mousePointer(keys[toolMode_], cursor, devicePixelRatioF()))
        picture_->setCursor(cursor);
}

void frmScope::cursorButtonClicked(int index)
{
    // Time and Level toggle: pressing the button of the active mode turns cursors off, and
    // pressing the other one switches to it.
    const int mode = dso_.CursorMode();
    switch (index) {
    case 0:
        dso_.SetCursorMode(mode == 1 ? 0 : 1);
        break;
    case 1:
        dso_.SetCursorMode(mode == 2 ? 0 : 2);
        break;
    case 2:
        if (mode == 1)
            dso_.CenterCursors();
        break;
    case 3:
        if (mode == 0)
            break;
        // Find alternates between the two cursors on each press. In level mode the toggle flips,
        // but the view does not move.
        findToggle_ = !findToggle_;
        if (mode == 1) {
            const int found = findToggle_ ? 1 : 0; // the first press finds B
            // The view starts half a span before the found cursor's time, which centres the
            // cursor. A cursor at 0.5 s with a 0.2 s span gives an X position of 0.4 s.
            dso_.SetXPos(dso_.CursorTime(found) - dso_.HorizontalSpan() / 2);
            followModelXPos();
            dso_.RequestNewWindowData();
        }
        break;
    default:
        break;
    }
    repaintDisplay();
    UpdateCursors();
}

void frmScope::optionClicked(int index)
{
    switch (index) {
    case 0:
        host_.ShowFilterDialog();
        break;
    case 1:
        dso_.SetMeasurementsOn(!dso_.MeasurementsOn());
        UpdateCursors();
        break;
    case 2:
        host_.ShowColourDialog();
        break;
    default:
        break;
    }
}

void frmScope::closeClicked()
{
    // The button is lit and repainted synchronously before the modal question, so it shows pressed
    // while the question is open.
    closeButton_->setValue(1);
    closeButton_->repaint();
    const bw::ui::Answer answer = bw::ui::message(QStringLiteral("Are you sure you want to close the Oscilloscope?"),
                                                  bw::ui::Buttons::YesNo,
                                                  QStringLiteral("Confirm closing NK-4630 Scope"),
                                                  bw::ui::Icon::Question);
    if (answer != bw::ui::Answer::Yes) {
        closeButton_->setValue(0);
        return;
    }
    // On Yes the scope is stopped and then hidden through the model. The window stays loaded.
    dso_.SetRunStop(false);
    closeButton_->setValue(0);
    dso_.SetVisible(false);
}

void frmScope::closeEvent(QCloseEvent* event)
{
    // The window is never unloaded by closing: ask, then hide.
    event->ignore();
    closeClicked();
}

void frmScope::printClicked()
{
    // The scope is stopped before printing, and the Print button stays lit for the length of the
    // call.
    dso_.SetRunStop(false);
    printButton_->setValue(1);
    printButton_->repaint();
    lPrinting_PrintTrace(*this, kPrintTitle, kPrintDocumentName, settings_);
    printButton_->setValue(0);
}

void frmScope::saveClicked()
{
    saveButton_->setValue(1);
    saveButton_->repaint();
    lPrinting_SaveImage(*this, settings_, this);
    saveButton_->setValue(0);
}

// ---- knobs ---------------------------------------------------------------------------------------------------

void frmScope::knobChanged(int index)
{
    // Ignored while the knobs are being loaded from the model, so loading never writes values
    // back.
    if (!controlsReady_)
        return;
    nklKnob* knob = knobs_[static_cast<std::size_t>(index)];
    switch (index) {
    case 0:
        // The model is only told when the step differs from its current index.
        if (knob->Step() != dso_.VSpanIndex())
            dso_.SetVSpanIndex(knob->Step());
        repaintDisplay();
        break;
    case 2:
        dso_.SetYPos(knob->MultiTurnValue());
        repaintDisplay();
        break;
    case 3:
        overlays_.xPos = knob->MultiTurnValue(); // the model follows on release
        repaintDisplay();
        break;
    case 4:
        dso_.SetTrigLevel(knob->MultiTurnValue());
        break;
    default: // the time base follows the knob on the knob timer
        break;
    }
}

void frmScope::knobPressed()
{
    // Any knob press starts the timer. The tick then does nothing unless knob 1's step differs
    // from the model's.
    knobTimer_.start(kKnobTimerMs);
}

void frmScope::knobTimerTick()
{
    // Runs nothing during loading or when the step matches the model, so a held but unturned knob
    // causes no work.
    if (!controlsReady_ || knobs_[1]->Step() == dso_.HSpanIndex())
        return;
    dso_.SetHSpanIndex(knobs_[1]->Step());
    // After the span changes, the window's X position and the X knob are read back from the model
    // before new data is requested.
    followModelXPos();
    dso_.RequestNewWindowData();
    repaintDisplay();
}

void frmScope::knobReleased(int index)
{
    knobTimer_.stop();
    if (!controlsReady_)
        return;
    // The X knob only moves the window's view while it turns. The model gets the position, and a
    // request for new data, on release.
    if (index == 3) {
        overlays_.xPos = knobs_[3]->MultiTurnValue();
        dso_.SetXPos(overlays_.xPos);
        dso_.RequestNewWindowData();
        repaintDisplay();
    } else if (index == 1) {
        knobTimerTick(); // a turn within the last timer period still counts
        followModelXPos();
        dso_.RequestNewWindowData();
        repaintDisplay();
    }
    UpdateCursors();
}

// The window's X position and the X knob take the model's X position.
void frmScope::followModelXPos()
{
    // The X knob's scale follows the current span, so a turn moves the view by the same fraction
    // of the span at any time base.
    overlays_.xPos = dso_.XPos();
    knobs_[3]->setMultiTurnScale(dso_.HorizontalSpan() * 0.001);
    knobs_[3]->setMultiTurnValue(overlays_.xPos);
}

// ---- mouse on the display ------------------------------------------------------------------------------------

namespace {

bool hit(const PlacedMarker& m, QPointF at)
{
    // A hidden marker is never hit, even where its rectangle lies under the pointer.
    return m.visible && m.rect.contains(at);
}

} // namespace

void frmScope::displayMousePress(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The placement has to match what is on screen before the press is tested against it.
    ensurePlaced();
    const QPointF at = toTwips(event->position());
    dragStart_ = dragLast_ = at;
    // Any left press closes the scale boxes, including a press on a scale text.
    hideScaleBoxes();

    // Markers and handles lie over the display and take the mouse first.
    for (int c = 0; c < 2; ++c) {
        // Cursor A is tested before B, so A wins where they overlap. The main-graph handle wins
        // over the overview handle of the same cursor.
        if (hit(placement_.cursor[static_cast<std::size_t>(c)], at)
            || hit(placement_.fullCursor[static_cast<std::size_t>(c)], at)) {
            drag_ = hit(placement_.cursor[static_cast<std::size_t>(c)], at) ? Drag::Cursor : Drag::FullCursor;
            dragIndex_ = c;
            for (QLineEdit* box : timeBox_)
                box->hide();
            // The host's update timer is paused while a marker is dragged. timersPaused_ tells the
            // release handler to resume it.
            host_.PauseUpdateTimer();
            timersPaused_ = true;
            return;
        }
    }
    if (hit(placement_.trigLevel, at)) {
        drag_ = Drag::TrigLevel;
        host_.PauseUpdateTimer();
        timersPaused_ = true;
        return;
    }
    for (int i = 0; i < 2; ++i)
        if (placement_.scaleText[static_cast<std::size_t>(i)].contains(at))
            return; // a click on a scale text only hides the boxes

    // Every other press is a tool drag. Panning switches to the closed hand and pauses the host's
    // updates. Zoom in starts a 1 × 1 rectangle at the press pixel. Zoom out acts only on release.
    drag_ = Drag::Tool;
    if (toolMode_ == 1) {
        QCursor closed = picture_->cursor();
        if (bw::art::mousePointer(QStringLiteral("CLOSEDHA"), closed, devicePixelRatioF()))
            picture_->setCursor(closed);
        host_.PauseUpdateTimer();
        timersPaused_ = true;
        repaintDisplay();
    } else if (toolMode_ == 2) {
        // rubberBand is kept in pixels, from the event position, while dragStart_ is in twips.
        picture_->rubberBand = QRect(event->position().toPoint(), QSize(1, 1));
        picture_->update();
    }
}

void frmScope::displayMouseMove(QMouseEvent* event)
{
    const QPointF at = toTwips(event->position());
    // Without a drag, moves only pick the pointer: a hand over the trigger level marker or a
    // cursor handle, otherwise the tool's pointer. A drag whose button is no longer held does
    // nothing.
    if (drag_ == Drag::None || !(event->buttons() & Qt::LeftButton)) {
        if (drag_ == Drag::None) {
            ensurePlaced();
            bool over = hit(placement_.trigLevel, at);
            for (int c = 0; c < 2; ++c)
                over = over || hit(placement_.cursor[static_cast<std::size_t>(c)], at)
                       || hit(placement_.fullCursor[static_cast<std::size_t>(c)], at);
            QCursor hand;
            if (over && bw::art::mousePointer(QStringLiteral("HANDPOIN"), hand, devicePixelRatioF()))
                picture_->setCursor(hand);
            else
                applyDisplayPointer();
        }
        return;
    }
    const QRectF& g = placement_.main;
    switch (drag_) {
    case Drag::Tool:
        if (toolMode_ == 1) {
            // Dragging moves the view by the dragged fraction of the main graph. With the graph
            // 8000 twips wide and a 0.01 s span, dragging 800 twips to the left adds 0.001 s to
            // the X position. Only the window's copy changes until release.
            overlays_.xPos += dso_.HorizontalSpan() * (dragLast_.x() - at.x()) / g.width();
            // Dragging down raises the model's Y position by the dragged fraction of the vertical
            // span. Unlike X, Y goes to the model at once.
            dso_.SetYPos(dso_.YPos() - (dragLast_.y() - at.y()) * dso_.VerticalSpan() / g.height());
            // With the zoom window on, the knobs are left alone while panning. Release reloads the
            // X knob, and the Y knob from the model.
            if (!dso_.IsZoomWindowOn()) {
                knobs_[3]->setMultiTurnValue(overlays_.xPos);
                knobs_[2]->setMultiTurnValue(dso_.YPos());
            }
            dragLast_ = at;
            repaintDisplay();
        } else if (toolMode_ == 2) {
            // The press point is turned back into pixels, and the rectangle is normalized, so a
            // drag in any direction draws a valid rectangle.
            picture_->rubberBand = QRectF(dragStart_ / twipsPerPixel(picture_), event->position()).normalized().toRect();
            picture_->update();
        }
        break;
    case Drag::TrigLevel: {
        // The pointer is held inside the main graph's height and converted at its left edge. Only
        // the voltage v is used.
        const double y = std::clamp(at.y(), g.top(), g.bottom());
        double t = 0, v = 0;
        mainGraph_.ConvertToGraphPoint(g.left(), y, t, v, 1, true);
        dso_.SetTrigLevel(v);
        break;
    }
    case Drag::Cursor:
        // In level mode the handle sets the cursor's voltage. In any other mode it sets the
        // cursor's time from the clamped x.
        if (dso_.CursorMode() == 2) {
            const double y = std::clamp(at.y(), g.top(), g.bottom());
            double t = 0, v = 0;
            mainGraph_.ConvertToGraphPoint(g.left(), y, t, v, 1, true);
            dso_.SetCursorVoltage(dragIndex_, v);
        } else {
            const double x = std::clamp(at.x(), g.left(), g.right());
            double t = 0, v = 0;
            mainGraph_.ConvertToGraphPoint(x, g.top(), t, v, 1, true);
            dso_.SetCursorTime(dragIndex_, t);
        }
        UpdateCursors();
        break;
    case Drag::FullCursor: {
        // Overview handles convert with the overview strip's graph, so a drag in the strip sets a
        // time across the whole capture.
        const QRectF& strip = placement_.overview;
        const double x = std::clamp(at.x(), strip.left(), strip.right());
        double t = 0, v = 0;
        overviewGraph_.ConvertToGraphPoint(x, strip.top(), t, v, 1, true);
        dso_.SetCursorTime(dragIndex_, t);
        UpdateCursors();
        break;
    }
    case Drag::None:
        break;
    }
}

void frmScope::displayMouseRelease(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || drag_ == Drag::None)
        return;
    // drag_ is cleared before any model call, so XPos and the hover logic see the drag as
    // finished.
    const Drag drag = drag_;
    drag_ = Drag::None;
    // Resumes the host's updates only if this drag paused them. A zoom drag never did.
    if (timersPaused_) {
        host_.ResumeUpdateTimer();
        timersPaused_ = false;
    }
    // A marker drag needs no more than refreshed cursor texts.
    if (drag != Drag::Tool) {
        UpdateCursors();
        return;
    }
    const QPointF at = toTwips(event->position());
    // The pan is committed: the model takes the window's X position and is asked for new data. The
    // knobs are then resynced from the model.
    if (toolMode_ == 1) {
        dso_.SetXPos(overlays_.xPos);
        dso_.RequestNewWindowData();
        followModelXPos();
        knobs_[2]->setMultiTurnValue(dso_.YPos());
        QCursor open = picture_->cursor();
        if (bw::art::mousePointer(QStringLiteral("OPENHAND"), open, devicePixelRatioF()))
            picture_->setCursor(open);
        if (!host_.IsCommRunning())
            repaintDisplay();
    } else if (toolMode_ == 2 || toolMode_ == 3) {
        double t1 = 0, v1 = 0, t2 = 0, v2 = 0;
        // Zoom in passes both corners of the rectangle as graph coordinates, the press point and
        // the release point, for the model to zoom to. Zoom out passes only the press point.
        if (toolMode_ == 2) {
            picture_->rubberBand = QRect();
            mainGraph_.ConvertToGraphPoint(dragStart_.x(), dragStart_.y(), t1, v1, 1, true);
            mainGraph_.ConvertToGraphPoint(at.x(), at.y(), t2, v2, 1, true);
            dso_.ZoomIn(t1, t2, v1, v2);
        } else {
            mainGraph_.ConvertToGraphPoint(dragStart_.x(), dragStart_.y(), t1, v1, 1, true);
            dso_.ZoomOut(t1, v1);
        }
        followModelXPos();
        knobs_[2]->setMultiTurnValue(dso_.YPos());
        repaintDisplay();
    }
    UpdateCursors();
}

void frmScope::displayDoubleClick(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    ensurePlaced();
    const QPointF at = toTwips(event->position());
    // A double click on a cursor handle opens its time box, and one on a scale text opens that
    // scale's box. Only main-graph handles respond.
    for (int c = 0; c < 2; ++c)
        if (hit(placement_.cursor[static_cast<std::size_t>(c)], at)) {
            showTimeBox(c);
            return;
        }
    for (int i = 0; i < 2; ++i)
        if (placement_.scaleText[static_cast<std::size_t>(i)].contains(at)) {
            showScaleBox(i);
            return;
        }
}

QString frmScope::displayToolTip(QPointF pixels)
{
    ensurePlaced();
    const QPointF at = toTwips(pixels);
    // Checked in order: cursor handles, overview handles, trigger level, trigger position, trigger
    // text. The first match gives the tip.
    if (hit(placement_.cursor[0], at) || hit(placement_.cursor[1], at))
        return QStringLiteral("Double Click to set time");
    if (hit(placement_.fullCursor[0], at))
        return QStringLiteral("CursorA Control");
    if (hit(placement_.fullCursor[1], at))
        return QStringLiteral("Cursor B Control");
    if (hit(placement_.trigLevel, at))
        return QStringLiteral("Trigger Level");
    if (hit(placement_.trigPos[0], at) || hit(placement_.trigPos[1], at))
        return QStringLiteral("Trigger Position");
    if (placement_.trigText.contains(at))
        return QStringLiteral("This displays the current trigger mode/slope/and trigger source");
    return {};
}

// ---- entry boxes ----------------------------------------------------------------------------------------------

void frmScope::showTimeBox(int index)
{
    // Opens only in time mode. A double click in level mode does nothing.
    if (dso_.CursorMode() != 1)
        return; // the box sets a cursor's time
    QLineEdit* box = timeBox_[static_cast<std::size_t>(index)];
    const QRectF handle = toPixels(placement_.cursor[static_cast<std::size_t>(index)].rect);
    // The box sits to the right of the handle but is pulled left so it stays inside the display's
    // right edge.
    int x = static_cast<int>(std::lround(handle.right()));
    x = std::min(x, picture_->width() - box->width());
    box->move(x, static_cast<int>(std::lround(handle.top())));
    // The cursor time is shown with 5 decimals in the user's locale.
    box->setText(QLocale().toString(dso_.CursorTime(index), 'f', 5));
    box->show();
    box->raise();
    box->selectAll();
    box->setFocus();
}

void frmScope::timeBoxEntered(int index)
{
    QLineEdit* box = timeBox_[static_cast<std::size_t>(index)];
    // A non-numeric entry leaves the cursor unchanged and keeps the box open with the text
    // selected for another try.
    if (!lMath_IsNumeric(box->text())) {
        bw::ui::message(QStringLiteral("Please enter a numeric value"));
        box->show(); // the message took the focus away
        box->setFocus();
        box->selectAll();
        return;
    }
    // A valid entry moves the cursor, closes the box and refreshes the cursor texts.
    dso_.SetCursorTime(index, lMath_ValSingle(box->text()));
    box->hide();
    UpdateCursors();
}

void frmScope::showScaleBox(int index)
{
    hideScaleBoxes();
    QLineEdit* box = scaleBox_[static_cast<std::size_t>(index)];
    const QRectF label = toPixels(placement_.scaleText[static_cast<std::size_t>(index)]);
    // The volts box starts at the label's left edge. The time box ends at the label's right edge.
    // Both are held inside the display and centred on the label vertically.
    const int x = index == 0 ? static_cast<int>(std::lround(label.left()))
                             : static_cast<int>(std::lround(label.right())) - box->width();
    box->move(std::clamp(x, 0, std::max(0, picture_->width() - box->width())),
              static_cast<int>(std::lround(label.center().y())) - box->height() / 2);
    // Shows the current per-division value: volts with 3 decimals and time with 4, in the user's
    // locale.
    box->setText(index == 0 ? QLocale().toString(dso_.DisplayVGridWidth(), 'f', 3)
                            : QLocale().toString(dso_.DisplayHGridWidth(), 'f', 4));
    box->show();
    box->raise();
    box->selectAll();
    box->setFocus();
}

void frmScope::scaleBoxEntered(int index)
{
    // Not a number reads as 0: the nearest span to it.
    const double value = lMath_ValSingle(scaleBox_[static_cast<std::size_t>(index)]->text());
    // A per-division value times the number of divisions gives the span. For example, 0.5 V/div
    // over 8 divisions asks for a 4 V span. The time base can only take the nearest available
    // span.
    if (index == 0)
        dso_.SetVerticalSpan(value * dso_.NumVDivisions());
    else
        dso_.SetClosestHSpan(value * dso_.NumHDivisions());
    dso_.RequestNewWindowData();
    hideScaleBoxes();
}

void frmScope::hideScaleBoxes()
{
    for (QLineEdit* box : scaleBox_)
        box->hide();
}

// ---- keyboard ------------------------------------------------------------------------------------------------

void frmScope::moveViewBy(double divisionsX, double divisionsY)
{
    // One division at a time. With 1 ms per division, Right moves the view 0.001 s later and
    // reloads the X knob and the data.
    if (divisionsX != 0) {
        dso_.SetXPos(dso_.XPos() + divisionsX * dso_.DisplayHGridWidth());
        followModelXPos();
        dso_.RequestNewWindowData();
    }
    if (divisionsY != 0) {
        dso_.SetYPos(dso_.YPos() + divisionsY * dso_.DisplayVGridWidth());
        knobs_[2]->setMultiTurnValue(dso_.YPos());
    }
    repaintDisplay();
    UpdateCursors();
}

void frmScope::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Space:
        // Space toggles the scope: it stops a running scope and starts a stopped one through the
        // Run handler.
        runStopClicked(dso_.RunStop() ? 1 : 0);
        break;
    case Qt::Key_Left:
        // Ctrl with an arrow steps the span index by one. Left and Up lower the index, Right and
        // Down raise it. Without Ctrl, the view moves one division.
        ctrl ? dso_.SetHSpanIndex(dso_.HSpanIndex() - 1) : moveViewBy(-1, 0);
        break;
    case Qt::Key_Right:
        ctrl ? dso_.SetHSpanIndex(dso_.HSpanIndex() + 1) : moveViewBy(1, 0);
        break;
    case Qt::Key_Up:
        ctrl ? dso_.SetVSpanIndex(dso_.VSpanIndex() - 1) : moveViewBy(0, -1);
        break;
    case Qt::Key_Down:
        ctrl ? dso_.SetVSpanIndex(dso_.VSpanIndex() + 1) : moveViewBy(0, 1);
        break;
    case Qt::Key_Escape:
        for (QLineEdit* box : timeBox_)
            box->hide();
        hideScaleBoxes();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // After a Ctrl key, the view and the X knob are resynced to the model, because the span may
    // have changed, and new data is requested.
    if (ctrl && event->key() != Qt::Key_Space) {
        followModelXPos();
        dso_.RequestNewWindowData();
        repaintDisplay();
    }
}
