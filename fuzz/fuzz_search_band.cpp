// Any bytes as a board, a search and a short band: the choices the search
// band makes (from lattices in doubles where only the r1 range limits, each
// row searched on its own otherwise), and those the list's kernel makes of
// the same values, are search_plan's, or search_plans' with alternatives,
// each made on its own, bit for bit.
#include <cstdint>
#include <limits>
#include <optional>

#include <synthplan/plan.hpp>
#include <synthplan/search.hpp>

#include "fuzz/folded_board.hpp"
#include "fuzz/fuzz_check.hpp"
#include "fuzz/same_choice.hpp"
#include "rows/kernels/search_band.hpp"
#include "rows/kernels/search_rows.hpp"

namespace {

using synthplan_fuzz::require;
using synthplan_fuzz::same_choice;
using synthplan_fuzz::take;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size != 8 + 4 + 4 + 2 + 2 + 2 + 1 + 4 + 4 + 1 + 4 + 2 + 1) {
    return -1;
  }
  // Boards folded into board_check's bounds, with a band near the floor,
  // where the DDS outputs lie; r1 ranges of up to 32 dividers.
  const synthplan::board b = synthplan_fuzz::folded_board(data, 200);
  synthplan::search s{1, 1};
  const std::int32_t r1_most = std::min(b.ddsbase - 1, synthplan::board_limits::r1_max);
  s.r1_low = 1 + static_cast<std::int32_t>(take<std::uint16_t>(data) % r1_most);
  s.r1_high = std::min(r1_most, s.r1_low + take<std::uint8_t>(data) % 32);
  // The other limits, each where its bit says.
  const auto ndiv_low = take<std::uint32_t>(data);
  const auto ndiv_span = take<std::uint32_t>(data);
  // Half the inputs search the r1 range alone, which the band carries.
  const auto given = take<std::uint8_t>(data);
  const unsigned limits = (given & 16) != 0 ? given : 0;
  if (limits & 1) {
    s.ndiv_low = static_cast<std::int32_t>(1 + ndiv_low % 100'000);
    s.ndiv_high = static_cast<std::int32_t>(s.ndiv_low + ndiv_span % 100'000);
  }
  if (limits & 2) {
    // A PFD range around that of the board's r1 at its band's centre.
    const std::int64_t centre_mhz =
        std::max<std::int64_t>(1, std::int64_t{b.ddscenter} * 1'000'000 / b.r1);
    s.pfd = synthplan::pfd_range{1 + centre_mhz / 2 + ndiv_low % (centre_mhz + 1),
                                 centre_mhz + ndiv_span % (centre_mhz + 1)};
    if (s.pfd->low_millihertz > s.pfd->high_millihertz) {
      s.pfd->high_millihertz = s.pfd->low_millihertz;
    }
  }
  if (limits & 4) {
    s.loop_spur = synthplan::spur_limit{static_cast<std::int32_t>(8 + (limits >> 5)), 10'000,
                                        -60.0 - ((limits >> 5) & 1) * 40};
  }
  const std::size_t alternatives = (limits & 8) != 0 ? 1 + ndiv_span % 7 : 0;
  const std::int32_t lowest = synthplan::lowest_desired_of(b);
  const auto start = take<std::uint32_t>(data);
  const std::int64_t step = 1 + take<std::uint16_t>(data) % 5'000;
  const std::int64_t rows = 1 + take<std::uint8_t>(data) % 12;
  const std::int64_t room = std::numeric_limits<std::int32_t>::max() - (rows - 1) * step - lowest;
  if (room < 0 || !synthplan::search_check(b, s)) {
    return -1;
  }
  const std::int64_t from = lowest + start % (room + 1);

  synthplan::search_band band(synthplan::planner_for(b), s, alternatives, from, step);
  synthplan::search_rows list(synthplan::planner_for(b), s);
  synthplan::choice carried[synthplan::search_plans_max], alone[synthplan::search_plans_max];
  for (std::int64_t i = 0; i < rows; ++i) {
    const auto desired = static_cast<std::int32_t>(from + i * step);
    const std::size_t count = band.next(carried);
    if (alternatives == 0) {
      const std::optional<synthplan::choice> single = synthplan::search_plan(b, desired, s);
      require(single.has_value(), "a search plan from the board's lowest up");
      require(count == 1 && same_choice(carried[0], *single),
              "the band's choice is the single search plan, bit for bit");
      require(same_choice(list.plan_of(desired), *single),
              "the list's choice is the single search plan, bit for bit");
    } else {
      const std::size_t ranked = synthplan::search_plans(b, desired, s, alone, alternatives);
      require(count == ranked, "as many alternatives as search_plans gives");
      for (std::size_t k = 0; k < count; ++k) {
        require(same_choice(carried[k], alone[k]),
                "each alternative is search_plans', bit for bit");
      }
    }
  }
  return 0;
}
