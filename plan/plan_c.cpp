// The C interface: each function hands its work to the C++ one, so the two
// cannot drift apart.
#include <synthplan/plan.h>

#include <cstddef>
#include <optional>
#include <type_traits>

#include <synthplan/plan.hpp>

#include <synthplan/detail/c_board.hpp>

// Lets C callers use the planner: a wrapper tests its pointers, from_c turns a C board or plan
// into the library's own type, the C++ function does the arithmetic, and copy_out hands a
// resulting plan back through the caller's record. The wrappers keep no state, so no call has to
// come before another. The assertions ahead of them compare the records and constants of the two
// headers while compiling, so a mismatch they cover stops the build.
static_assert(SYNTHPLAN_LOWEST_DESIRED == synthplan::lowest_desired,
              "plan.h and plan.hpp must agree on the lowest frequency with a plan");
static_assert(SYNTHPLAN_FIXED6_MAX == synthplan::fixed6_max,
              "plan.h and plan.hpp must agree on the longest six-decimal text");
// Standard layout on both sides is what makes the offsetof comparisons below well defined.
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

// from_c fills the C++ board by position, so two fields of one type swapped in either header would
// still compile and silently trade values; comparing offsets catches that.
static_assert(sizeof(synthplan_board) == sizeof(synthplan::board) &&
                  offsetof(synthplan_board, ddsclk_millihertz) ==
                      offsetof(synthplan::board, ddsclk_millihertz) &&
                  offsetof(synthplan_board, ddsbase) == offsetof(synthplan::board, ddsbase) &&
                  offsetof(synthplan_board, r1) == offsetof(synthplan::board, r1) &&
                  offsetof(synthplan_board, ddscenter) == offsetof(synthplan::board, ddscenter) &&
                  offsetof(synthplan_board, ddsbw) == offsetof(synthplan::board, ddsbw),
              "the C board mirrors the C++ one");

namespace {

// Expanding the macro into a constexpr object lets its values be compared at compile time, field
// by field.
constexpr synthplan_board c_nominal = SYNTHPLAN_NOMINAL_BOARD;
static_assert(c_nominal.ddsclk_millihertz == synthplan::nominal_board.ddsclk_millihertz &&
                  c_nominal.ddsbase == synthplan::nominal_board.ddsbase &&
                  c_nominal.r1 == synthplan::nominal_board.r1 &&
                  c_nominal.ddscenter == synthplan::nominal_board.ddscenter &&
                  c_nominal.ddsbw == synthplan::nominal_board.ddsbw,
              "plan.h and plan.hpp must agree on the nominal board");

using synthplan::detail::from_c;

// Writes *out only when there is a plan, which keeps the caller's record untouched on failure. The
// values go in by position, in the field order asserted above.
bool copy_out(const std::optional<synthplan::plan>& p, synthplan_plan* out) {
  if (!p) {
    return false;
  }
  *out = {p->desired, p->ftwbase, p->ftwwant, p->ftwscaled, p->ndiv, p->ftw, p->ddsout, p->pllout};
  return true;
}

} // namespace

extern "C" {

// Every pointer a caller hands over may be NULL: the function then fails as
// for any input it refuses, and touches nothing.

bool synthplan_make_plan(int32_t desired, synthplan_plan* out) {
  // The NULL test has to stay on the left: && then skips copy_out, which writes through out
  // without a test of its own. A desired of 462813 gives true with ndiv 1, 462812 gives false.
  return out != nullptr && copy_out(synthplan::make_plan(desired), out);
}

bool synthplan_board_check(const synthplan_board* board) {
  return board != nullptr && synthplan::board_check(from_c(*board));
}

bool synthplan_make_plan_for(const synthplan_board* board, int32_t desired, synthplan_plan* out) {
  return board != nullptr && out != nullptr &&
         copy_out(synthplan::make_plan(from_c(*board), desired), out);
}

bool synthplan_make_nearest_plan(const synthplan_board* board, int32_t desired,
                                 synthplan_plan* out) {
  return board != nullptr && out != nullptr &&
         copy_out(synthplan::make_nearest_plan(from_c(*board), desired), out);
}

// False can mean a missing argument as well as a plan outside the band.
bool synthplan_in_band(const synthplan_board* board, const synthplan_plan* plan) {
  return board != nullptr && plan != nullptr && synthplan::in_band(from_c(*board), from_c(*plan));
}

int32_t synthplan_lowest_desired(const synthplan_board* board) {
  return board != nullptr ? synthplan::lowest_desired_of(from_c(*board)) : 0;
}

// A result of 0 is no sure sign of a refused clock, since a freq of 0 gives it too. Half the
// clock, 40000000 at 80000000, gives 2^31.
int64_t synthplan_hz_to_ftw(int32_t clock, int32_t freq) {
  // No tuning word at a clock of 0 or below; and -1 would divide INT32_MIN
  // * 2^32 out of range.
  return clock > 0 ? synthplan::hz_to_ftw(clock, freq) : 0;
}

// Needs no guard on clock, which is only a factor here; the divisor is the constant 2^32.
double synthplan_ftw_to_hz(int32_t clock, int64_t word) {
  return synthplan::ftw_to_hz(clock, word);
}

char* synthplan_write_fixed6(char* out, double value) {
  return out != nullptr ? synthplan::write_fixed6(out, value) : nullptr;
}

const char* synthplan_version(void) { return synthplan::version(); }

} // extern "C"
