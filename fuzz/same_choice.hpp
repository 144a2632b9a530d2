// Whether two search choices are the same to the bit: r1, the reason and
// every field of the plan, the doubles by their bits.
#ifndef SYNTHPLAN_FUZZ_SAME_CHOICE_HPP
#define SYNTHPLAN_FUZZ_SAME_CHOICE_HPP

#include <cstring>

#include <synthplan/search.hpp>

namespace synthplan_fuzz {

inline bool same_choice(const synthplan::choice& a, const synthplan::choice& b) {
  const synthplan::plan &p = a.p, &q = b.p;
  return a.r1 == b.r1 && a.reason == b.reason && p.desired == q.desired && p.ftwbase == q.ftwbase &&
         p.ftwwant == q.ftwwant && p.ftwscaled == q.ftwscaled && p.ndiv == q.ndiv &&
         p.ftw == q.ftw && std::memcmp(&p.ddsout, &q.ddsout, sizeof p.ddsout) == 0 &&
         std::memcmp(&p.pllout, &q.pllout, sizeof p.pllout) == 0;
}

} // namespace synthplan_fuzz

#endif
