/* NKDsp1: number formats of the NK-4630 and signal-processing routines.
 * Every routine is exported by its plain name with C linkage. */
#ifndef NKDSP1_H
#define NKDSP1_H

#include "nkdsp1/nkdsp1_api.h"
#include "nkdsp1/convert.h"
#include "nkdsp1/signal.h"

#endif
