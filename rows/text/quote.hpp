#ifndef SYNTHPLAN_ROWS_QUOTE_HPP
#define SYNTHPLAN_ROWS_QUOTE_HPP

#include <string>
#include <string_view>

namespace synthplan {

// text as a message shows it, in double quotes: printable ASCII as it is,
// '"' and '\' behind a backslash, tab and carriage return as \t and \r, and
// every other byte as \xNN, so no byte of it can move or recolour a
// terminal. "..." follows the closing quote when the text was shortened.
std::string quoted(std::string_view text, bool shortened = false);

} // namespace synthplan

#endif
