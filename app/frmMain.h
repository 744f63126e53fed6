#pragma once
// The main window: a multiple-document frame that holds the instrument windows
// and carries the menus. Closing it asks first, then ends (or restarts) the program.

#include <QAction>
#include <QList>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>

class frmSplash;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);

    // Loads the window and the windows it holds, raising the start-up status texts.
    void Load();

    // Shows or hides the debug entries of the Help menu.
    void setDebugMenusVisible(bool visible);

    QMdiArea* mdiArea() const { return mdi_; }

    static QString closeQuestion();

signals:
    void SplashStatus(const QString& status);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showAbout();

    QMdiArea* mdi_;
    QList<QAction*> debugActions_;
    QPointer<frmSplash> about_;
    bool closing_ = false;
};
