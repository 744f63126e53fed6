#pragma once
// The measuring side a simulated unit is built with: the signal engine when the
// simulator is built with it, else the simple instrument of this folder.

#include "Instrument.h"

#include <memory>

namespace nksim {

std::unique_ptr<Instrument> makeInstrument();

} // namespace nksim
