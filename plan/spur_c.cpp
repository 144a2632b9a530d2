// The C interface of the spur model: in a file of its own, so that firmware
// that plans only does not see the model's code (nor its double arithmetic)
// beside the plan's.
#include <synthplan/plan.h>

#include <cstddef>
#include <optional>
#include <type_traits>

#include <synthplan/plan.hpp>
#include <synthplan/spur.hpp>

#include <synthplan/detail/c_board.hpp>

static_assert(sizeof(synthplan_spur) == sizeof(synthplan::spur) &&
                  offsetof(synthplan_spur, offset_hz) == offsetof(synthplan::spur, offset_hz) &&
                  offsetof(synthplan_spur, dbc) == offsetof(synthplan::spur, dbc) &&
                  std::is_standard_layout_v<synthplan_spur>,
              "the C spur mirrors the C++ one");

extern "C" {

bool synthplan_worst_spur(const synthplan_board* board, int64_t ftw, int32_t phase_bits,
                          double within_hz, synthplan_spur* out) {
  if (board == nullptr || out == nullptr) {
    return false;
  }
  const std::optional<synthplan::spur> s =
      synthplan::worst_spur(synthplan::detail::from_c(*board), ftw, phase_bits, within_hz);
  if (!s) {
    return false;
  }
  *out = {s->offset_hz, s->dbc};
  return true;
}

} // extern "C"
