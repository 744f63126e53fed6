#pragma once
// frmSpectAna: the spectrum analyzer window. A borderless window drawn in a
// rounded outline panel: the plot on the left (spectrum, scale texts, cursor
// handles and readouts, painted by PaintSpectrum), the knobs and buttons on the
// right. It implements the model's view, forwards every user action to
// cls_SpectAna and reaches the program around it through bw::InstrumentHost.
//
// Shown inside the main window's MDI area (a frameless QMdiSubWindow around it)
// or as a top-level window. Closing hides it through the model, never unloads it;
// moves and resizes go to the model's window position.

#include "InstrumentHost.h"
#include "SpectrumPainter.h"
#include "SpectrumScreen.h"
#include "SpectrumView.h"
#include "TraceSource.h"
#include "clsGraph.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class cls_DSO;
class cls_GeneralSettings;
class cls_SpectAna;
class nkGlowButton;
class nkShapeOutline;
class nklKnob;

class frmSpectAna : public QWidget, public bw::SpectrumView, public bw::TraceSource {
    Q_OBJECT

public:
    static const QString kCaption;    // "NK-4630 Spectrum Analyzer"
    static const QString kPrintTitle; // "NK-4630 Spectrum Analyzer Trace", the print document and job

    // Loads the window: links it to the model and the general settings, takes its
    // size from the model and sets every control from the model. `scope` (may be
    // null) tells whether the oscilloscope runs, which pauses the update timer
    // while a cursor is dragged.
    frmSpectAna(cls_SpectAna& model, cls_GeneralSettings& settings, bw::InstrumentHost& host,
                const cls_DSO* scope = nullptr, QWidget* parent = nullptr);
    // Unloads: unlinks from the model and the general settings and stops the analyzer.
    ~frmSpectAna() override;

    // The window that moves on the screen: the MDI sub-window around this one, else this one.
    QWidget* OuterWindow();
    // Places the outer window at the model's stored position and size (twips).
    // Done by the first show in an outer window; a main window that places the
    // window itself (docking) calls it first, then moves OuterWindow().
    void RestorePlacement();

    // ---- SpectrumView ----
    void RefreshScopeColours() override;
    void IsFilterEnabled(bool enabled) override;
    void IsClipping(bool clipping) override;
    void RunStop(bool running) override;
    void CenterFreq(double hz) override;
    void HSpanIndex(int decIndex) override;
    void VSpanIndex(int index) override;
    void Vref(double dbv) override;
    void FFTWindowType(int type) override;
    void PeakHoldOn(bool on) override;
    void AverageEnable(bool on) override;
    void CursorsOn(bool on) override;
    void MaxFindOn(bool on) override;
    void UpdateScaleSettings() override;
    void UpdateCursors() override;
    void NewTrace() override;
    void UpdateTick() override;
    void Visible(bool show) override;

    // ---- TraceSource ----
    void PaintSignal(GraphSurface& target, const QRectF& area, bool printControls) override;
    QSize TraceAreaPixels() const override;
    void RepaintTrace() override;

    // What the display shows now, and where its parts stand on the screen (twips of the plot).
    bw::SpectrumScene Scene();
    bw::SpectrumLayout ScreenLayout();
    // The plot's repaint, with its backdrop kept between repaints.
    const bw::SpectrumScreen& ScreenPainter() const { return screen_; }

    // The controls, by their names.
    nklKnob* Knob(int index) const { return knobs_.at(static_cast<std::size_t>(index)); }
    nkGlowButton* btn_RunStop(int index) const { return runStop_.at(static_cast<std::size_t>(index)); }
    nkGlowButton* btn_Advanced(int index) const { return advanced_.at(static_cast<std::size_t>(index)); }
    nkGlowButton* btn_Windowing() const { return windowing_; }
    nkGlowButton* btn_Options(int index) const { return options_.at(static_cast<std::size_t>(index)); }
    nkGlowButton* btn_PkOn() const { return pkOn_; }
    nkGlowButton* btn_Print() const { return print_; }
    nkGlowButton* btn_Save() const { return save_; }
    nkGlowButton* btn_WindowCtrl() const { return close_; }
    QLineEdit* txt_Scale(int index) const { return scaleEntry_.at(static_cast<std::size_t>(index)); }
    QLineEdit* txt_Freq(int index) const { return freqEntry_.at(static_cast<std::size_t>(index)); }
    nkShapeOutline* ScopeOutline() const { return outline_; }
    QWidget* pic_Scope() const { return plot_; }

