#ifndef SYNTHPLAN_ROWS_ALIAS_TRACKER_HPP
#define SYNTHPLAN_ROWS_ALIAS_TRACKER_HPP

// The nearest alias of a band's words, row after row. A band moves each
// divider's word a few words a row, and a word's nearest order holds for
// as long as no other multiple of the word can overtake it (alias_reach):
// away from the crossings, for hundreds of thousands of words. So a row
// whose word is within reach of the last one weighed for its divider takes
// that order, and one product and two folds give its distance.
#include <array>
#include <cstdint>

#include <synthplan/alias.hpp>

#include "rows/kernels/alias_lanes.hpp"

namespace synthplan {

// Each caller keeps one, for its rows in turn (it is not shared between
// threads); its answers are nearest_alias_lanes's whatever the order of
// the words.
class alias_tracker {
public:
  explicit alias_tracker(std::int32_t harmonics) : harmonics_(harmonics) {}

  // nearest_alias_lanes(ftw, harmonics), for 1 <= ftw <= 2^32 - 1; ndiv,
  // the divider the word was planned for, picks which word before it is
  // weighed against, since the nearest rule moves between the dividers in
  // band from row to row.
  detail::alias_word nearest(std::int64_t ftw, std::int64_t ndiv) {
    weighed& last = last_[static_cast<std::uint64_t>(ndiv) % last_.size()];
    const std::int64_t moved = ftw - last.ftw;
    if ((moved < 0 ? -moved : moved) <= last.reach) {
      return {last.harmonic, detail::alias_distance(static_cast<std::uint32_t>(ftw),
                                                    static_cast<std::uint32_t>(last.harmonic))};
    }
    const alias_reach fresh = nearest_alias_reach(ftw, harmonics_);
    last = {ftw, fresh.reach, fresh.nearest.harmonic};
    return fresh.nearest;
  }

private:
  struct weighed {
    std::int64_t ftw = 0, reach = -1; // none yet: no word is within -1
    std::int32_t harmonic = 0;
  };
  std::int32_t harmonics_;
  std::array<weighed, 64> last_{}; // more than a band's dividers in band
};

} // namespace synthplan

#endif
