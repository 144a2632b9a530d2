#ifndef SYNTHPLAN_ROWS_TEXT_C_NAMES_HPP
#define SYNTHPLAN_ROWS_TEXT_C_NAMES_HPP

// The names a C header may take from a user: a table's, a register's.
#include <string>
#include <string_view>

namespace synthplan {

// What is wrong with name as a table's name, or "" for a name that any
// other can stand beside: a C identifier and no keyword, no name reserved
// in C (a leading underscore), none that <stdint.h> defines or reserves
// (int32_t, SIZE_MAX, INT32_MAX, any *_t), and none the header uses itself
// (SYNTHPLAN_..., synthplan_row, or a ..._COUNT, another table's count).
std::string c_name_fault(std::string_view name);

} // namespace synthplan

#endif
