// The HOP definition file reader on arbitrary files. A bad file ends the program
// through the fatal-exit hook; here the hook only counts, so every fault must
// come with exactly one "Fatal Error" message and a reader that returns.
//
// Input: the whole file.

#include "HwcChannel.h"

#include "ScriptedUi.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz_hopfile: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static bw::ui::ScriptedUi ui;
    static bw::ui::ScopedService scoped(ui);
    static int fatalExits = 0;
    static const bool hooked = (Hwc_SetFatalExit([] { ++fatalExits; }), true);
    (void)hooked;

    const QString path = dir.filePath("A4630h0200.dat");
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the definition file");
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    fatalExits = 0;
    ui.clearMessages();
    x_DeviceType(HWC_DEVICE_GENERIC).hops.clear();

    m_LoadHopFile(HWC_DEVICE_GENERIC, path);

    check(fatalExits <= 1 && static_cast<int>(ui.messages().size()) == fatalExits,
          "a fault must end in one message and one fatal exit");
    if (fatalExits == 1)
        check(ui.messages()[0].title == "Fatal Error", "the fatal message has another title");

    // Every HOP that was read is found by its name.
    HwcDeviceInfo dev;
    dev.id = HWC_DEVICE_GENERIC;
    const std::vector<HwcHop>& hops = x_DeviceType(HWC_DEVICE_GENERIC).hops;
    for (std::size_t i = 1; i < hops.size() && i < 50; ++i) {
        bool numeric = false;
        const QString command = m_HopCommand(dev, false, hops[i].group + "." + hops[i].member, numeric);
        check(!command.isEmpty(), "a HOP read from the file is not found by its name");
    }
    return 0;
}
