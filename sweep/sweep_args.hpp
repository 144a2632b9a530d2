#ifndef SYNTHPLAN_SWEEP_SWEEP_ARGS_HPP
#define SYNTHPLAN_SWEEP_SWEEP_ARGS_HPP

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace synthplan {

inline constexpr std::string_view sweep_usage = "usage: synthplan-sweep FROM TO [STEP]\n";

// What the command line asks of synthplan-sweep.
struct sweep_args {
  enum class action { sweep, help, error } what = action::error;
  std::int32_t from = 0;
  std::int32_t to = 0;
  std::int64_t step = 1;
  std::string error; // one line, for action::error
};

// Reads FROM TO [STEP] strictly: each must be plain decimal digits, FROM at
// least the lowest frequency with a plan and not above TO, TO within the
// 32-bit range, STEP at least 1. "--help" anywhere asks for the usage.
sweep_args parse_sweep_args(const std::vector<std::string_view>& args);

} // namespace synthplan

#endif
