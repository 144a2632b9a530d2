/*
 * Turns spur and alias limits that have already been read into a plan rule, and lays the same
 * limits over a copy of a search.
 */
#include "rows/options/rule_options.hpp"

namespace synthplan {

rule rule_of(bool nearest, const spur_choice& limits) {
  rule r{nearest ? plan_rule::nearest : plan_rule::ordinary, std::nullopt};
  if (!nearest) {
    return r; // the limits are the nearest rule's alone
  }
  // The bandwidth is dereferenced untested: max_loop_spur must come with loop_bw_hz, as
  // spur_options_of makes sure.
  if (limits.max_loop_spur) {
    r.loop_spur = spur_limit{limits.phase_bits, *limits.loop_bw_hz, *limits.max_loop_spur};
  }
  if (limits.min_alias_offset_hz) {
    r.aliases = alias_limit{limits.harmonics, *limits.min_alias_offset_hz};
  }
  return r;
}

std::optional<search> search_of(const std::optional<search>& searched, const spur_choice& limits) {
  if (!searched) {
    return std::nullopt;
  }
  search s = *searched;
  const rule limited = rule_of(true, limits);
  s.loop_spur = limited.loop_spur;
  s.aliases = limited.aliases;
  return s;
}

} // namespace synthplan
