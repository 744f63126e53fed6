// The start-up baseline: the least a Qt 6 program with a multiple-document main
// window and a menu bar does before its window shows.
#include "ShownProbe.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Baseline"));
    window.setCentralWidget(new QMdiArea(&window));
    for (const char* title : {"&File", "&Instrument", "&Window", "&Help"}) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(title));
        menu->addAction(QStringLiteral("Entry"));
    }
    ShownProbe probe([&](QWidget* w) { return w == &window; });
    // The size the program gives its main window before maximising it (the size it
    // keeps where no window manager maximises it), so both paint the same area.
    window.resize(QGuiApplication::primaryScreen()->availableGeometry().size() * 0.9);
    window.showMaximized();
    return app.exec();
}
