#include "HostedWindows.h"

namespace bw::app {

HostedWindows& hostedWindows()
{
    static HostedWindows windows;
    return windows;
}

} // namespace bw::app
