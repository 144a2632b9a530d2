// A board from a fuzzer's bytes, folded into board_check's bounds: most
// boards the bytes give are refused, and the bands worth exploring lie near
// the floor of the divider choice, where the DDS outputs lie.
#ifndef SYNTHPLAN_FUZZ_FOLDED_BOARD_HPP
#define SYNTHPLAN_FUZZ_FOLDED_BOARD_HPP

#include <algorithm>
#include <cstdint>

#include <synthplan/plan.hpp>

#include "fuzz/fuzz_check.hpp"

namespace synthplan_fuzz {

// The next 20 bytes as a board: a clock of 1,000,000 Hz up, r1 from 1 to
// r1_count, a floor above r1 and below half the clock, a band's centre
// near the floor and a width below 2,000 kHz.
inline synthplan::board folded_board(const std::uint8_t*& data, std::uint32_t r1_count) {
  synthplan::board b = synthplan::nominal_board;
  b.ddsclk_millihertz =
      static_cast<std::int64_t>(1'000'000'000 + take<std::uint64_t>(data) % 4'293'967'296'000);
  b.r1 = static_cast<std::int32_t>(1 + take<std::uint32_t>(data) % r1_count);
  const std::int64_t base_room = (b.ddsclk_millihertz - 1) / 2000 - b.r1;
  const auto base = take<std::uint32_t>(data);
  b.ddsbase = static_cast<std::int32_t>(b.r1 + 1 + (base_room > 0 ? base % base_room : 0));
  const auto centre_offset = take<std::int16_t>(data);
  b.ddscenter =
      static_cast<std::int32_t>(std::max<std::int64_t>(0, b.ddsbase / 1000 + centre_offset / 64));
  b.ddsbw = take<std::uint16_t>(data) % 2'000;
  return b;
}

} // namespace synthplan_fuzz

#endif
