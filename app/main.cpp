// Benchware: the NK-4630 instrument suite.
//
//   Benchware [--new-instance] [FILE]
//     FILE: a configuration or demonstration file to load. When the program already
//     runs on this screen, a second start hands FILE to it (or only brings it
//     forward) and ends; --new-instance runs a program of its own instead.
#include "BenchwareApplication.h"
#include "DataFolder.h"
#include "InstanceChannel.h"
#include "Startup.h"
#include "WidgetUi.h"
#include "nkdsp_bind.h"

#include <QIcon>
#include <QTimer>

#include <optional>

int main(int argc, char** argv)
{
    BenchwareApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Benchware"));
    QApplication::setDesktopFileName(QStringLiteral("com.nardek.benchware"));
    // The program ends when the application object has finished, not when its last
    // window closes (a restart closes every window first).
    QApplication::setQuitOnLastWindowClosed(false);

    const QStringList arguments = QApplication::arguments();
    const QString file = CommandLineFile(arguments);
    std::optional<bw::platform::InstanceChannel> channel;
    if (!arguments.contains(QStringLiteral("--new-instance"))) {
        channel.emplace(InstanceName());
        if (channel->handOver(HandOverMessage(file)))
            return 0;
        channel->listen(TakeHandOver);
    }

    bw::app::WidgetUi ui;
    bw::ui::install(&ui);
    int result = 1;
    try {
        if (CheckNKDsp1Library()) {
            Main();
            QApplication::setWindowIcon(QIcon(GetDataFolder(2) + QStringLiteral("/benchware.png")));
            // A file the desktop opens with the program is loaded once it runs.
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
