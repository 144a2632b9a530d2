/*
 * Writes a hop set, many frequencies reached with one divider and a tuning word each, as CSV rows,
 * JSON Lines or a C header, and words the reason where no divider serves the set. A hop_rows is
 * made once for a board and a chosen hop; its header and rows test the same options in the same
 * order, which keeps names and fields in line. A row is built as CSV text in one buffer, and the
 * JSON form cuts that text up again by its commas. Errors are worked out in wide integers and
 * rounded once, to a millionth of a hertz. The caller hands each row the setting before it for the
 * step columns.
 */
#include "rows/formats/hop_rows.hpp"

#include <algorithm>
#include <cstring>

#include <synthplan/detail/decimal_digits.hpp>
#include <synthplan/detail/fixed6_parts.hpp>

#include "rows/formats/c_table.hpp"
#include "rows/formats/csv_row.hpp"
#include "rows/text/columns.hpp"
#include "rows/text/numbers.hpp"
#include "rows/text/search_reasons.hpp"

namespace synthplan {

namespace {

using detail::wide;

// to - from, of two signed errors, as a sign and a magnitude.
hop_exact_error difference(const hop_exact_error& from, const hop_exact_error& to) {
  // to - from
  if (from.negative != to.negative) {
    // Opposite signs: the magnitudes add, with to's sign.
    wide sum = detail::plus(to.magnitude, from.magnitude.low);
    // The call above takes only the low 64 bits of from's magnitude, so its high half is added
    // here.
    sum.high += from.magnitude.high;
    return {to.negative, sum};
  }
  // From 5 to 3 gives -2, and from -5 to -3 gives +2: where |to| is the smaller, the sign is the
  // opposite of to's. Two equal errors of 0 or more come out as a zero marked negative, so a
  // caller must test the magnitude before it trusts the sign.
  const bool to_larger = detail::is_less(from.magnitude, to.magnitude);
  const wide magnitude = to_larger ? detail::minus(to.magnitude, from.magnitude)
                                   : detail::minus(from.magnitude, to.magnitude);
  // Both of one sign s: to - from is s * (|to| - |from|).
  return {to_larger ? to.negative : !to.negative, magnitude};
}

} // namespace

// pllout - desired in millionths of a hertz, rounded once from the double's exact binary value m *
// 2^e, a tie to even. desired_microhertz must not be negative, since it is taken as unsigned. The
// sign says on which side of desired pllout lies before rounding, so an error just below zero
// gives magnitude 0 with negative set, while an exact hit is not negative.
micro_units_value exact_error_micro_units(double pllout, std::int64_t desired_microhertz) {
  const detail::fixed6::binary b = detail::fixed6::decode(pllout);
  const auto d = static_cast<std::uint64_t>(desired_microhertz);
  if (b.e >= 0) { // a whole pllout below 2^31: times 10^6 below 2^51
    const std::uint64_t x = (b.m << b.e) * 1'000'000;
    return x >= d ? micro_units_value{false, x - d} : micro_units_value{true, d - x};
  }
  // m * 10^6 / 2^s - d = (m * 10^6 - d * 2^s) / 2^s, s = -e at most 34
  // for a pllout of 2^18 Hz or more, and below 64 for any plan's.
  const int s = -b.e;
  const wide a = detail::times(b.m, 1'000'000);
  const wide scaled = detail::times(d, std::uint64_t{1} << s);
  const bool negative = detail::is_less(a, scaled);
  const wide n = negative ? detail::minus(scaled, a) : detail::minus(a, scaled);
  // n / 2^s, pieced together from the two halves. s is from 1 to 63 here, which keeps each shift
  // within 64 bits. With s = 1, n = 5 leaves q = 2 and a rest equal to half, and stays at the even
  // 2; n = 7 leaves q = 3 with the same rest and goes up to 4.
  const std::uint64_t q = (n.high << (64 - s)) | (n.low >> s);
  const std::uint64_t rest = n.low & ((std::uint64_t{1} << s) - 1);
  const std::uint64_t half = std::uint64_t{1} << (s - 1);
  const bool up = rest > half || (rest == half && (q & 1) != 0);
  return {negative, q + (up ? 1 : 0)};
}

char* write_exact_error(char* out, double pllout, std::int64_t desired_microhertz) {
  const micro_units_value error = exact_error_micro_units(pllout, desired_microhertz);
  return write_micro_units(out, error.negative, error.magnitude);
}

// The message for a set that could not be planned. s is the search that was made, or null where
// the board's own dividers were used; values are the set's frequencies in microhertz and must not
// be empty for too_wide, which reads the lowest and the highest. The statuses that a search's
// limit causes are worded only where s is given; whatever is left falls to the general sentence at
// the end.
std::string hop_failure_text(hop_status status, const board& b, const search* s,
                             const std::vector<std::int64_t>& values, std::string_view r1_search) {
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  const band_edges edges = band_edges_hz(b);
  const auto hz = [](double value) {
    char text[fixed6_max];
    return std::string(text, write_fixed6(text, value));
  };
  if (status == hop_status::too_wide) {
    // The two ratios to six decimals, or to as many more as they take to
    // differ (up to 15).
    std::string set_ratio = hz(static_cast<double>(*high) / static_cast<double>(*low));
    std::string most = hz(static_cast<double>(edges.high) / static_cast<double>(edges.low));
    // Without this a set just over the limit would read as equal to it: ratios of 8.0000004 and
    // 8.0000001 both show as 8.000000, and first differ at seven decimals. The values are in
    // microhertz and the edges in hertz, but each ratio is of two numbers in one unit, so they
    // compare. The test of edges.low keeps a zero from being a divisor in the loop.
    for (int decimals = 6; set_ratio == most && edges.low > 0 && decimals <= 15; ++decimals) {
      set_ratio = ratio_decimals(static_cast<std::uint64_t>(*high),
                                 static_cast<std::uint64_t>(*low), decimals);
      most = ratio_decimals(static_cast<std::uint64_t>(edges.high),
                            static_cast<std::uint64_t>(edges.low), decimals);
    }
    return "no one divider holds the set: it spans " + hz(static_cast<double>(*low) / 1e6) +
           " to " + hz(static_cast<double>(*high) / 1e6) + " Hz, a ratio of " + set_ratio +
           ", and one divider holds at most " + most + " (the DDS band's edges, " +
           std::to_string(edges.high) + " / " + std::to_string(edges.low) + " Hz)";
  }
  // A range where the search covered several reference dividers, otherwise the single one tried,
  // which is the board's own without a search.
  const std::string at_r1 =
      s != nullptr && s->r1_low != s->r1_high
          ? "at r1 " + std::to_string(s->r1_low) + " to " + std::to_string(s->r1_high)
          : "at r1 " + std::to_string(s != nullptr ? s->r1_low : b.r1);
  // The hint at a search over r1 is left out where the search already covered more than one.
  if (status == hop_status::not_in_band) {
    return "no divider puts any of the set in band " + at_r1 +
           (s != nullptr && s->r1_low != s->r1_high
                ? ""
                : "; a search over r1 (" + std::string(r1_search) + ") may find one");
  }
  if (status == hop_status::ndiv_range && s != nullptr) {
    return "no divider from " + std::to_string(s->ndiv_low) + " to " +
           std::to_string(s->ndiv_high) + " puts any of the set in band " + at_r1;
  }
  // A limit left no divider that holds the set: the search's words for it.
  const auto limit_left_none = [&](search_reason reason) {
    // Reads *s, so it may be called only where s is not null, as each of the tests below makes
    // sure.
    return "no one divider holds the set " + at_r1 + ": " + search_reason_text(reason, *s);
  };
  if (s != nullptr && status == hop_status::pfd_range) {
    return limit_left_none(search_reason::pfd_range);
  }
  if (s != nullptr && status == hop_status::spur_limit) {
    return limit_left_none(search_reason::spur_limit);
  }
  if (s != nullptr && status == hop_status::alias_limit) {
    return limit_left_none(search_reason::alias_limit);
  }
  return "the set cannot be planned on this board";
}

// The change in error from setting a to setting b, in millionths of a hertz, a tie to even. Both
// errors are in units of 1 / (2^32 * r1) microhertz, as hop_rows::exact_error gives them, and must
// share the one r1. Subtracting before rounding matters: errors of 0.4 and 0.6 would round to 0
// and 1 and show a step of 1, where the true step of 0.2 rounds to 0.
micro_units_value step_error_micro_units(const hop_exact_error& a, const hop_exact_error& b,
                                         std::int32_t r1) {
  const hop_exact_error step = difference(a, b);
  // step / (2^32 * r1): the part below 2^32 and the rest's remainder by r1
  // make the remainder, below 2^32 * r1 < 2^48.
  const wide above = {step.magnitude.high >> 32,
                      (step.magnitude.high << 32) | (step.magnitude.low >> 32)};
  // Dividing by 2^32 first, as a shift, leaves only r1 for the long division. For a step of 3 *
  // 2^32 with r1 = 2, above is 3, the quotient 1 and the remainder 1; rest is then 2^32 against a
  // divisor of 2^33, a tie, and the odd quotient goes up to 2.
  const detail::wide_division above_r1 =
      detail::divide_small(above, static_cast<std::uint32_t>(r1));
  const wide q = above_r1.quotient;
  const std::uint64_t rest = above_r1.remainder << 32 | (step.magnitude.low & 0xffffffff);
  const std::uint64_t divisor = static_cast<std::uint64_t>(r1) << 32;
  const bool up = 2 * rest > divisor || (2 * rest == divisor && (q.low & 1) != 0);
  const std::uint64_t magnitude = q.low + (up ? 1 : 0); // a step's error is a few hertz at most
  // A negative step that rounds to 0 keeps its sign, but a step of exactly 0 loses it, whatever
  // sign difference gave it.
  return {step.negative && (magnitude != 0 || rest != 0), magnitude};
}

char* write_step_error(char* out, const hop_exact_error& a, const hop_exact_error& b,
                       std::int32_t r1) {
  const micro_units_value error = step_error_micro_units(a, b, r1);
  return write_micro_units(out, error.negative, error.magnitude);
}

namespace {

// Works on its own copy, so the caller's board keeps its r1.
board with_r1(board b, std::int32_t r1) {
  b.r1 = r1;
  return b;
}

} // namespace

// The planner is made for the board with the hop's r1 in place of its own, so what is later read
// from board_planner_ already has the chosen divider. settle_ is filled only where settling is
// asked for.
hop_rows::hop_rows(const board& b, const hop& head, const hop_row_options& options)
    : board_planner_(planner_for(with_r1(b, head.r1))), head_(head), options_(options) {
  if (options.settling) {
    settle_.emplace(b.ddsclk_millihertz, *options.settling);
  }
}

// The output less the desired frequency without any rounding, in units of 1 / (2^32 * r1)
// microhertz. The output is clock * ndiv * w / (2^32 * r1), so both sides are multiplied by 2^32 *
// r1 to stay whole. With an 80 MHz clock, ndiv 10, r1 1 and w 2^29, made is 8 * 10^14 * 2^29 =
// 10^14 * 2^32, just what 100 MHz wants, and the error is 0.
hop_exact_error hop_rows::exact_error(std::int64_t desired_microhertz, std::uint32_t w) const {
  const board& b = board_planner_.board_of();
  const wide step = detail::times(static_cast<std::uint64_t>(b.ddsclk_millihertz) * 1000,
                                  static_cast<std::uint64_t>(head_.ndiv));
  const wide made = detail::times(step, w);
  const wide wanted = detail::shifted_32(detail::times(
      static_cast<std::uint64_t>(desired_microhertz), static_cast<std::uint64_t>(head_.r1)));
  const bool negative = detail::is_less(made, wanted);
  return {negative, negative ? detail::minus(wanted, made) : detail::minus(made, wanted)};
}

// The CSV header line. Its tests and their order must stay those of row, for the fields and for
// the JSON keys alike, or values would stand under the wrong names.
std::string hop_rows::header() const {
  std::string text(column_names[0]);
  if (options_.r1_column) {
    text.append(",").append(r1_column_name);
  }
  // Starts at 1 because column 0 is already written, ahead of the place where r1 goes.
  for (std::size_t i = 1; i < plan_column_count; ++i) {
    text.append(",").append(column_names[i]);
  }
  if (options_.in_band) {
    text.append(",").append(column_names[in_band_column]);
  }
  if (options_.spurs != nullptr) {
    text.append(spur_header);
  }
  if (options_.aliases != nullptr) {
    text.append(alias_header);
    if (options_.aliases->loop_level()) {
      text.append(loop_alias_header);
    }
  }
  text.append(",").append(step_error_column_name);
  if (options_.settling) {
    text.append(",settle_us,overshoot_hz,relock");
  }
  return text.append("\n");
}

// The settling fields of the step from word a to word b, both on the hop's dividers. The setting
// before is stored anew on each call, so it comes from the caller and not from the last row
// written. steps_ changes although the method is const, so two threads must not write settling
// rows through one hop_rows. Needs settle_ to be filled.
char* hop_rows::write_settling(char* out, std::uint32_t a, std::uint32_t b) const {
  steps_.before = loop_setting{head_.r1, head_.ndiv, a, 0};
  return settle_->write(out, {head_.r1, head_.ndiv, b, 0}, steps_);
}

// The plan for a word already chosen, with the hop's divider. It is given whole hertz only, the
// fraction cut off (2'500'000 microhertz gives 2), so row takes the desired frequency and the
// error from the microhertz value instead. The whole part must fit in 32 bits, signed.
plan hop_rows::plan_of(std::int64_t desired_microhertz, std::uint32_t w) const {
  const bool nominal = board_planner_.nominal();
  const board& b = board_planner_.board_of();
  const auto whole = static_cast<std::int32_t>(desired_microhertz / 1'000'000);
  return detail::with_setting<SYNTHPLAN_SOFT_DOUBLE != 0>(
      b, nominal, detail::plan_fields(b, nominal, whole),
      detail::nearest_setting{head_.ndiv, w, true});
}

// One row, newline included. The two previous values are those of the row before and are empty for
// the first; the step error needs both, the settling fields only the word.
std::string hop_rows::row(std::int64_t desired_microhertz, std::uint32_t w,
                          std::optional<std::int64_t> previous_microhertz,
                          std::optional<std::uint32_t> previous_w) const {
  const plan p = plan_of(desired_microhertz, w);
  // Beside a plan's row: the step error and the three settling fields.
  char text[csv_row_max + 2 * fixed6_max + 64];
  char* out = write_micro_units(text, false, static_cast<std::uint64_t>(desired_microhertz));
  const auto field = [&out](std::uint64_t value) {
    *out++ = ',';
    out = detail::fixed6::put_decimal64(out, value);
  };
  if (options_.r1_column) {
    field(static_cast<std::uint64_t>(head_.r1));
  }
  field(static_cast<std::uint64_t>(head_.ndiv));
  field(w);
  *out++ = ',';
  out = write_fixed6(out, p.ddsout);
  *out++ = ',';
  out = write_fixed6(out, p.pllout);
  *out++ = ',';
  // Measured from the microhertz value, since the plan itself knows only whole hertz.
  out = write_exact_error(out, p.pllout, desired_microhertz);
  if (options_.in_band) {
    *out++ = ',';
    *out++ = in_band(board_planner_.board_of(), p) ? '1' : '0';
  }
  if (options_.spurs != nullptr) {
    out = options_.spurs->write(out, p, head_.r1);
  }
  if (options_.aliases != nullptr) {
    out = options_.aliases->write(out, p, head_.r1);
  }
  *out++ = ',';
  // The comma before this is written either way, so a first row has an empty step error and not
  // one field too few.
  if (previous_microhertz && previous_w) {
    out = write_step_error(out, exact_error(*previous_microhertz, *previous_w),
                           exact_error(desired_microhertz, w), head_.r1);
  }
  if (options_.settling) {
    if (previous_w) {
      out = write_settling(out, *previous_w, w);
    } else {
      // Three empty fields, one for each settling name, so the count of fields still matches the
      // keys.
      out = std::copy_n(",,,", 3, out); // the first row has no step
    }
  }
  const std::string_view csv(text, static_cast<std::size_t>(out - text));
  if (!options_.json) {
    return std::string(csv).append("\n");
  }
  // JSON Lines: the same fields by their names, an empty one null.
  std::vector<std::string_view> keys = {column_names[0]};
  if (options_.r1_column) {
    keys.push_back(r1_column_name);
  }
  // Walks the columns in the order the fields were written and takes a name only where its option
  // put a field in the row. A column added to the row needs its condition here too.
  for (std::size_t i = 1; i < column_count; ++i) {
    const bool held =
        (i < plan_column_count) || (i == in_band_column && options_.in_band) ||
        (i >= first_spur_column && i < first_alias_column && options_.spurs) ||
        (i >= first_alias_column && i < loop_alias_column && options_.aliases) ||
        (i == loop_alias_column && options_.aliases && options_.aliases->loop_level());
    if (held) {
      keys.push_back(column_names[i]);
    }
  }
  keys.push_back(step_error_column_name);
  if (options_.settling) {
    keys.insert(keys.end(), {"settle_us", "overshoot_hz", "relock"});
  }
  std::string json = "{";
  std::size_t start = 0;
  // Pairs the fields with the keys by position alone; the last key takes all the text that is
  // left. With three keys, \"5,,1\" gives 5, then an empty field that becomes null, then 1.
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const std::size_t end = k + 1 < keys.size() ? csv.find(',', start) : csv.size();
    const std::string_view value = csv.substr(start, end - start);
    json.append(k == 0 ? "\"" : ",\"").append(keys[k]).append("\":");
    // These two are flags, written as true or false. relock is empty in a row without a step and
    // must then become null, hence the extra test. Other fields are copied without quotes, so each
    // must be text that JSON reads as a number.
    if (keys[k] == column_names[in_band_column] || (keys[k] == "relock" && !value.empty())) {
      json.append(value == "1" ? "true" : "false");
    } else {
      json.append(value.empty() ? "null" : value);
    }
    start = end + 1;
  }
  return json.append("}\n");
}

