#include "Startup.h"

#include "DataFolder.h"
#include "SystemPaths.h"
#include "cls_DSO.h"
#include "cls_Main.h"
#include "cls_SpectAna.h"
#include "frmMain.h"
#include "frmReboot.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

cls_Main* g_Main = nullptr;
bool RestartPending = false;

namespace {

// Copies the folder tree `from` into `to`, replacing files of the same name. Hidden
// files (a source tree's .gitkeep) stay behind. A missing source folder copies
// nothing; a file that cannot be copied is passed over. A copy that still has the
// size and modification time of its source (which each copy takes over) is the
// same file and is left as it is, so a start does not rewrite unchanged files.
void copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + u'/' + source.relativeFilePath(file);
        const QFileInfo original(file);
        const QFileInfo copy(target);
        if (copy.exists() && copy.size() == original.size()
            && copy.lastModified() == original.lastModified())
            continue;
        QDir().mkpath(copy.absolutePath());
        QFile::remove(target);
        if (QFile::copy(file, target)) {
            QFile written(target);
            if (written.open(QIODevice::ReadWrite))
                written.setFileTime(original.lastModified(), QFileDevice::FileModificationTime);
        }
    }
}

} // namespace

void PrepareDataFolder()
{
    const QString dataFolder = DefaultDataFolder();
    SetDataFolder(dataFolder);
    EnsureFolderExists(dataFolder);

    const QString installation = cls_SystemPaths::installationFolder();
    for (const char* name : kDataSubfolders) {
        const QString sub = dataFolder + u'/' + QLatin1String(name);
        EnsureFolderExists(sub);
        copyFolder(installation + u'/' + QLatin1String(name), sub);
    }

    // A settings file left in the installation folder seeds a data folder that has none.
    if (!RestartPending) {
        const QString settings = GetDataFilePath(2);
        const QString old = cls_SystemPaths().Path(cls_SystemPaths::CSIDL_PROGRAM_FILES, true, false)
                            + QStringLiteral("/settings.dat");
        if (!QFileInfo::exists(settings) && QFileInfo::exists(old))
            QFile::copy(old, settings); // a failure leaves the defaults
    }
}

void Main()
{
    ReleaseApplication();
    PrepareDataFolder();
    g_Main = new cls_Main;
    g_Main->StartUp();
}

void ReleaseApplication()
{
    cls_Main* app = g_Main;
    g_Main = nullptr;
    delete app;
}

void FinishMainWindowClose()
{
    if (RestartPending) {
        RestartApplication();
        return;
    }
    ReleaseApplication();
    QCoreApplication::quit();
}

void RestartApplication()
{
    RestartPending = true;
    (new frmReboot)->Go();
    ReleaseApplication();
    RestartPending = false;
}

QString CommandLineFile(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (!arguments[i].startsWith(u'-'))
            return QFileInfo(arguments[i]).absoluteFilePath();
    return {};
}

void OpenCommandLineFile(const QString& path)
{
    if (!g_Main || !g_Main->MainForm())
        return;
    if (!QFileInfo(path).isReadable()) {
        std::fprintf(stderr, "Benchware: cannot read %s\n", qPrintable(path));
        return;
    }
    g_Main->DSO().SetRunStop(false);
    g_Main->Analyzer().SetEnable(false);
    g_Main->MainForm()->LoadConfigurationFile(path);
}

QString InstanceName()
{
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    return QGuiApplication::platformName() + u'-' + display;
}

namespace {

const QByteArray kOpen = QByteArrayLiteral("open\n");
const QByteArray kShow = QByteArrayLiteral("show\n");

// The main window brought forward, once there is one.
void bringMainWindowForward()
{
    if (!g_Main || !g_Main->MainForm())
        return;
    QWidget* window = g_Main->MainForm();
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

// Opens `path` once the program has started: tried again every quarter second
// for a minute while it is still starting.
void openWhenStarted(const QString& path, int triesLeft = 240)
{
    if (g_Main && g_Main->MainForm() && g_Main->MainForm()->isVisible()) {
        bringMainWindowForward();
        OpenCommandLineFile(path);
    } else if (triesLeft > 0) {
        QTimer::singleShot(250, qApp, [path, triesLeft] { openWhenStarted(path, triesLeft - 1); });
    }
}

} // namespace

QByteArray HandOverMessage(const QString& file)
{
    return file.isEmpty() ? kShow : kOpen + QFile::encodeName(file);
}

void TakeHandOver(const QByteArray& message)
{
    if (message == kShow) {
        bringMainWindowForward();
        return;
    }
    if (!message.startsWith(kOpen))
        return;
    const QString path = QFile::decodeName(message.mid(kOpen.size()));
    if (QFileInfo(path).isAbsolute() && !path.contains(u'\0'))
        openWhenStarted(path);
}
