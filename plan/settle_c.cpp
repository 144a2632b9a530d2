// The C interface of the loop's settling: in a file of its own, so that
// firmware that plans only does not see the model's double arithmetic.
#include <synthplan/plan.h>

#include <optional>

#include <synthplan/settle.hpp>

extern "C" {

bool synthplan_settle(double loop_bw_hz, double phase_margin_deg, double step_hz,
                      double tolerance_hz, synthplan_settling* out) {
  if (out == nullptr) {
    return false;
  }
  const std::optional<synthplan::settling> s =
      synthplan::settle(loop_bw_hz, phase_margin_deg, step_hz, tolerance_hz);
  if (!s) {
    return false;
  }
  *out = {s->settle_s, s->overshoot_hz};
  return true;
}

} // extern "C"
