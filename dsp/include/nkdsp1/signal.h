/* Signal processing: real FFT and windows, filter responses, meters, FSK, resampling.
 *
 * Signals are arrays of 64-bit floats passed as the address of their first element.
 * Results of -1 mean true (success) and 0 false, except FFT_Mag, which returns 1 on success.
 * FFT_Real, FFT_Mag and the SR_Convert_ pair keep library-wide tables: their calls must not
 * overlap. Every other routine keeps no state and may be called from any thread. */
#ifndef NKDSP1_SIGNAL_H
#define NKDSP1_SIGNAL_H

#include "nkdsp1_api.h"

/* ---- Real FFT, magnitude and windows ---- */

/* Window types of FFT_Real. */
enum {
    NKDSP1_WIN_BLACKMAN = 1,
    NKDSP1_WIN_HANN = 2,
    NKDSP1_WIN_HAMMING = 3,
    NKDSP1_WIN_BLACKMAN_NUTTALL = 4,
    NKDSP1_WIN_RECTANGULAR = 5,
    NKDSP1_WIN_FLATTOP3 = 6
};

/* Output kinds of FFT_Real; any other value than these two gives complex output
 * (N/2 real parts followed by N/2 imaginary parts per block). */
enum { NKDSP1_FFT_MAGNITUDE = 1, NKDSP1_FFT_NO_OUTPUT = 2, NKDSP1_FFT_COMPLEX = 0 };

/* Windowed real FFT of NumBlocks blocks of N = 2^Order samples (Order 4..16). Block b reads
 * Input[Start + b*Hop + p], p = 0..N-1, positions outside 0..InputLength-1 reading as 0, and
 * writes bins 0..N/2-1 (scaled by 1/N) at Output[OutStart + b*OutStride]. The window covers
 * the first WindowLength samples (2..N) of each block. Returns -1, or 0 on bad arguments
 * (nothing written then). */
NKDSP1_API int32_t FFT_Real(int32_t Order, int32_t NumBlocks, const double* Input,
                            int32_t InputLength, int32_t Start, int32_t Hop,
                            int32_t WindowType, int32_t WindowLength, double* Output,
                            int32_t OutStart, int32_t OutStride, int32_t OutKind);

/* Window type, window length, transform size and the window's sum of squares of the last
 * FFT_Real call that passed its argument checks (all 0 before the first). */
NKDSP1_API void FFT_Real_GetWindowInfo(int32_t* WindowType, int32_t* WindowLength,
                                       int32_t* Size, double* SumOfSquares);

/* Unwindowed FFT of N = 2^Order samples (Order 2..16), Data overwritten with |X(k)|/N for
 * k = 0..N-1. Returns 1, or 0 when Order is out of range. */
NKDSP1_API int32_t FFT_Mag(int32_t Order, double* Data);

/* ---- Filter responses, RMS, level meters and FSK demodulation ----
 * An IIR cascade is an array of records of eight doubles (a1, a2, b0, b1, b2, w0, w1, w2);
 * sections are numbered from 1, record 0 is never touched. "last" is the index of the last
 * sample processed (last + 1 samples). */

NKDSP1_API void FIRResponse(const double* Input, int32_t InputCount, const double* Coeffs,
                            double* DelayLine, int32_t Taps, double* Output,
                            int32_t OutputCapacity);

NKDSP1_API void Filt_IIRResponse(const double* Input, double* Output, int32_t Last,
                                 double* Cascade, int32_t Sections);

NKDSP1_API void Filt_IIRResponse_Region(const double* Input, double* Output, int32_t Offset,
                                        int32_t Last, double* Cascade, int32_t Sections);

NKDSP1_API void Filt_IIRRespNoInit(const double* Input, double* Output, int32_t Last,
                                   double* Cascade, int32_t Sections);

/* Mean and RMS about the mean over the fractional index range Start..End (End <= Limit), the
 * signal taken as straight lines between its samples (trapezoid weights, interpolated values
 * at fractional ends). Returns -1, or 0 (nothing written) for a bad or shorter-than-one-sample
 * range. */
NKDSP1_API int32_t proc_CalcRMS(const double* Samples, int32_t Limit, double Start, double End,
                                double* Rms, double* Mean);

NKDSP1_API void SingleLevelMeter(const double* Input, double* Output, double Alpha,
                                 double* State, int32_t Last);

NKDSP1_API void DoubleLevelMeter(const double* Input, double* Output, double Alpha,
                                 int32_t Last);

NKDSP1_API void FSKDemod(const double* Input, double* Output, double FactorA, double FactorB,
                         int32_t Last);

/* ---- Sample-rate conversion, interpolation and decimation ---- */

/* Window types of SR_Convert_Setup (numbered differently from FFT_Real's). */
enum {
    NKDSP1_SRC_BLACKMAN = 0,
    NKDSP1_SRC_HANN = 1,
    NKDSP1_SRC_HAMMING = 2,
    NKDSP1_SRC_BLACKMAN_NUTTALL = 3,
    NKDSP1_SRC_NONE = 4
};

/* Builds the windowed-sinc kernel: L table points per input sample, Taps taps
 * (2 x L x (Taps/2) at most 8192). Returns -1, or 0 when refused. */
NKDSP1_API int32_t SR_Convert_Setup(int32_t L, int32_t Taps, int32_t WindowType);

/* Resamples InputCount samples from InputRate to OutputRate with the kernel of the last
 * setup; *OutputCount receives the number of outputs written. Returns -1 or 0. */
NKDSP1_API int32_t SR_Convert_Perform(double InputRate, int32_t InputCount, const double* Input,
                                      double OutputRate, int32_t* OutputCount, double* Output);

/* Lagrange resampling of Input[0..LastIndex] into OutputCount samples. Returns -1 or 0. */
NKDSP1_API int32_t ConvertSampleRate(const double* Input, int32_t LastIndex, double InputRate,
                                     double OutputRate, double* Output, int32_t OutputCount);

/* Value at the fractional index X of the Lagrange polynomial through up to five samples
 * around X. */
NKDSP1_API double CalcLagrangeInterp(const double* Data, int32_t LastIndex, double X);

/* Min/max envelope of Count samples from Start in blocks of Factor, written alternately low
 * and high into Output[0..LastOutput]. Returns the number of values written. */
NKDSP1_API int32_t BlockDecimateSamples(const double* Input, int32_t LastIndex, int32_t Start,
                                        int32_t Count, int32_t Factor, double* Output,
                                        int32_t LastOutput);

#endif
