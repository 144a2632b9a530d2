#include "sweep/sweep_args.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "plan/plan.hpp"

namespace synthplan {

namespace {

// Plain decimal digits, at least one. Values past 10^15 stop growing: that
// is beyond every limit checked, so they are rejected or clamped all the same.
std::optional<std::int64_t> plain_number(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  constexpr std::int64_t cap = 1'000'000'000'000'000;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = std::min(cap, value * 10 + (c - '0'));
  }
  return value;
}

sweep_args failure(std::string message) {
  sweep_args a;
  a.error = "synthplan-sweep: " + std::move(message) + "\n";
  return a;
}

} // namespace

sweep_args parse_sweep_args(const std::vector<std::string_view>& args) {
  if (std::find(args.begin(), args.end(), "--help") != args.end()) {
    sweep_args a;
    a.what = sweep_args::action::help;
    return a;
  }
  if (args.size() < 2 || args.size() > 3) {
    return failure("expected FROM and TO, and STEP if any");
  }
  constexpr const char* names[] = {"FROM", "TO", "STEP"};
  std::int64_t values[3] = {0, 0, 1};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::optional<std::int64_t> value = plain_number(args[i]);
    if (!value) {
      return failure(std::string(names[i]) + " is not plain decimal digits: \"" +
                     std::string(args[i]) + "\"");
    }
    values[i] = *value;
  }
  const auto [from, to, step] = values;
  static_assert(lowest_desired == 462'813, "the message names the lowest frequency with a plan");
  if (from < lowest_desired) {
    return failure("no plan exists below 462813 Hz");
  }
  if (to > std::numeric_limits<std::int32_t>::max()) {
    return failure("TO is above 2147483647 Hz");
  }
  if (from > to) {
    return failure("FROM is above TO");
  }
  if (step < 1) {
    return failure("STEP is below 1");
  }
  sweep_args a;
  a.what = sweep_args::action::sweep;
  a.from = static_cast<std::int32_t>(from);
  a.to = static_cast<std::int32_t>(to);
  a.step = step;
  return a;
}

} // namespace synthplan
