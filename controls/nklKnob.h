#pragma once
// nklKnob: the instruments' rotary control, turned by dragging around its
// centre. A stepped selector (NumSteps > 0, read through Step) or an endless
// multi-turn control (read through MultiTurnValue). Drawn as a face with an
// optional pointer line, an optional indicator dot (the PIP) that can be lit
// or blink, and optional scale ticks around the face.
//
// Angles: 0 points straight down and angles grow clockwise on the screen
// (90 degrees points left, 180 up, 270 right). Lengths are in twips unless
// named otherwise. Setting properties from code never raises Change.

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

class nklKnob : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE setValue)
    Q_PROPERTY(double MinAngle READ MinAngle WRITE setMinAngle)
    Q_PROPERTY(double MaxAngle READ MaxAngle WRITE setMaxAngle)
    Q_PROPERTY(int NumSteps READ NumSteps WRITE setNumSteps)
    Q_PROPERTY(double MultiTurnScale READ MultiTurnScale WRITE setMultiTurnScale)
    Q_PROPERTY(bool UseKnobLine READ UseKnobLine WRITE setUseKnobLine)
    Q_PROPERTY(QColor LineColour READ LineColour WRITE setLineColour)
    Q_PROPERTY(int LineWidth READ LineWidth WRITE setLineWidth)
    Q_PROPERTY(bool UseKnobPIP READ UseKnobPIP WRITE setUseKnobPIP)
    Q_PROPERTY(bool IsOn READ IsOn WRITE setIsOn)
    Q_PROPERTY(bool Blink READ Blink WRITE setBlink)
    Q_PROPERTY(int BlinkRate READ BlinkRate WRITE setBlinkRate)
    Q_PROPERTY(bool ShowScaleTicks READ ShowScaleTicks WRITE setShowScaleTicks)
    Q_PROPERTY(int ScaleTickLength READ ScaleTickLength WRITE setScaleTickLength)
    Q_PROPERTY(QColor ScaleTickColour READ ScaleTickColour WRITE setScaleTickColour)
    Q_PROPERTY(int ScaleTickWidth READ ScaleTickWidth WRITE setScaleTickWidth)
    Q_PROPERTY(QColor MaskColour READ MaskColour WRITE setMaskColour)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)

public:
    // The factor between degrees and radians: 6.28318 stands for a full turn,
    // so that stored angles convert back unchanged.
    static constexpr double kFullTurn = 6.28318;

    // A new knob: the stored defaults, except MultiTurnScale 100; sized to its face.
    explicit nklKnob(QWidget *parent = nullptr);

    // Applies a window description in the stored order, stored defaults for
    // what it leaves out; WriteProperties stores what differs from them.
    void ReadProperties(const QVariantMap &description);
    QVariantMap WriteProperties() const;

    double Value() const;                 // percent of the arc, 0..100
    void setValue(double v);              // clamped, snapped to the steps; not a number is ignored
    double MinAngle() const;              // degrees
    void setMinAngle(double degrees);     // 0 <= degrees < MaxAngle, else ignored
    double MaxAngle() const;
    void setMaxAngle(double degrees);     // MinAngle < degrees <= 360, else ignored
    int NumSteps() const { return numSteps_; }
    void setNumSteps(int n);              // 0 continuous; negative ignored
    int Step() const;
    void setStep(int k);                  // ignored without steps
    double MultiTurnScale() const { return multiTurnScale_; }
    void setMultiTurnScale(double s);     // 0 or less ignored
    double MultiTurnValue() const;
    void setMultiTurnValue(double m);

    bool UseKnobLine() const { return useLine_; }
    void setUseKnobLine(bool on);
    QColor LineColour() const { return lineColour_; }
    void setLineColour(const QColor &c);
    int LineWidth() const { return lineWidth_; } // pixels
    void setLineWidth(int pixels);
    bool UseKnobPIP() const { return usePip_; }
    void setUseKnobPIP(bool on);
    bool IsOn() const { return pipOn_; }
    void setIsOn(bool on);
    bool Blink() const { return blinkTimer_.isActive(); }
    void setBlink(bool blink);            // false also turns the PIP off
    int BlinkRate() const { return blinkRate_; }
    void setBlinkRate(int ms);            // accepted only above 100
    bool ShowScaleTicks() const { return showTicks_; }
    void setShowScaleTicks(bool on);
    int ScaleTickLength() const { return tickLength_; }
    void setScaleTickLength(int twips);   // 0 or less becomes 1
    QColor ScaleTickColour() const { return tickColour_; }
    void setScaleTickColour(const QColor &c);
    int ScaleTickWidth() const { return tickWidth_; } // pixels
    void setScaleTickWidth(int pixels);   // 0 or less becomes 1
    QColor MaskColour() const { return maskColour_; }
    void setMaskColour(const QColor &c);

    // Face and PIP pictures (MaskColour transparent). Null pictures select the
    // built-in drawn face and PIP; the face's width sets the knob's radius.
    void setFacePictures(const QImage &enabled, const QImage &disabled);
    void setPipPictures(const QImage &off, const QImage &on, const QImage &disabled);

    // Current pointer angle in radians and the turn offset of MultiTurnValue.
    double angle() const { return angle_; }
    double turnOffset() const { return turnOffset_; }
    // Centre of the drawing and the face radius, in twips.
    QPointF centreTwips() const;
    double faceRadiusTwips() const { return faceRadius_; }
    // Widget position (pixels) of the point at radius q (twips) and angle a (radians).
    QPointF pointAt(double q, double a) const;

    QSize sizeHint() const override;

signals:
    void Change();
    void Click();
    void DblClick();
    // button: 1 left, 2 right, 4 middle; shift: 1 Shift, 2 Ctrl, 4 Alt; x, y in twips.
    void MouseDown(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void redraw();
    void updateGeometryFromFace();
    void drawFace(QPainter &p, QPointF centre, double radius) const;
    void drawPip(QPainter &p, QPointF centre, double radius) const;

    double angle_ = 0;                 // radians
    double minAngle_ = 0;              // radians
    double maxAngle_ = kFullTurn;      // radians
    double turnOffset_ = 0; // a whole multiple of 100, however far the knob was turned
    int numSteps_ = 0;
    double multiTurnScale_ = 100;
    bool useLine_ = true;
    QColor lineColour_{255, 255, 255};
    int lineWidth_ = 2;
    bool usePip_ = false;
    bool pipOn_ = false;
    int blinkRate_ = 1000;
    bool showTicks_ = true;
    int tickLength_ = 100;
    QColor tickColour_{0, 0, 0};
    int tickWidth_ = 1;
    QColor maskColour_{255, 255, 255};
    bool dragAllowed_ = false;
    bool reading_ = false;
    double faceRadius_ = 0; // r, twips
    double pipRadius_ = 0;  // p, twips
    QImage facePictures_[2]; // enabled, disabled; as given
    QImage pipPictures_[3];  // off, on, disabled; as given
    QImage maskedFace_[2], maskedPip_[3];
    QTimer blinkTimer_;
};
