#include "sweep/sweep_args.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include <synthplan/plan.hpp>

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
  sweep_args args;
  args.error = "synthplan-sweep: " + std::move(message) + "\n";
  return args;
}

bool asks_for(const std::vector<std::string_view>& args, std::string_view option) {
  for (const std::string_view arg : args) {
    if (arg == "--") {
      return false;
    }
    if (arg == option) {
      return true;
    }
  }
  return false;
}

// FROM TO [STEP] of a band.
sweep_args parse_band(const std::vector<std::string_view>& args) {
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
  if (from < lowest_desired) {
    return failure(no_plan_message);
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
  sweep_args band;
  band.action = sweep_action::band;
  band.from = static_cast<std::int32_t>(from);
  band.to = static_cast<std::int32_t>(to);
  band.step = step;
  return band;
}

} // namespace

sweep_args parse_sweep_args(const std::vector<std::string_view>& args) {
  sweep_args options;
  if (asks_for(args, "--help")) {
    options.action = sweep_action::help;
    return options;
  }
  if (asks_for(args, "--version")) {
    options.action = sweep_action::version;
    return options;
  }
  std::vector<std::string_view> operands;
  std::optional<std::string_view> format, list;
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (options_end || arg.size() < 2 || arg.substr(0, 2) != "--") {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    }
    if (name == "--quiet") {
      if (value) {
        return failure("--quiet takes no value");
      }
      if (options.quiet) {
        return failure("--quiet is given twice");
      }
      options.quiet = true;
      continue;
    }
    std::optional<std::string_view>* slot = nullptr;
    if (name == "--format") {
      slot = &format;
    } else if (name == "--list") {
      slot = &list;
    } else {
      return failure("unknown option \"" + std::string(name) + "\"");
    }
    if (*slot) {
      return failure(std::string(name) + " is given twice");
    }
    if (!value) {
      if (i + 1 == args.size()) {
        return failure(std::string(name) + " needs a value");
      }
      value = args[++i];
    }
    *slot = value;
  }

  if (format) {
    if (*format == "csv") {
      options.format = sweep_format::csv;
    } else if (*format == "c") {
      options.format = sweep_format::c;
    } else {
      return failure("unknown format \"" + std::string(*format) + "\" (csv or c)");
    }
  }
  if (list) {
    if (list->empty()) {
      return failure("--list needs a file name, or - for standard input");
    }
    if (!operands.empty()) {
      return failure("--list takes no FROM, TO or STEP");
    }
    options.action = sweep_action::list;
    options.list = std::string(*list);
    return options;
  }
  sweep_args band = parse_band(operands);
  if (band.action == sweep_action::band) {
    band.format = options.format;
    band.quiet = options.quiet;
  }
  return band;
}

} // namespace synthplan
