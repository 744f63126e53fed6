#pragma once
// nkShapeOutline: the rounded panel every borderless instrument and tool
// window is drawn in, with an optional caption plate at the top. The window
// is cut to the panel's outline with lTransparent_SetWindowShape, so the
// desktop shows through the corners. All signals are raised unconditionally.

#include <QColor>
#include <QRegion>
#include <QVariantMap>
#include <QWidget>

class nkShapeOutline : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor BGColour READ BGColour WRITE setBGColour)
    Q_PROPERTY(QColor BorderColour READ BorderColour WRITE setBorderColour)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE setBorderWidth)
    Q_PROPERTY(int CornerRadius READ CornerRadius WRITE setCornerRadius)
    Q_PROPERTY(QColor MaskColour READ MaskColour WRITE setMaskColour)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(QColor CaptionTextColour READ CaptionTextColour WRITE setCaptionTextColour)
    Q_PROPERTY(QColor CaptionBGColour READ CaptionBGColour WRITE setCaptionBGColour)
    Q_PROPERTY(int CaptionMargin READ CaptionMargin WRITE setCaptionMargin)
    Q_PROPERTY(int CaptionStyle READ CaptionStyle WRITE setCaptionStyle)

public:
    // A new panel: border 1 black, fill RGB(100, 100, 150), radius 300,
    // caption "Caption" in RGB(255, 255, 254) on a rectangular plate RGB(100, 100, 100).
    explicit nkShapeOutline(QWidget *parent = nullptr);

    void ReadProperties(const QVariantMap &description);
    QVariantMap WriteProperties() const;

    QColor BGColour() const { return bgColour_; }
    void setBGColour(const QColor &c) { setColour(bgColour_, c); }
    QColor BorderColour() const { return borderColour_; }
    void setBorderColour(const QColor &c) { setColour(borderColour_, c); }
    int BorderWidth() const { return borderWidth_; } // pixels
    void setBorderWidth(int pixels);                 // negative ignored
    int CornerRadius() const { return cornerRadius_; } // twips
    void setCornerRadius(int twips);                 // the absolute value is stored
    QColor MaskColour() const { return maskColour_; }
    void setMaskColour(const QColor &c) { setColour(maskColour_, c); }
    QString Caption() const { return caption_; }
    void setCaption(const QString &caption);
    QColor CaptionTextColour() const { return captionText_; }
    void setCaptionTextColour(const QColor &c) { setColour(captionText_, c); }
    QColor CaptionBGColour() const { return captionBG_; }
    void setCaptionBGColour(const QColor &c) { setColour(captionBG_, c); }
    int CaptionMargin() const { return captionMargin_; } // twips
    void setCaptionMargin(int twips);                   // the absolute value is stored
    int CaptionStyle() const { return captionStyle_; }  // 0 rounded, 1 rectangular, other none
    // The right end of the caption plate, in pixels (the middle without a caption).
    int CaptionRight() const;
    // Lays `strip` (a child) along the top, right of the caption plate and ending
    // at x = `right`, from y = `top`; hidden where too little room is left.
    void PlaceTopStrip(QWidget* strip, int right, int top) const;
    void setCaptionStyle(int style);                    // negative ignored

    // The panel's outline in its own pixel coordinates (the shape a window is cut to).
    QRegion outlineRegion() const;

signals:
    void Click();
    void DblClick();
    void Resize();
    // button: 1 left, 2 right, 4 middle; shift: 1 Shift, 2 Ctrl, 4 Alt; x, y in twips.
    void MouseMove(int button, int shift, float x, float y);
    void MouseDown(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setColour(QColor &member, const QColor &colour);
    void redraw();

    QColor bgColour_{100, 100, 150};
    QColor borderColour_{0, 0, 0};
    int borderWidth_ = 1;
    int cornerRadius_ = 300;
    QColor maskColour_{255, 255, 255};
    QString caption_ = QStringLiteral("Caption");
    QColor captionText_{255, 255, 254};
    QColor captionBG_{100, 100, 100};
    int captionMargin_ = 0;
    int captionStyle_ = 1;
    bool reading_ = false;
};

// Cuts `window` to the outline of `panel` (a child of it, at any depth): the
// window keeps only the rounded panel's area, repainting as needed.
void lTransparent_SetWindowShape(QWidget *window, const nkShapeOutline *panel);
