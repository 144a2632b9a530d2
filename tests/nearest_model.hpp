#ifndef SYNTHPLAN_TESTS_NEAREST_MODEL_HPP
#define SYNTHPLAN_TESTS_NEAREST_MODEL_HPP

// The pieces the tests' models of the nearest rule and the search share,
// written apart from the library: 128-bit arithmetic over exact.hpp's
// halves, and the band check of a word, made exactly.
#include <cstdint>

#include "tests/exact.hpp"

namespace synthplan::testing::nearest_model {

using exact::multiply;
using exact::nearest_quotient;
using exact::u128;

inline u128 times(u128 a, std::uint64_t b) { // a * b, for a result below 2^128
  const u128 low = multiply(a.low, b);
  return {low.high + a.high * b, low.low};
}
inline bool below(u128 a, u128 b) { return a.high < b.high || (a.high == b.high && a.low < b.low); }
inline u128 minus(u128 a, u128 b) {
  return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
}
inline u128 distance(u128 a, u128 b) { return below(a, b) ? minus(b, a) : minus(a, b); }

// a as a double, near enough for a first guess.
inline double approximately(u128 a) {
  return static_cast<double>(a.high) * 18446744073709551616.0 + static_cast<double>(a.low);
}

// floor(k / step) from the double's guess, then exact steps to it.
inline std::int64_t floor_quotient(u128 k, u128 step, double guess) {
  auto w = static_cast<std::int64_t>(guess < 1e18 ? guess : 1e18);
  while (w > 0 && below(k, times(step, static_cast<std::uint64_t>(w)))) {
    --w;
  }
  while (!below(k, times(step, static_cast<std::uint64_t>(w + 1)))) {
    ++w;
  }
  return w;
}

// Whether word w's ddsout, the double nearest to M * w / (1000 * 2^32), is
// in the band from low to high Hz. Far from an edge the exact value tells;
// within a few words of one, the double itself.
inline bool model_in_band(std::int64_t m, std::int64_t w, std::int64_t low, std::int64_t high) {
  const u128 value = multiply(static_cast<std::uint64_t>(m), static_cast<std::uint64_t>(w));
  const std::uint64_t unit = std::uint64_t{1000} << 32;
  const auto side = [&](std::int64_t edge) { // -1 below the edge, 0 on it, 1 above
    if (edge <= 0) {
      return 1;
    }
    const u128 at = multiply(static_cast<std::uint64_t>(edge), unit);
    const u128 margin = multiply(static_cast<std::uint64_t>(m), 4);
    if (below(distance(value, at), margin)) {
      const double ddsout = nearest_quotient(value, unit);
      return ddsout < static_cast<double>(edge) ? -1 : ddsout > static_cast<double>(edge) ? 1 : 0;
    }
    return below(value, at) ? -1 : 1;
  };
  return side(low) >= 0 && side(high) <= 0;
}

} // namespace synthplan::testing::nearest_model

#endif
