#ifndef SYNTHPLAN_TESTS_SPECTRUM_HPP
#define SYNTHPLAN_TESTS_SPECTRUM_HPP

// What the simulations of the DDS share: the tests' own FFT, and the exact
// offset of a line of a whole period's spectrum.
#include <complex>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "tests/exact.hpp"

namespace synthplan::testing::spectrum {

using complex = std::complex<double>;
constexpr double two_pi = 6.283185307179586476925286766559;

// In-place radix-2 FFT, X[k] = sum x[n] exp(-2 pi i k n / N).
inline void fft(std::vector<complex>& x) {
  const std::size_t n = x.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; (j & bit) != 0; bit >>= 1) {
      j ^= bit;
    }
    j ^= bit;
    if (i < j) {
      std::swap(x[i], x[j]);
    }
  }
  for (std::size_t length = 2; length <= n; length <<= 1) {
    std::vector<complex> twiddle(length / 2);
    for (std::size_t k = 0; k < length / 2; ++k) {
      twiddle[k] = std::polar(1.0, -two_pi * static_cast<double>(k) / static_cast<double>(length));
    }
    for (std::size_t start = 0; start < n; start += length) {
      for (std::size_t k = 0; k < length / 2; ++k) {
        const complex u = x[start + k], v = x[start + k + length / 2] * twiddle[k];
        x[start + k] = u + v;
        x[start + k + length / 2] = u - v;
      }
    }
  }
}

// The exact offset of `lines` periods in `samples` samples at a clock of m
// mHz, lines * m / (1000 * samples) Hz, correctly rounded.
inline double exact_offset(std::int64_t lines, std::int64_t m, std::int64_t samples) {
  if (lines == 0) {
    return 0;
  }
  const auto magnitude = static_cast<std::uint64_t>(lines < 0 ? -lines : lines);
  const double value =
      exact::nearest_quotient(exact::multiply(magnitude, static_cast<std::uint64_t>(m)),
                              static_cast<std::uint64_t>(1000 * samples));
  return lines < 0 ? -value : value;
}

inline int trailing_zeros(std::uint64_t x) {
  int zeros = 0;
  for (; (x & 1) == 0; x >>= 1) {
    ++zeros;
  }
  return zeros;
}

} // namespace synthplan::testing::spectrum

#endif
