/*
 * Maps the reason a search ended empty to a message, with the limits taken from the same search
 * and formatted by hertz_text and short_decimal.
 */
#include "rows/text/search_reasons.hpp"

#include "rows/text/numbers.hpp"

namespace synthplan {

std::string search_reason_text(search_reason reason, const search& s) {
  switch (reason) {
  case search_reason::kept:
    return {};
  case search_reason::not_in_band:
    return "no setting puts the DDS in band";
  case search_reason::ndiv_range:
    return "no in-band setting has ndiv in " + std::to_string(s.ndiv_low) + " to " +
           std::to_string(s.ndiv_high);
  case search_reason::pfd_range:
    // A limit that is not set prints as 0 instead of being dereferenced; the spur and alias cases
    // do the same.
    return "no setting in band and range has a PFD in " +
           hertz_text(s.pfd ? s.pfd->low_millihertz : 0) + " to " +
           hertz_text(s.pfd ? s.pfd->high_millihertz : 0) + " Hz";
  case search_reason::spur_limit:
    return "every setting left has an in-loop spur above " +
           short_decimal(s.loop_spur ? s.loop_spur->max_dbc : 0) + " dBc";
  case search_reason::alias_limit:
    return "every setting left has a harmonic alias within " +
           short_decimal(s.aliases ? s.aliases->min_offset_hz : 0) + " Hz";
  }
  // Reached by a value outside the cases above; the text is empty, as for kept.
  return {};
}

} // namespace synthplan
