/* Signal processing: real FFT and windows, filter responses, meters, FSK, resampling. */
#ifndef NKDSP1_SIGNAL_H
#define NKDSP1_SIGNAL_H

#include "nkdsp1_api.h"

#endif
