#ifndef SYNTHPLAN_ROWS_RESIDUE_PASS_HPP
#define SYNTHPLAN_ROWS_RESIDUE_PASS_HPP

#include <cstddef>
#include <cstdint>

namespace synthplan {

// The nearest band's pass over its few dividers for one row: each
// divider's next product (next[i], a key) moved on by divider[i] where the
// row's Q has reached it (next[i] < reached), and the least key above Q
// (above_key) and the least below_base[i] - key below it (below_key). One
// pass over count dividers (a multiple of 8), which the compiler makes
// vector code of; on an x86-64 Linux CPU with AVX2 a copy of its own runs
// (sweep/cpu_dispatch.hpp). The same keys on every CPU.
void residue_pass(std::size_t count, const std::int32_t* divider, const std::int32_t* below_base,
                  std::int32_t reached, std::int32_t* next, std::int32_t& above_key,
                  std::int32_t& below_key);

} // namespace synthplan

#endif
