#pragma once
// frmScope: the oscilloscope window. An outline panel captioned "NK-4630 Digital
// Oscilloscope" with the display picture pic_Scope on the left, the control panel
// (knobs, trigger, cursor and option buttons) on the right and the tool buttons
// along the top. It draws what cls_DSO holds, forwards every knob, button, mouse
// and keyboard action to the model, and implements the model's view.
//
// The window lives for the whole run: closing it asks, stops the scope and hides
// it (the model's Visible), it is never unloaded on its own. Inside the main
// window it sits in a frameless MDI sub-window; moving it moves that sub-window.

#include "ScopePainter.h"
#include "ScopeView.h"
#include "TraceSource.h"
#include "clsGraph.h"

#include <QCursor>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class cls_DSO;
class cls_GeneralSettings;
class nkGlowButton;
class nkShapeOutline;
class nklKnob;

namespace bw {
class InstrumentHost;
}

class frmScope : public QWidget, public bw::ScopeView, public bw::TraceSource {
    Q_OBJECT

public:
    static constexpr const char* kPrintTitle = "NK-4630 Digital Oscilloscope Trace";
    static constexpr const char* kPrintDocumentName = "NK-4630 Digital Oscilloscope Trace ";

    // Loads the window: links it to the model and the general settings, copies the
    // model into the controls and takes the geometry the model keeps. The host and
    // both models must outlive the window.
    frmScope(cls_DSO& dso, cls_GeneralSettings& settings, bw::InstrumentHost& host, QWidget* parent = nullptr);
    ~frmScope() override;

    // Unlinks the window from its models and drops it from the host's instrument
    // list (the program's shutdown does this before the windows are destroyed).
    void Unload();

    // Takes the place and size the model keeps, now (the main window calls it as
    // soon as the window is in its MDI area, before it stacks the next one below).
    void RestorePlacement();

    // The window that moves and hides as a whole: the MDI sub-window around this
    // one, or this window itself when it stands alone.
    QWidget* OuterWindow();

    // ---- the model's view ----
    void RefreshScopeColours() override;
    void IsFilterEnabled(bool enabled) override;
    void IsClipping(bool clipping) override;
    void TrigSource(int source) override;
    void TrigSlope(int slope) override;
    void TrigMode(int mode) override;
    void TrigLevel(double volts) override;
    void ShowTrigLine(bool show) override;
    void RunStop(bool running) override;
    void TriggerState(int state) override;
    void HSpanIndex(int index) override;
    void VSpanIndex(int index) override;
    void XPos(double seconds) override;
    void IsZoomWindowOn(bool on) override;
    void CursorMode(int mode) override;
    void MeasurementsOn(bool on) override;
    void PositionScreenControls() override;
    void UpdateScaleDisplay() override;
    void UpdateCursors() override;
    void UpdateMeasurements() override;
    void NewTraceSignal() override;
    void ClearScopeTrace() override;
    void Visible(bool show) override;

    // ---- the painting procedure, as printing and image export call it ----
    void PaintSignal(GraphSurface& target, const QRectF& area, bool printControls) override;
    QSize TraceAreaPixels() const override;
    void RepaintTrace() override;

    // ---- window state ----
    // 0 normal, 1 pan, 2 zoom in, 3 zoom out.
    int ToolMode() const { return toolMode_; }
    void SetToolMode(int mode);
    double WindowXPos() const { return overlays_.xPos; }
    const bw::scope::ScopeOverlays& Overlays() const { return overlays_; }
    // Where the last on-screen paint placed the display's parts (paint units: twips).
    const bw::scope::ScopePlacement& Placement() const { return placement_; }
    // The display picture (pic_Scope).
    QWidget* Display() const;

    // A strip of the program's own tools (the capture history bar), laid along
    // the top between the caption and the close button. The window owns it.
    void SetAccessory(QWidget* strip);
    QWidget* Accessory() const { return accessory_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Picture;

    enum class Drag { None, Tool, TrigLevel, Cursor, FullCursor };

    void buildControls();
    void LoadControlsFromModel();
    void applyWindowPosition();
    void storeWindowPosition();
    void layoutPanel();

    // events of the controls
    void runStopClicked(int index);
    void trigModeClicked(int mode);
    void knobChanged(int index);
    void knobPressed();
    void knobReleased(int index);
    void knobTimerTick();
    void mouseModeClicked(int index);
    void cursorButtonClicked(int index);
    void optionClicked(int index);
    void closeClicked();
    void printClicked();
    void saveClicked();
    void outlineMouseDown(int button, float x, float y);
    void outlineMouseMove(int button, float x, float y);
    void outlineMouseUp(int button);

    // the display's own events
    void paintDisplay(QPainter& painter);
    void displayMousePress(QMouseEvent* event);
    void displayMouseMove(QMouseEvent* event);
    void displayMouseRelease(QMouseEvent* event);
    void displayDoubleClick(QMouseEvent* event);
    QString displayToolTip(QPointF at);
    void ensurePlaced();

    // entry boxes
    void showTimeBox(int index);
    void timeBoxEntered(int index);
    void showScaleBox(int index);
    void scaleBoxEntered(int index);
    void hideScaleBoxes();

    void UpdateTrigDisp();
    void setPrintSaveEnabled(bool enabled);
    void applyDisplayPointer();
    void followModelXPos();
    void moveViewBy(double divisionsX, double divisionsY);
    void repaintDisplay();
    double twips() const;
    QPointF toTwips(QPointF pixels) const;
    QRectF toPixels(const QRectF& twipsRect) const;

    cls_DSO& dso_;
    cls_GeneralSettings& settings_;
    bw::InstrumentHost& host_;
    bool linked_ = false;

    clsGraph mainGraph_;
    clsGraph overviewGraph_;
    bw::scope::ScopeOverlays overlays_;
    bw::scope::ScopePlacement placement_;
    bool placementStale_ = true;
    bool controlsReady_ = false;
    int toolMode_ = 0;
    bool findToggle_ = false; // false: the next Find locates cursor B

    // mouse on the display
    Drag drag_ = Drag::None;
    int dragIndex_ = 0;
    QPointF dragStart_, dragLast_; // twips
    bool timersPaused_ = false;

    // moving and resizing through the outline
    QPoint pressGlobal_, pressOuterPos_;
    bool outlineDragging_ = false;
    bool placePending_ = false; // put into an MDI sub-window, not shown there yet
    bool resizeGrip_ = false;

    nkShapeOutline* outline_ = nullptr;
    Picture* picture_ = nullptr;
    QWidget* controlPanel_ = nullptr;
    nkShapeOutline* trigPanel_ = nullptr;
    nkGlowButton* closeButton_ = nullptr;
    QPointer<QWidget> accessory_;
    nkGlowButton* saveButton_ = nullptr;
    nkGlowButton* printButton_ = nullptr;
    std::array<nkGlowButton*, 5> mouseMode_{};
    std::array<nkGlowButton*, 2> runStop_{};
    std::array<nkGlowButton*, 3> trigMode_{};
    std::array<nkGlowButton*, 3> slope_{};
    nkGlowButton* trigSource_ = nullptr;
    std::array<nkGlowButton*, 4> cursorButtons_{};
    std::array<nkGlowButton*, 3> options_{};
    std::array<nklKnob*, 5> knobs_{};
    std::array<QLineEdit*, 2> timeBox_{};
    std::array<QLineEdit*, 2> scaleBox_{};
    QTimer knobTimer_;
};
