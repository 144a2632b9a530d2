#ifndef SYNTHPLAN_TESTS_ALIAS_MODEL_HPP
#define SYNTHPLAN_TESTS_ALIAS_MODEL_HPP

// The DAC's harmonic aliases as the tests model them, apart from the
// library: every order's folded word by a remainder, its offset by exact
// rationals, and "more than HZ from the carrier" read off the six-decimal
// text the rows write, as a user reads it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/spectrum.hpp"

namespace synthplan::testing::alias_model {

// The first-zone word of word x: the folded frequency of x mod 2^32.
inline std::int64_t folded(std::uint64_t x) {
  const std::uint64_t t = x % 4'294'967'296;
  return static_cast<std::int64_t>(t <= 2'147'483'648 ? t : 4'294'967'296 - t);
}

struct model_alias {
  std::int32_t harmonic;
  std::int64_t distance; // a_m - c, words
};

// Every order's distance from the carrier.
inline model_alias alias_of(std::int64_t ftw, std::int32_t harmonic) {
  return {harmonic, folded(static_cast<std::uint64_t>(ftw) * static_cast<std::uint64_t>(harmonic)) -
                        folded(static_cast<std::uint64_t>(ftw))};
}

// A distance as Hz at a clock of m mHz: d * m / (1000 * 2^32), the double
// nearest it.
inline double offset_hz(std::int64_t distance, std::int64_t m) {
  return spectrum::exact_offset(distance, m, std::int64_t{1} << 32);
}

// The six-decimal text of |offset|, read back.
inline double written(double offset) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", offset < 0 ? -offset : offset);
  return std::strtod(text, nullptr);
}

// Whether every alias of order 2 to harmonics lies more than min_hz from
// the carrier, each order weighed on its own.
inline bool clear(std::int64_t m, std::int64_t ftw, std::int32_t harmonics, double min_hz) {
  for (std::int32_t h = 2; h <= harmonics; ++h) {
    const model_alias a = alias_of(ftw, h);
    if (a.distance == 0 || written(offset_hz(a.distance, m)) <= min_hz) {
      return false;
    }
  }
  return true;
}

} // namespace synthplan::testing::alias_model

#endif
