#pragma once
// The warning band at the top of the main window on screens below 1024x768: a
// heading, the warning text and a glowing "Close" button. Hidden (and of no
// height) while the warning is off.

#include <QSize>
#include <QWidget>

class QLabel;
class nkGlowButton;

class LowResolutionBanner : public QWidget {
    Q_OBJECT
public:
    explicit LowResolutionBanner(QWidget* parent = nullptr);

    // The warning for a screen of `pixels`; false (and nothing set) when the
    // screen is at least 1024x768.
    bool CheckScreen(QSize pixels);
    bool Warning() const { return warning_; }
    void SetWarning(bool on);

    // Places heading, text and button for the current width and sets the height.
    void LayOut();

    QString Heading() const;
    QString Text() const;
    nkGlowButton* CloseButton() const { return close_; }

    static QString WarningText(QSize pixels);

private:
    QLabel* heading_;
    QLabel* text_;
    nkGlowButton* close_;
    bool warning_ = false;
};
