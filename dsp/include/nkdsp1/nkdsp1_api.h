/*
 * Gives each NKDsp1 declaration C linkage and default symbol visibility.
 */
#ifndef NKDSP1_API_H
#define NKDSP1_API_H

#include <stdint.h>

#ifdef __cplusplus
#define NKDSP1_EXTERN_C extern "C"
#else
#define NKDSP1_EXTERN_C
#endif

#define NKDSP1_API NKDSP1_EXTERN_C __attribute__((visibility("default")))

#endif
