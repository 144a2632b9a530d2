// The C interface: each function hands its work to the C++ one, so the two
// cannot drift apart.
#include "plan/plan.h"

#include <optional>
#include <type_traits>

#include "plan/plan.hpp"

static_assert(SYNTHPLAN_LOWEST_DESIRED == synthplan::lowest_desired,
              "plan.h and plan.hpp must agree on the lowest frequency with a plan");
static_assert(SYNTHPLAN_FIXED6_MAX == synthplan::fixed6_max,
              "plan.h and plan.hpp must agree on the longest six-decimal text");
static_assert(sizeof(synthplan_plan) == sizeof(synthplan::plan) &&
                  std::is_standard_layout_v<synthplan_plan>,
              "the C record mirrors the C++ one");

extern "C" {

bool synthplan_make_plan(int32_t desired, synthplan_plan* out) {
  const std::optional<synthplan::plan> p = synthplan::make_plan(desired);
  if (!p) {
    return false;
  }
  *out = {p->desired, p->ftwbase, p->ftwwant, p->ftwscaled, p->ndiv, p->ftw, p->ddsout, p->pllout};
  return true;
}

int64_t synthplan_hz_to_ftw(int32_t clock, int32_t freq) {
  return synthplan::hz_to_ftw(clock, freq);
}

double synthplan_ftw_to_hz(int32_t clock, int64_t word) {
  return synthplan::ftw_to_hz(clock, word);
}

char* synthplan_write_fixed6(char* out, double value) {
  return synthplan::write_fixed6(out, value);
}

} // extern "C"
