/*
 * Builds the unit's measuring side: a SignalEngine when NKSIM_WITH_SIGNAL is defined at build
 * time, else a SineInstrument.
 */
#include "InstrumentFactory.h"

#ifdef NKSIM_WITH_SIGNAL
#include "SignalEngine.h"
#else
#include "SineInstrument.h"
#endif

namespace nksim {

std::unique_ptr<Instrument> makeInstrument()
{
#ifdef NKSIM_WITH_SIGNAL
    return std::make_unique<SignalEngine>();
#else
    return std::make_unique<SineInstrument>();
#endif
}

} // namespace nksim
