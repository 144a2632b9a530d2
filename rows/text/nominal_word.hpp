#ifndef SYNTHPLAN_ROWS_NOMINAL_WORD_HPP
#define SYNTHPLAN_ROWS_NOMINAL_WORD_HPP

// The digits of a word's DDS output on the nominal 80 MHz clock, whose
// every output is a multiple of 2^-22 Hz: for the CSV rows' ddsout and the
// spur columns' offsets, inline, as both write them in their hot loops.
#include <cstdint>

#include <synthplan/detail/fixed6_parts.hpp>

namespace synthplan {

// The nominal DDS output of a word up to 2^31: exactly word * 80e6 / 2^32 =
// word * 78125 / 2^22, and for a plan's ftw, its ddsout. The product is
// below 2^53, so the double holds it whole. Its six decimals are then
// round(word * 78125 * 10^6 / 2^22) = round(word * 1220703125 / 2^16) in
// micro-units, a tie to even: one product in 64 bits, with no double to
// take apart first.
inline detail::fixed6_parts nominal_word_parts(std::int64_t word) {         // word <= 2^31
  const std::uint64_t x = static_cast<std::uint64_t>(word) * 1'220'703'125; // below 2^62
  const std::uint64_t units =
      detail::fixed6::round_half_even(x >> 16, x & 0xffff, std::uint64_t{0x8000});
  return {units / 1'000'000, static_cast<std::uint32_t>(units % 1'000'000)};
}

// Writes word * 80e6 / 2^32 Hz, a word's DDS output on the nominal board,
// with six decimals as write_fixed6 writes it, for 0 <= word <= 2^31. Returns
// the end.
inline char* write_nominal_word_hz(char* out, std::int64_t word) {
  return detail::write_fixed6_parts(out, nominal_word_parts(word));
}

} // namespace synthplan

#endif
