// Benchware: the NK-4630 instrument suite.
//
//   Benchware [FILE]   (FILE: a configuration or demonstration file to load)
#include "BenchwareApplication.h"
#include "DataFolder.h"
#include "Startup.h"
#include "WidgetUi.h"
#include "nkdsp_bind.h"

#include <QIcon>
#include <QTimer>

int main(int argc, char** argv)
{
    BenchwareApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Benchware"));
    QApplication::setDesktopFileName(QStringLiteral("com.nardek.benchware"));
    // The program ends when the application object has finished, not when its last
    // window closes (a restart closes every window first).
    QApplication::setQuitOnLastWindowClosed(false);

    bw::app::WidgetUi ui;
    bw::ui::install(&ui);
    int result = 1;
    try {
        if (CheckNKDsp1Library()) {
            Main();
            QApplication::setWindowIcon(QIcon(GetDataFolder(2) + QStringLiteral("/benchware.png")));
            // A file the desktop opens with the program is loaded once it runs.
            const QString file = CommandLineFile(QApplication::arguments());
            if (!file.isEmpty())
                QTimer::singleShot(0, [file] { OpenCommandLineFile(file); });
            result = QApplication::exec();
            ReleaseApplication();
        }
    } catch (const nkdsp::BindError& error) {
        // Start-up or the final shutdown stopped: say why, then end.
        ReportBindError(error);
    }
    bw::ui::install(nullptr);
    return result;
}
