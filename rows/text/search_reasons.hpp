#ifndef SYNTHPLAN_ROWS_TEXT_SEARCH_REASONS_HPP
#define SYNTHPLAN_ROWS_TEXT_SEARCH_REASONS_HPP

#include <string>

#include <synthplan/search.hpp>

namespace synthplan {

// Why a search kept no setting, as one line: "no setting puts the DDS in
// band", or the limit named with the search's values.
std::string search_reason_text(search_reason reason, const search& s);

} // namespace synthplan

#endif