// The whole header for a hop table: the guard, the two dividers as macros, the array of words and
// its count. desired_microhertz and words run in parallel, one entry each for every frequency.
// before_end is put in as it stands, after the count and still inside the include guard.
std::string hop_c_table(const std::vector<std::string_view>& command, std::string_view name,
                        const hop& head, const std::vector<std::int64_t>& desired_microhertz,
                        const std::vector<std::uint32_t>& words,
                        const std::optional<hop_settling>& settling, std::int64_t clock_millihertz,
                        const std::string& before_end) {
  std::string text = c_command_comment(command);
  const std::string guard = "SYNTHPLAN_TABLE_" + std::string(name) + "_H";
  const std::string n(name);
  char worst[fixed6_max + 2];
  const std::string worst_text(worst, write_fixed6(worst, head.worst_error_hz));
  text.append("#ifndef ").append(guard).append("\n#define ").append(guard).append("\n\n");
  text += "#include <stdint.h>\n\n";
  text += "/* One divider for every word; the worst exact error over the set is " + worst_text +
          " Hz. */\n";
  // A table of one word has no step to time.
  if (settling && words.size() > 1) {
    // The slowest step of the table in its order, each size weighed once.
    const settle_columns columns(clock_millihertz, *settling);
    settle_columns::memo steps;
    double slowest = 0;
    // Names the first step's target if no step takes longer than 0. The strict comparison below
    // keeps the first of equally slow steps.
    std::size_t at = 1;
    for (std::size_t i = 0; i < words.size(); ++i) {
      // The words go in by table order with one memo, and the way from the last word back to the
      // first is not among the steps weighed.
      const std::optional<step_figures> step =
          columns.step_of({head.r1, head.ndiv, words[i], 0}, steps);
      if (step && step->figures.settle_s > slowest) {
        slowest = step->figures.settle_s;
        at = i;
      }
    }
    char us[fixed6_max], tolerance[fixed6_max];
    text += "/* The slowest step, to " + n + "_ftw[" + std::to_string(at) + "], settles within " +
            std::string(tolerance, write_fixed6(tolerance, settling->tolerance_hz)) + " Hz in " +
            std::string(us, write_fixed6(us, slowest * 1e6)) + " us (a linear loop's figure). */\n";
  }
  text.append("#define ").append(n).append("_R1 ").append(std::to_string(head.r1)).append("\n");
  text.append("#define ").append(n).append("_NDIV ").append(std::to_string(head.ndiv)).append("\n");
  text.append("static const uint32_t ").append(n).append("_ftw[] = {\n");
  for (std::size_t i = 0; i < words.size(); ++i) {
    char hz[32];
    const std::string desired(
        hz, write_micro_units(hz, false, static_cast<std::uint64_t>(desired_microhertz[i])));
    // A word of 2147483648 or more is written with the suffix u, as it is beyond a signed 32-bit
    // int.
    text.append("  ").append(std::to_string(words[i])).append(words[i] > 0x7fffffff ? "u" : "");
    text.append(", /* ").append(desired).append(" Hz */\n");
  }
  text.append("};\n#define ")
      .append(n)
      .append("_COUNT (sizeof ")
      .append(n)
      .append("_ftw / sizeof ");
  text.append(n).append("_ftw[0])\n").append(before_end).append("\n#endif\n");
  return text;
}

} // namespace synthplan
