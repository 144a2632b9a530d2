// The C interface of the hop tables: in a file of their own, as the
// search's, since a table under a spur limit takes the spur model.
#include <synthplan/plan.h>

#include <cstddef>
#include <type_traits>

#include <synthplan/hop.hpp>
#include <synthplan/plan.hpp>

#include <synthplan/detail/c_board.hpp>
#include <synthplan/detail/c_search.hpp>

// synthplan_make_hop_table fills the C struct by position from r1, ndiv and worst_error_hz, so its
// fields must keep this order; a size or offset that drifts from the C++ struct stops the build
// here.
static_assert(sizeof(synthplan_hop) == sizeof(synthplan::hop) &&
                  offsetof(synthplan_hop, ndiv) == offsetof(synthplan::hop, ndiv) &&
                  offsetof(synthplan_hop, worst_error_hz) ==
                      offsetof(synthplan::hop, worst_error_hz) &&
                  std::is_standard_layout_v<synthplan_hop>,
              "the C hop mirrors the C++ one");
static_assert(SYNTHPLAN_HOP_VALUES_MAX == synthplan::hop_values_max, "one most values");
// The status goes out as a plain cast with no translation table, so each C constant must equal its
// enumerator. A reason added to hop_status needs a C constant and a line here.
static_assert(SYNTHPLAN_HOP_TOO_WIDE == static_cast<int>(synthplan::hop_status::too_wide) &&
                  SYNTHPLAN_HOP_NOT_IN_BAND ==
                      static_cast<int>(synthplan::hop_status::not_in_band) &&
                  SYNTHPLAN_HOP_NDIV_RANGE == static_cast<int>(synthplan::hop_status::ndiv_range) &&
                  SYNTHPLAN_HOP_PFD_RANGE == static_cast<int>(synthplan::hop_status::pfd_range) &&
                  SYNTHPLAN_HOP_SPUR_LIMIT == static_cast<int>(synthplan::hop_status::spur_limit) &&
                  SYNTHPLAN_HOP_ALIAS_LIMIT == static_cast<int>(synthplan::hop_status::alias_limit),
              "the C reasons are the library's");

extern "C" {

// Returns make_hop_table's status as an int, or 1 at once for a null board or out_head. The
// frequencies, count and out_words go to the library as they come.
int synthplan_make_hop_table(const synthplan_board* board, const synthplan_search* search,
                             const int64_t* desired_microhertz, size_t count,
                             synthplan_hop* out_head, uint32_t* out_words) {
  if (board == nullptr || out_head == nullptr) {
    return 1;
  }
  // Declared outside the branch so that the pointer to it stays valid through the call. A null
  // search reaches the library as null, not as a zeroed search.
  synthplan::search s{};
  if (search != nullptr) {
    s = synthplan::detail::from_c(*search);
  }
  // A local head keeps the caller's *out_head untouched unless the table is made.
  synthplan::hop head{};
  const synthplan::hop_status status =
      synthplan::make_hop_table(synthplan::detail::from_c(*board), search != nullptr ? &s : nullptr,
                                desired_microhertz, count, head, out_words);
  if (status == synthplan::hop_status::made) {
    *out_head = {head.r1, head.ndiv, head.worst_error_hz};
  }
  return static_cast<int>(status);
}

} // extern "C"
