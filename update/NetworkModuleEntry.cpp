// The network module's one export, kNetworkModuleEntry of NetworkModule.h.
#include "NetworkTransfer.h"

extern "C" __attribute__((visibility("default"))) bw::update::VersionTransfer* bw_update_MakeNetworkTransfer()
{
    return new bw::update::NetworkTransfer;
}
