// Any bytes as a board and a short band: the nearest plans that the band
// carries from one desired to the next (synthplan-sweep --nearest's way)
// are make_nearest_plan's, each planned on its own, bit for bit; and each
// is in band where it differs from the ordinary plan, and never farther
// from desired than an in-band ordinary setting that the rule weighs.
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include <synthplan/plan.hpp>

#include "fuzz/folded_board.hpp"
#include "fuzz/fuzz_check.hpp"
#include "rows/kernels/nearest_band.hpp"

namespace {

using synthplan_fuzz::require;
using synthplan_fuzz::take;

bool same(const synthplan::plan& a, const synthplan::plan& b) {
  return a.desired == b.desired && a.ftwbase == b.ftwbase && a.ftwwant == b.ftwwant &&
         a.ftwscaled == b.ftwscaled && a.ndiv == b.ndiv && a.ftw == b.ftw &&
         std::memcmp(&a.ddsout, &b.ddsout, sizeof a.ddsout) == 0 &&
         std::memcmp(&a.pllout, &b.pllout, sizeof a.pllout) == 0;
}

// |M * n * w - K| as two 64-bit halves, compared.
synthplan::detail::wide error_of(const synthplan::board& b, const synthplan::plan& p) {
  using namespace synthplan::detail;
  const wide mn =
      times(static_cast<std::uint64_t>(b.ddsclk_millihertz), static_cast<std::uint64_t>(p.ndiv));
  const wide low = times(mn.low, static_cast<std::uint64_t>(p.ftw));
  const wide made = {low.high + mn.high * static_cast<std::uint64_t>(p.ftw), low.low};
  const std::uint64_t a =
      static_cast<std::uint64_t>(p.desired) * static_cast<std::uint64_t>(b.r1) * 1000;
  const wide k = {a >> 32, a << 32};
  return is_less(made, k) ? minus(k, made) : minus(made, k);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size != 8 + 4 + 4 + 2 + 2 + 4 + 2 + 1) {
    return -1;
  }
  // Boards folded into board_check's bounds, with a band near the floor,
  // where the DDS outputs lie.
  const synthplan::board b = synthplan_fuzz::folded_board(data, 1'000);
  const std::int32_t lowest = synthplan::lowest_desired_of(b);
  const auto start = take<std::uint32_t>(data);
  const std::int64_t step = 1 + take<std::uint16_t>(data) % 5'000;
  const std::int64_t rows = 1 + take<std::uint8_t>(data) % 48;
  const std::int64_t room = std::numeric_limits<std::int32_t>::max() - (rows - 1) * step - lowest;
  if (room < 0) {
    return -1;
  }
  const std::int64_t from = lowest + start % (room + 1);

  synthplan::nearest_band band(synthplan::planner_for(b), from, step);
  for (std::int64_t i = 0; i < rows; ++i) {
    const auto desired = static_cast<std::int32_t>(from + i * step);
    const synthplan::plan carried = band.next();
    const std::optional<synthplan::plan> alone = synthplan::make_nearest_plan(b, desired);
    require(alone.has_value(), "a nearest plan from the board's lowest up");
    require(same(carried, *alone), "the band's plan is the single plan, bit for bit");
    const synthplan::plan ordinary = *synthplan::make_plan(b, desired);
    if (!same(*alone, ordinary)) {
      require(synthplan::in_band(b, *alone), "a nearest setting is in band");
    }
    // The ordinary setting is one the rule weighs where its divider is in
    // the window and its word is floor(K / (C * n)) or the next.
    const std::int64_t nc =
        b.ddscenter == 0 ? 0 : std::int64_t{desired} * b.r1 / (std::int64_t{1000} * b.ddscenter);
    const std::uint64_t w0 = synthplan::detail::nearest_target_of(b, desired).quotient /
                             static_cast<std::uint64_t>(ordinary.ndiv);
    const bool weighed = ordinary.ndiv >= nc - 32'767 && ordinary.ndiv <= nc + 32'768 &&
                         static_cast<std::uint64_t>(ordinary.ftw) - w0 <= 1;
    if (weighed && synthplan::in_band(b, ordinary)) {
      require(!synthplan::detail::is_less(error_of(b, ordinary), error_of(b, *alone)),
              "never farther than an in-band ordinary setting it weighs");
    }
  }
  return 0;
}