    // A strip of the program's own tools (the capture history bar), laid along
    // the top between the caption and the close button. The window owns it.
    void SetAccessory(QWidget* strip);
    QWidget* Accessory() const { return accessory_; }
    QWidget* ControlsContainer() const { return container_; }
    // The cursor whose peak-search arrows show (-1: none).
    int PeakArrowsShown() const { return arrowsOf_; }
    double DisplayCenter() const { return displayCenter_; }
    bool IsClippingShown() const { return clipping_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class SpectrumPlot;

    void buildControls();
    void connectControls();
    void layoutPanel();
    void placeOverlayControls();
    void storePlacement();
    QSize minimumPanelSize() const;
    QRectF plotArea() const;
    double tpp() const;
    // The display changes: what changed of it is repainted, once for all the
    // changes made before the window's events are next handled.
    void refreshPlot();

    void printTrace();
    void saveTrace();
    void closeRequested();
    void lightBriefly(nkGlowButton* button, int& litTicks);

    // Mouse on the plot (positions in twips of the plot).
    void plotPressed(Qt::MouseButton button, QPointF at);
    void plotMoved(Qt::MouseButtons buttons, QPointF at);
    void plotReleased(Qt::MouseButton button);
    void plotDoubleClicked(QPointF at);
    QString plotToolTip(QPointF at);
    int handleAt(const bw::SpectrumLayout& layout, QPointF at) const;
    int arrowAt(const bw::SpectrumLayout& layout, QPointF at) const;
    void showArrows(int cursor);
    void hideArrows();
    void dragHandleTo(double x);

    void openScaleEntry(int index);
    void openFreqEntry(int cursor);
    void hideScaleEntries();

    // Mouse on the outline: moving and resizing the window (twips of the panel).
    void outlinePressed(int button, float x, float y);
    void outlineMoved(int button, float x, float y);
    void outlineReleased();
    bool inResizeCorner(float x, float y) const;

    cls_SpectAna& model_;
    cls_GeneralSettings& settings_;
    bw::InstrumentHost& host_;
    const cls_DSO* scope_;
    clsGraph graph_; // the screen's graph, between repaints also the mouse's conversions
    bw::SpectrumScreen screen_;
    bool refreshPending_ = false;

    nkShapeOutline* outline_ = nullptr;
    QWidget* plot_ = nullptr;
    QWidget* container_ = nullptr;
    std::array<nkShapeOutline*, 3> panels_{}; // Y-Axis, X-Axis, Options
    std::array<nklKnob*, 4> knobs_{};
    std::array<nkGlowButton*, 2> runStop_{};
    std::array<nkGlowButton*, 3> advanced_{};
    std::array<nkGlowButton*, 3> options_{};
    std::array<QLabel*, 5> captions_{}; // V Span, V ref, F Span, F Center, Window Type
    nkGlowButton* windowing_ = nullptr;
    nkGlowButton* pkOn_ = nullptr;
    nkGlowButton* print_ = nullptr;
    nkGlowButton* save_ = nullptr;
    nkGlowButton* close_ = nullptr;
    QPointer<QWidget> accessory_;
    std::array<QLineEdit*, 6> scaleEntry_{};
    std::array<QLineEdit*, 2> freqEntry_{};

    double displayCenter_ = 0;
    bool clipping_ = false;
    int frontHandle_ = 0;
    int dragging_ = -1;          // the cursor whose handle is dragged
    bool pausedTimer_ = false;   // the update timer was paused for the drag
    int arrowsOf_ = -1;
    std::array<int, 2> arrowCountdown_{};
    int clearPkLitTicks_ = 0, colorsLitTicks_ = 0;
    QPointF pressAt_;            // twips of the panel where a window move or resize began
    bool resizing_ = false;
    bool windowDrag_ = false;
    QPointer<QWidget> placedOn_; // the outer window the stored place was applied to
    bool outerWatched_ = false;  // close events of the MDI sub-window come here
};
