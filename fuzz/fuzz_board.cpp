// Any bytes as a board and a desired frequency: the plan with its doubles
// made from integers (as on a CPU without a double unit) is the plan of the
// double arithmetic, bit for bit, and either holds what a plan must.
#include <cstdint>
#include <cstring>
#include <optional>

#include <synthplan/plan.hpp>

#include "fuzz/fuzz_check.hpp"

namespace {

using synthplan_fuzz::require;
using synthplan_fuzz::take;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size != 8 + 4 + 4 + 4) {
    return -1;
  }
  // Most boards the bytes give are refused; fold them into the bounds, so
  // that most are taken.
  synthplan::board b = synthplan::nominal_board;
  const auto clock = take<std::uint64_t>(data);
  b.ddsclk_millihertz = static_cast<std::int64_t>(1'000'000'000 + clock % 4'293'967'296'000);
  b.r1 = static_cast<std::int32_t>(1 + take<std::uint32_t>(data) % 65'535);
  const std::int64_t base_room =
      (b.ddsclk_millihertz - 1) / 2000 - b.r1; // floors above r1 and below C / 2
  const auto base = take<std::uint32_t>(data);
  b.ddsbase = static_cast<std::int32_t>(b.r1 + 1 + (base_room > 0 ? base % base_room : 0));
  const auto desired = take<std::int32_t>(data);

  const std::optional<synthplan::plan> integers = synthplan::detail::board_plan<true>(b, desired);
  const std::optional<synthplan::plan> doubles = synthplan::detail::board_plan<false>(b, desired);
  require(integers.has_value() == doubles.has_value(), "a plan both ways or neither");
  require(integers.has_value() ==
              (synthplan::board_check(b) && desired >= synthplan::lowest_desired_of(b)),
          "a plan exactly from the board's lowest up");
  if (!integers) {
    return 0;
  }
  const synthplan::plan& p = *integers;
  const synthplan::plan& q = *doubles;
  require(p.ftwbase == q.ftwbase && p.ftwwant == q.ftwwant && p.ftwscaled == q.ftwscaled &&
              p.ndiv == q.ndiv && p.ftw == q.ftw &&
              std::memcmp(&p.ddsout, &q.ddsout, sizeof p.ddsout) == 0 &&
              std::memcmp(&p.pllout, &q.pllout, sizeof p.pllout) == 0,
          "the same plan to the bit");
  require(p.ndiv >= 1 && p.ftw >= p.ftwbase && p.ftw * p.ndiv <= p.ftwscaled &&
              p.ftwscaled < (p.ftw + 1) * p.ndiv,
          "ndiv and ftw as defined");
  require(p.pllout <= static_cast<double>(desired) * (1 + 1e-15), "pllout never above desired");
  return 0;
}
