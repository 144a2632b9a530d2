#ifndef SYNTHPLAN_ROWS_OPTIONS_RULE_OPTIONS_HPP
#define SYNTHPLAN_ROWS_OPTIONS_RULE_OPTIONS_HPP

// What the read options make of the rule and the search: the one place the
// sweep, the page and the Python package turn the nearest rule's choice and
// the spur and alias limits into a rule and a search.
#include <optional>

#include <synthplan/search.hpp>

#include "rows/kernels/band_plans.hpp"
#include "rows/options/spur_options.hpp"

namespace synthplan {

// The ordinary rule, or the nearest (nearest true) under the limits that
// limits holds: --max-loop-spur and --min-alias-offset, where given (the
// ordinary rule has none).
rule rule_of(bool nearest, const spur_choice& limits);

// The search of searched (none for none) under the same limits.
std::optional<search> search_of(const std::optional<search>& searched, const spur_choice& limits);

} // namespace synthplan

#endif
