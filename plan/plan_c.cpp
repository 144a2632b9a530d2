// The C interface: each function hands its work to the C++ one, so the two
// cannot drift apart.
#include <synthplan/plan.h>

#include <cstddef>
#include <optional>
#include <type_traits>

#include <synthplan/plan.hpp>

static_assert(SYNTHPLAN_LOWEST_DESIRED == synthplan::lowest_desired,
              "plan.h and plan.hpp must agree on the lowest frequency with a plan");
static_assert(SYNTHPLAN_FIXED6_MAX == synthplan::fixed6_max,
              "plan.h and plan.hpp must agree on the longest six-decimal text");
static_assert(sizeof(synthplan_plan) == sizeof(synthplan::plan) &&
                  std::is_standard_layout_v<synthplan_plan> &&
                  std::is_standard_layout_v<synthplan::plan>,
              "the C record mirrors the C++ one");

// Field by field, the same offset and size in both records.
#define SYNTHPLAN_SAME_FIELD(field)                                                                \
  static_assert(offsetof(synthplan_plan, field) == offsetof(synthplan::plan, field) &&             \
                    sizeof(synthplan_plan::field) == sizeof(synthplan::plan::field),               \
                "the C and C++ plan records differ in " #field)
SYNTHPLAN_SAME_FIELD(desired);
SYNTHPLAN_SAME_FIELD(ftwbase);
SYNTHPLAN_SAME_FIELD(ftwwant);
SYNTHPLAN_SAME_FIELD(ftwscaled);
SYNTHPLAN_SAME_FIELD(ndiv);
SYNTHPLAN_SAME_FIELD(ftw);
SYNTHPLAN_SAME_FIELD(ddsout);
SYNTHPLAN_SAME_FIELD(pllout);
#undef SYNTHPLAN_SAME_FIELD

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

const char* synthplan_version(void) { return synthplan::version(); }

} // extern "C"
