// Any bytes as a board, a search over up to 64 r1 and a desired value (or a
// hop set of one to four values near it): the bounded search, which skips
// each r1 that cannot better what it has kept, chooses what the walk over
// every setting of every r1 chooses, alternatives and tables too, bit for
// bit.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include <synthplan/hop.hpp>
#include <synthplan/plan.hpp>
#include <synthplan/search.hpp>

#include "fuzz/folded_board.hpp"
#include "fuzz/fuzz_check.hpp"
#include "fuzz/same_choice.hpp"

namespace {

using synthplan_fuzz::require;
using synthplan_fuzz::same_choice;
using synthplan_fuzz::take;

} // namespace

// The input is exactly 38 bytes, taken in order: board, r1 range, limit bits, two shared numbers,
// desired value, count of alternatives. A return of -1 keeps an input out of the corpus.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size != 20 + 2 + 2 + 1 + 4 + 4 + 4 + 1) {
    return -1;
  }
  const synthplan::board b = synthplan_fuzz::folded_board(data, 200);
  // The folded floor is at least r1 + 1, so ddsbase - 1 is at least 1 and the modulo below never
  // divides by zero.
  const std::int32_t r1_most = std::min(b.ddsbase - 1, synthplan::board_limits::r1_max);
  synthplan::search s{1, 1};
  s.r1_low = 1 + static_cast<std::int32_t>(take<std::uint16_t>(data) % r1_most);
  s.r1_high = std::min(r1_most, s.r1_low + take<std::uint16_t>(data) % 64);
  // The low four bits switch limits on, and the upper bits are reused as their parameters and as
  // the hop set's size. With 0xa4, bit 2 turns the spur limit on, 0xa4 >> 5 = 5 gives 8 + 5 = 13
  // and -60 - 40 = -100, and 0xa4 >> 6 = 2 gives three hop values.
  const auto limits = take<std::uint8_t>(data);
  const auto first = take<std::uint32_t>(data);
  const auto second = take<std::uint32_t>(data);
  if (limits & 1) {
    s.ndiv_low = static_cast<std::int32_t>(1 + first % 100'000);
    s.ndiv_high = static_cast<std::int32_t>(s.ndiv_low + second % 1'000'000);
  }
  if (limits & 2) {
    // In millihertz: 10700 kHz with r1 = 23 gives 465,217,391. The folded centre can be 0, hence
    // the floor of 1.
    const std::int64_t centre_mhz =
        std::max<std::int64_t>(1, std::int64_t{b.ddscenter} * 1'000'000 / b.r1);
    s.pfd =
        synthplan::pfd_range{1 + first % (centre_mhz + 1), centre_mhz + second % (centre_mhz + 1)};
    // The ends cross only when low is centre + 1 and high is centre.
    if (s.pfd->low_millihertz > s.pfd->high_millihertz) {
      s.pfd->high_millihertz = s.pfd->low_millihertz;
    }
  }
  if (limits & 4) {
    s.loop_spur = synthplan::spur_limit{static_cast<std::int32_t>(8 + (limits >> 5)), 10'000,
                                        -60.0 - ((limits >> 5) & 1) * 40};
  }
  if (limits & 8) {
    s.aliases = synthplan::alias_limit{4, 1'000.0 * (1 + (limits >> 4))};
  }
  const std::int32_t lowest = synthplan::lowest_desired_of(b);
  const auto value = take<std::uint32_t>(data);
  const auto k = static_cast<std::size_t>(1 + take<std::uint8_t>(data) % 12);
  // A negative lowest has to be refused before the cast to unsigned below, where it would wrap.
  if (!synthplan::search_check(b, s) || lowest < 0) {
    return -1;
  }
  const auto desired = static_cast<std::int32_t>(
      lowest + value % (std::uint64_t{2'147'483'647} - static_cast<std::uint64_t>(lowest) + 1));

  // The walk weighs every divider of every r1: inputs whose windows hold
  // more than 20,000 are left out, so that a run tries many.
  constexpr std::int64_t dividers_most = 20'000;
  // Dereferenced unchecked, which relies on desired being no lower than the board's lowest.
  const std::int64_t ftwbase = synthplan::make_plan(b, desired)->ftwbase;
  const synthplan::detail::word_span span = synthplan::detail::nearest_words(b, ftwbase);
  std::int64_t dividers = 0;
  // Stops once the budget is passed, so the count may be partial, which is enough for the
  // comparison after it.
  for (std::int32_t r1 = s.r1_low; r1 <= s.r1_high && dividers <= dividers_most; ++r1) {
    // The target grows with r1, so each r1 needs its own window; b itself must stay unchanged for
    // the searches.
    synthplan::board with_r1 = b;
    with_r1.r1 = r1;
    const synthplan::detail::divider_span window = synthplan::detail::nearest_dividers(
        with_r1, desired, synthplan::detail::nearest_target_of(with_r1, desired).quotient, span);
    dividers += window.last >= window.first ? window.last - window.first + 1 : 0;
  }
  if (dividers > dividers_most) {
    return -1;
  }

  using synthplan::detail::search_method;
  const std::optional<synthplan::choice> bounded = synthplan::search_plan(b, desired, s);
  const std::optional<synthplan::choice> walked =
      synthplan::detail::search_plan_by(b, desired, s, search_method::walk);
  require(bounded.has_value() == walked.has_value() && (!bounded || same_choice(*bounded, *walked)),
          "the bounded search's choice is the walk's, bit for bit");
  // Twelve entries match the largest k, 1 + 11.
  synthplan::choice ranked[12], walked_ranked[12];
  const std::size_t count = synthplan::search_plans(b, desired, s, ranked, k);
  require(count == synthplan::detail::search_plans_by(b, desired, s, walked_ranked, k,
                                                      search_method::walk),
          "as many alternatives as the walk ranks");
  for (std::size_t i = 0; i < count; ++i) {
    require(same_choice(ranked[i], walked_ranked[i]),
            "each alternative is the walk's, bit for bit");
  }

  // A hop set of one to four values within a few hundred hertz.
  const std::size_t values = 1 + (limits >> 6);
  std::int64_t set[4];
  for (std::size_t i = 0; i < values && i < 4; ++i) {
    // In microhertz: a byte of 16 gives 16,000,048, or 16.000048 Hz, so the values need not be
    // whole hertz. Equal bytes give duplicates.
    const std::int64_t offset = static_cast<std::int64_t>((first >> (8 * i)) & 0xff) * 1'000'003;
    set[i] = std::min<std::int64_t>(std::int64_t{desired} * 1'000'000 + offset,
                                    std::int64_t{2'147'483'647} * 1'000'000);
  }
  // The set is in byte order, not sorted, so its ends have to be searched for.
  std::int64_t low = set[0], high = set[0];
  for (std::size_t i = 0; i < values; ++i) {
    low = std::min(low, set[i]);
    high = std::max(high, set[i]);
  }
  dividers = 0;
  for (std::int32_t r1 = s.r1_low; r1 <= s.r1_high && dividers <= dividers_most; ++r1) {
    const synthplan::detail::hop_dividers candidates =
        synthplan::detail::hop_dividers_of(b, span, low, high, r1, s.ndiv_low, s.ndiv_high);
    dividers += candidates.last >= candidates.first ? candidates.last - candidates.first + 1 : 0;
  }
  // Returns 0, not -1, because the single-value checks above have already run on this input.
  if (dividers > dividers_most) {
    return 0;
  }
  // All four words are compared below whatever the set's size, so both arrays start zeroed to keep
  // unused entries equal.
  synthplan::hop head{}, walked_head{};
  std::uint32_t words[4] = {}, walked_words[4] = {};
  const synthplan::hop_status status = synthplan::make_hop_table(b, &s, set, values, head, words);
  require(status == synthplan::detail::hop_table_by(b, &s, set, values, walked_head, walked_words,
                                                    synthplan::detail::hop_method::walk),
          "the bounded table's status is the walk's");
  // Heads and words are compared only for a made table; otherwise equal statuses suffice.
  if (status == synthplan::hop_status::made) {
    require(head.r1 == walked_head.r1 && head.ndiv == walked_head.ndiv &&
                std::memcmp(&head.worst_error_hz, &walked_head.worst_error_hz,
                            sizeof head.worst_error_hz) == 0 &&
                std::memcmp(words, walked_words, sizeof words) == 0,
            "the bounded table is the walk's, bit for bit");
  }
  return 0;
}
