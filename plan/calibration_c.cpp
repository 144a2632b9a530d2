// The C interface of the clock's fit: in a file of its own, so that firmware
// that plans only does not see the fit's code beside the plan's (the
// compiler inlines each file's plan apart).
#include <synthplan/plan.h>

#include <synthplan/plan.hpp>

#include <synthplan/detail/c_board.hpp>

extern "C" {

int64_t synthplan_calibrated_clock(const synthplan_board* board, const int32_t* desired,
                                   const int64_t* measured_microhertz, size_t count) {
  if (board == nullptr || desired == nullptr || measured_microhertz == nullptr) {
    return 0;
  }
  const synthplan::board b = synthplan::detail::from_c(*board);
  return synthplan::calibrated_clock(b, desired, measured_microhertz, count);
}

int64_t synthplan_calibrated_clock_nearest(const synthplan_board* board, const int32_t* desired,
                                           const int64_t* measured_microhertz, size_t count) {
  if (board == nullptr || desired == nullptr || measured_microhertz == nullptr) {
    return 0;
  }
  const synthplan::board b = synthplan::detail::from_c(*board);
  return synthplan::calibrated_clock(b, desired, measured_microhertz, count,
                                     synthplan::plan_rule::nearest);
}

} // extern "C"
