// The C interface of the alias model: in a file of its own, as the spur
// model's, so that firmware that plans only does not take it.
#include <synthplan/plan.h>

#include <cstddef>
#include <optional>
#include <type_traits>

#include <synthplan/alias.hpp>
#include <synthplan/plan.hpp>

#include <synthplan/detail/c_board.hpp>

static_assert(sizeof(synthplan_alias) == sizeof(synthplan::alias) &&
                  offsetof(synthplan_alias, harmonic) == offsetof(synthplan::alias, harmonic) &&
                  offsetof(synthplan_alias, offset_hz) == offsetof(synthplan::alias, offset_hz) &&
                  std::is_standard_layout_v<synthplan_alias>,
              "the C alias mirrors the C++ one");
static_assert(SYNTHPLAN_HARMONICS_MAX == synthplan::harmonics_max, "one most harmonics");

extern "C" {

bool synthplan_nearest_alias(const synthplan_board* board, int64_t ftw, int32_t harmonics,
                             synthplan_alias* out) {
  if (board == nullptr || out == nullptr) {
    return false;
  }
  const std::optional<synthplan::alias> a =
      synthplan::nearest_alias(synthplan::detail::from_c(*board), ftw, harmonics);
  if (!a) {
    return false;
  }
  *out = {a->harmonic, a->offset_hz};
  return true;
}

} // extern "C"
