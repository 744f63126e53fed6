// Library entry point: reports success for every load and unload notification.
#include "NKDsp1.h"

NKDSP1_API int32_t DllMain(void* /*module*/, uint32_t /*reason*/, void* /*reserved*/)
{
    return 1;
}
