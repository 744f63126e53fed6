#pragma once
// A small in-place radix-2 complex FFT for the analyzer's fixed transform length.

#include <complex>
#include <cstddef>
#include <vector>

namespace nksim {

class Fft {
public:
    explicit Fft(std::size_t size); // size: a power of two
    std::size_t size() const { return size_; }
    // Forward transform, X[k] = sum x[n] exp(-2 pi i k n / N), in place.
    void forward(std::complex<double>* data) const;

private:
    std::size_t size_;
    std::vector<std::size_t> reversed_;
    std::vector<std::complex<double>> twiddles_;
};

} // namespace nksim
