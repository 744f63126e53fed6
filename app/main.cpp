// Benchware: the NK-4630 instrument suite.
#include "DataFolder.h"
#include "Startup.h"
#include "WidgetUi.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Benchware"));
    QApplication::setDesktopFileName(QStringLiteral("benchware"));
    // The program ends when the application object has finished, not when its last
    // window closes (a restart closes every window first).
    QApplication::setQuitOnLastWindowClosed(false);

    bw::app::WidgetUi ui;
    bw::ui::install(&ui);
    Main();
    QApplication::setWindowIcon(QIcon(GetDataFolder(2) + QStringLiteral("/benchware.png")));
    const int result = QApplication::exec();
    ReleaseApplication();
    bw::ui::install(nullptr);
    return result;
}
