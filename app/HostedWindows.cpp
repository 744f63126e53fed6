#include "HostedWindows.h"

namespace bw::app {

HostedWindows& hostedWindows()
{
    static HostedWindows windows;
    return windows;
}

PrintingHooks& printingHooks()
{
    static PrintingHooks hooks;
    return hooks;
}

} // namespace bw::app
