#include "frmMain.h"

#include "AppInfo.h"
#include "DataFolder.h"
#include "Startup.h"
#include "UiService.h"
#include "frmSplash.h"
#include "lShell.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenuBar>

frmMain::frmMain(QWidget* parent) : QMainWindow(parent)
{
    mdi_ = new QMdiArea(this);
    setCentralWidget(mdi_);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("Exit"), this, &QWidget::close);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("Users Manual"), this, [] { lFile_ShellOpen(GetDataFilePath(0)); });
    help->addAction(bw::app_info::makerName() + QStringLiteral(" Web Site"), this,
                    [] { lFile_ShellOpen(bw::app_info::makerWebSite()); });
    help->addAction(QStringLiteral("About"), this, &frmMain::showAbout);
    // The debug windows attach to these entries; they show only in debug mode.
    help->addSeparator();
    for (const char* caption : {"Show Scope Debug", "Show Spectrum Debug", "Show Comm Debug"}) {
        QAction* action = help->addAction(QString::fromLatin1(caption));
        action->setEnabled(false);
        debugActions_.append(action);
    }
    setDebugMenusVisible(false);
}

void frmMain::Load()
{
    emit SplashStatus(QStringLiteral("Loading forms..."));
    emit SplashStatus(QStringLiteral("Loading Scope..."));
    emit SplashStatus(QStringLiteral("Loading Spectrum Analyzer..."));
    emit SplashStatus(QStringLiteral("Ready"));
    setWindowTitle(bw::app_info::productName());
}

void frmMain::setDebugMenusVisible(bool visible)
{
    for (QAction* action : debugActions_)
        action->setVisible(visible);
}

QString frmMain::closeQuestion()
{
    return QStringLiteral("Are you sure you want to close ") + bw::app_info::productName() + u'?';
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (closing_) {
        event->accept();
        return;
    }
    if (!RestartPending
        && bw::ui::message(closeQuestion(), bw::ui::Buttons::YesNo, QStringLiteral("Confirm Close"),
                           bw::ui::Icon::Question) != bw::ui::Answer::Yes) {
        event->ignore();
        return;
    }
    closing_ = true;
    event->accept();
    delete about_;
    // The application object releases this window, so its termination runs once
    // this event is over.
    QMetaObject::invokeMethod(qApp, &FinishMainWindowClose, Qt::QueuedConnection);
}

void frmMain::showAbout()
{
    if (!about_) {
        about_ = new frmSplash;
        about_->setAttribute(Qt::WA_DeleteOnClose);
    }
    about_->setLoadCaption(QString());
    about_->setShowCopyrightAndLink(true);
    about_->setUnloadWhenLostFocus(true);
    about_->show();
    about_->raise();
    about_->activateWindow();
}
