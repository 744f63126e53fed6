// The program's calls into NKDsp1's signal routines: real FFT and windows, filter
// responses, RMS and level meters, FSK demodulation, resampling and decimation. Each
// wrapper has the library routine's name and argument list and binds it on its first call;
// a missing library or routine throws nkdsp::BindError (nkdsp_bind.h). See nkdsp1/signal.h
// for what each routine does.
#ifndef NKDSP1_SIGNAL_BIND_H
#define NKDSP1_SIGNAL_BIND_H

#include "nkdsp_bind.h"

namespace nkdsp {

// Returns -1 on success, or 0 with nothing written on bad arguments. With order 10 each block is N
// = 1024 samples and yields bins 0..511. A hop of 512 overlaps blocks by half, and reads past
// either end of the input count as zero. It shares library-wide tables with FFT_Mag and the
// SR_Convert_ pair, so none of these calls may overlap.
inline int32_t FFT_Real(int32_t order, int32_t numBlocks, const double* input, int32_t inputLength,
                        int32_t start, int32_t hop, int32_t windowType, int32_t windowLength,
                        double* output, int32_t outStart, int32_t outStride, int32_t outKind)
{
    return NKDSP_ROUTINE(FFT_Real)(order, numBlocks, input, inputLength, start, hop, windowType,
                                   windowLength, output, outStart, outStride, outKind);
}
// Reports the last FFT_Real call that passed its argument checks, and all zeros before any such
// call.
inline void FFT_Real_GetWindowInfo(int32_t* windowType, int32_t* windowLength, int32_t* size,
                                   double* sumOfSquares)
{
    NKDSP_ROUTINE(FFT_Real_GetWindowInfo)(windowType, windowLength, size, sumOfSquares);
}
// Unlike the other routines, this one returns 1 on success. Order must be 2..16, and data is
// overwritten in place with |X(k)|/N.
inline int32_t FFT_Mag(int32_t order, double* data) { return NKDSP_ROUTINE(FFT_Mag)(order, data); }

inline void FIRResponse(const double* input, int32_t inputCount, const double* coeffs,
                        double* delayLine, int32_t taps, double* output, int32_t outputCapacity)
{
    NKDSP_ROUTINE(FIRResponse)(input, inputCount, coeffs, delayLine, taps, output, outputCapacity);
}
// The cascade holds eight doubles per section plus an untouched record 0, so two sections need 24
// doubles. Last is an index, so last = 99 filters 100 samples.
inline void Filt_IIRResponse(const double* input, double* output, int32_t last, double* cascade,
                             int32_t sections)
{
    NKDSP_ROUTINE(Filt_IIRResponse)(input, output, last, cascade, sections);
}
inline void Filt_IIRResponse_Region(const double* input, double* output, int32_t offset,
                                    int32_t last, double* cascade, int32_t sections)
{
    NKDSP_ROUTINE(Filt_IIRResponse_Region)(input, output, offset, last, cascade, sections);
}
inline void Filt_IIRRespNoInit(const double* input, double* output, int32_t last, double* cascade,
                               int32_t sections)
{
    NKDSP_ROUTINE(Filt_IIRRespNoInit)(input, output, last, cascade, sections);
}
// Returns -1, or 0 with rms and mean left unwritten when the range is bad or shorter than one
// sample. End must not exceed limit, and fractional ends are interpolated.
inline int32_t proc_CalcRMS(const double* samples, int32_t limit, double start, double end,
                            double* rms, double* mean)
{
    return NKDSP_ROUTINE(proc_CalcRMS)(samples, limit, start, end, rms, mean);
}
inline void SingleLevelMeter(const double* input, double* output, double alpha, double* state,
                             int32_t last)
{
    NKDSP_ROUTINE(SingleLevelMeter)(input, output, alpha, state, last);
}
inline void DoubleLevelMeter(const double* input, double* output, double alpha, int32_t last)
{
    NKDSP_ROUTINE(DoubleLevelMeter)(input, output, alpha, last);
}
inline void FSKDemod(const double* input, double* output, double factorA, double factorB,
                     int32_t last)
{
    NKDSP_ROUTINE(FSKDemod)(input, output, factorA, factorB, last);
}

// Refused (returns 0) when 2 x L x (taps/2) exceeds 8192. L = 128 with 64 taps gives exactly 8192
// and is accepted, while L = 256 with 64 taps is refused. Window numbers here differ from
// FFT_Real's.
inline int32_t SR_Convert_Setup(int32_t l, int32_t taps, int32_t windowType)
{
    return NKDSP_ROUTINE(SR_Convert_Setup)(l, taps, windowType);
}
// Resamples with the kernel of the last SR_Convert_Setup, so a setup must come first.
inline int32_t SR_Convert_Perform(double inputRate, int32_t inputCount, const double* input,
                                  double outputRate, int32_t* outputCount, double* output)
{
    return NKDSP_ROUTINE(SR_Convert_Perform)(inputRate, inputCount, input, outputRate, outputCount,
                                             output);
}
inline int32_t ConvertSampleRate(const double* input, int32_t lastIndex, double inputRate,
                                 double outputRate, double* output, int32_t outputCount)
{
    return NKDSP_ROUTINE(ConvertSampleRate)(input, lastIndex, inputRate, outputRate, output,
                                            outputCount);
}
inline double CalcLagrangeInterp(const double* data, int32_t lastIndex, double x)
{
    return NKDSP_ROUTINE(CalcLagrangeInterp)(data, lastIndex, x);
}
// Writes a low and a high per block. 1000 samples with factor 10 give 100 blocks and 200 values,
// which fit only when lastOutput is at least 199.
inline int32_t BlockDecimateSamples(const double* input, int32_t lastIndex, int32_t start,
                                    int32_t count, int32_t factor, double* output,
                                    int32_t lastOutput)
{
    return NKDSP_ROUTINE(BlockDecimateSamples)(input, lastIndex, start, count, factor, output,
                                               lastOutput);
}

} // namespace nkdsp

#endif
