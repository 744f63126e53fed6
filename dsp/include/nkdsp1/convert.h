/* Data conversions: C31 words, byte arrays, hexadecimal text, 32-bit bit operations. */
#ifndef NKDSP1_CONVERT_H
#define NKDSP1_CONVERT_H

#include "nkdsp1_api.h"

#endif
