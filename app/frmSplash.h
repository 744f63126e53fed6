#pragma once
// The splash window: shown while the program starts, and as the About box. It
// carries the version, a status line, the maker's name, rights notice and web
// link, and listens for the debug-mode key sequence.

#include <QLabel>
#include <QString>
#include <QWidget>

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    // The status line under the picture.
    void setLoadCaption(const QString& text);
    QString loadCaption() const { return status_->text(); }
    // Shows or hides the maker's name, the rights notice and the web link together.
    void setShowCopyrightAndLink(bool show);
    // While true, a click on the picture hides the window and losing the focus closes it.
    bool unloadWhenLostFocus() const { return unloadWhenLostFocus_; }
    void setUnloadWhenLostFocus(bool on) { unloadWhenLostFocus_ = on; }

    QString versionText() const { return version_->text(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* status_;
    QLabel* version_;
    QLabel* maker_;
    QLabel* rights_;
    QLabel* link_;
    bool unloadWhenLostFocus_ = false;
    QString typed_; // the last six characters typed
};
