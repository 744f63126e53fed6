#pragma once
// nkGlowButton: the instruments' push button. A rounded face that is lit (on)
// or dark (off), optionally blinking, with a centred caption or a picture
// with a transparent colour. Whether it acts as a momentary button, a toggle,
// a check box or an option is up to the window handling its signals.
//
// A click on an enabled button raises QueryClick(Cancel); unless the handler
// sets Cancel, Value toggles, the button redraws and Click follows.

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

class nkGlowButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE setValue)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(bool Blink READ Blink WRITE setBlink)
    Q_PROPERTY(int BlinkRate READ BlinkRate WRITE setBlinkRate)
    Q_PROPERTY(int CornerRadius READ CornerRadius WRITE setCornerRadius)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE setBorderWidth)
    Q_PROPERTY(QColor BorderColour READ BorderColour WRITE setBorderColour)
    Q_PROPERTY(QColor MaskColour READ MaskColour WRITE setMaskColour)
    Q_PROPERTY(QColor OnFaceColour READ OnFaceColour WRITE setOnFaceColour)
    Q_PROPERTY(QColor OffFaceColour READ OffFaceColour WRITE setOffFaceColour)
    Q_PROPERTY(QColor OnCaptionColour READ OnCaptionColour WRITE setOnCaptionColour)
    Q_PROPERTY(QColor OffCaptionColour READ OffCaptionColour WRITE setOffCaptionColour)
    Q_PROPERTY(QColor BGColour READ BGColour WRITE setBGColour)
    Q_PROPERTY(bool ReScalePic READ ReScalePic WRITE setReScalePic)

public:
    // A new button: corner radius 200, border RGB(255, 255, 254), lit face
    // green, dark face red, no caption.
    explicit nkGlowButton(QWidget *parent = nullptr);

    // Applies a window description (stored defaults for what it leaves out),
    // with one redraw at the end; WriteProperties stores what differs from them.
    void ReadProperties(const QVariantMap &description);
    QVariantMap WriteProperties() const;

    int Value() const { return value_; }
    void setValue(int value);
    QString Caption() const { return caption_; }
    void setCaption(const QString &caption);
    bool Blink() const { return blinkTimer_.isActive(); }
    void setBlink(bool blink);
    int BlinkRate() const { return blinkRate_; }
    void setBlinkRate(int ms);                 // below 100 ignored
    int CornerRadius() const { return cornerRadius_; } // twips
    void setCornerRadius(int twips);           // the absolute value is stored
    int BorderWidth() const { return borderWidth_; }   // pixels
    void setBorderWidth(int pixels);           // negative ignored
    QColor BorderColour() const { return borderColour_; }
    void setBorderColour(const QColor &c) { setColour(borderColour_, c); }
    QColor MaskColour() const { return maskColour_; }
    void setMaskColour(const QColor &c);
    QColor OnFaceColour() const { return onFace_; }
    void setOnFaceColour(const QColor &c) { setColour(onFace_, c); }
    QColor OffFaceColour() const { return offFace_; }
    void setOffFaceColour(const QColor &c) { setColour(offFace_, c); }
    QColor OnCaptionColour() const { return onCaption_; }
    void setOnCaptionColour(const QColor &c) { setColour(onCaption_, c); }
    QColor OffCaptionColour() const { return offCaption_; }
    void setOffCaptionColour(const QColor &c) { setColour(offCaption_, c); }
    QColor BGColour() const { return bgColour_; }
    void setBGColour(const QColor &c) { setColour(bgColour_, c); }
    QImage Picture() const { return picture_; }
    void setPicture(const QImage &picture); // a null image removes it
    bool ReScalePic() const { return reScalePic_; }
    void setReScalePic(bool rescale);

    // The click as the mouse performs it (also for keyboard handling by windows).
    void performClick();

    QSize sizeHint() const override;

signals:
    void QueryClick(bool &Cancel);
    void Click();
    void DblClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setColour(QColor &member, const QColor &colour);
    void redraw();

    int value_ = 0;
    QString caption_;
    int blinkRate_ = 1000;
    int cornerRadius_ = 200;
    int borderWidth_ = 1;
    QColor borderColour_{255, 255, 254};
    QColor maskColour_{255, 255, 255};
    QColor onFace_{0, 255, 0};
    QColor offFace_{255, 0, 0};
    QColor onCaption_{0, 0, 0};
    QColor offCaption_{0, 0, 0};
    QColor bgColour_{0, 0, 0};
    QImage picture_;
    QImage maskedPicture_; // picture_ with MaskColour transparent
    bool reScalePic_ = false;
    bool reading_ = false;  // redraws wait while a description is read
    bool pressed_ = false;
    QTimer blinkTimer_;
};
