/*
 * Radix-2 decimation-in-time FFT. The constructor computes the bit-reversal order and N/2 twiddles
 * once. forward then reorders the caller's buffer of size() elements and combines butterflies
 * stage by stage in place.
 */
#include "Fft.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace nksim {

Fft::Fft(std::size_t size) : size_(size), reversed_(size), twiddles_(size / 2)
{
    int bits = 0;
    while ((std::size_t{1} << bits) < size)
        ++bits;
    for (std::size_t i = 0; i < size; ++i) {
        std::size_t r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);
        reversed_[i] = r;
    }
    for (std::size_t k = 0; k < size / 2; ++k)
        twiddles_[k] = std::polar(1.0, -2.0 * std::numbers::pi * double(k) / double(size));
}

void Fft::forward(std::complex<double>* data) const
{
    for (std::size_t i = 0; i < size_; ++i) {
        // Swapping only when i is below its mirror keeps each pair from being swapped back.
        if (i < reversed_[i])
            std::swap(data[i], data[reversed_[i]]);
    }
    for (std::size_t len = 2; len <= size_; len <<= 1) {
        const std::size_t half = len / 2;
        // Twiddle j*stride equals exp(-2 pi i j / len); for size 8 and len 4, stride 2 picks
        // twiddles 0 and 2, that is 1 and -i.
        const std::size_t stride = size_ / len;
        for (std::size_t start = 0; start < size_; start += len) {
            for (std::size_t j = 0; j < half; ++j) {
                const std::complex<double> t = twiddles_[j * stride] * data[start + j + half];
                data[start + j + half] = data[start + j] - t;
                data[start + j] += t;
            }
        }
    }
}

} // namespace nksim
