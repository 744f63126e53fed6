// The program's own start (main.cpp's steps), ended when the main window shows.
#include "BenchwareApplication.h"
#include "ShownProbe.h"
#include "Startup.h"
#include "WidgetUi.h"
#include "frmMain.h"

int main(int argc, char** argv)
{
    BenchwareApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Benchware"));
    QApplication::setQuitOnLastWindowClosed(false);
    bw::app::WidgetUi ui;
    bw::ui::install(&ui);
    ShownProbe probe([](QWidget* w) { return qobject_cast<frmMain*>(w) != nullptr; });
    if (!CheckNKDsp1Library())
        return 1;
    Main();
    return QApplication::exec();
}
