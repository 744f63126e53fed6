/*
 * Finds the network module at run time and turns it into a VersionTransfer. NetworkModuleFolders
 * lists where to look, and LoadNetworkTransfer tries each folder in turn, calling the exported
 * maker of the first module that opens. When no folder yields a transfer, an UnavailableTransfer
 * takes its place, so the caller always gets an object rather than a null, and its Get reports
 * why.
 */
#include "NetworkModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace bw::update {

namespace {

// The network layer's number for an error it cannot place.
constexpr int kUnknownNetworkError = 99;

// Fails every request with the same number and the reasons gathered while loading, whatever
// address, time-out or size is asked for.
class UnavailableTransfer : public VersionTransfer {
public:
    explicit UnavailableTransfer(QString reason) : reason_(std::move(reason)) {}

    TransferResult Get(const QString&, int, std::int64_t) override
    {
        TransferResult result;
        result.errorNumber = kUnknownNetworkError;
        result.errorDescription = reason_;
        return result;
    }

private:
    QString reason_;
};

using MakeTransfer = VersionTransfer* (*)();

} // namespace

QStringList NetworkModuleFolders()
{
    QStringList folders;
    const QString program = QCoreApplication::applicationDirPath();
    // With no program folder known, only the configured folder is searched.
    if (!program.isEmpty()) {
        folders << program;
        folders << QDir::cleanPath(program + QStringLiteral("/" BW_LIBDIR_FROM_BINDIR "/benchware"));
    }
    const QString configured = QStringLiteral(BW_INSTALL_LIBDIR "/benchware");
    if (!folders.contains(configured))
        folders << configured;
    // The program folder and the one derived from it can clean to the same path.
    folders.removeDuplicates();
    return folders;
}

std::unique_ptr<VersionTransfer> LoadNetworkTransfer(const QStringList& folders)
{
    QStringList reasons;
    for (const QString& folder : folders) {
        const QByteArray file = QFile::encodeName(folder + u'/' + QLatin1String(kNetworkModuleFile));
        // A module once loaded stays loaded: the transfers it makes run its code.
        if (void* module = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL)) {
            if (auto make = reinterpret_cast<MakeTransfer>(dlsym(module, kNetworkModuleEntry)))
                return std::unique_ptr<VersionTransfer>(make());
        }
        // After a failed dlopen or dlsym, dlerror says why. When it has nothing, the file name is
        // kept, so the message still shows which path was tried.
        const char* reason = dlerror();
        reasons << (reason ? QString::fromLocal8Bit(reason) : QString::fromLocal8Bit(file));
    }
    return std::make_unique<UnavailableTransfer>(QStringLiteral("The program's network module could not be loaded: ")
                                                 + reasons.join(QStringLiteral("; ")));
}

} // namespace bw::update
