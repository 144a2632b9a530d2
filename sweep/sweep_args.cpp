/*
 * Turns the words of the command line into one sweep_args: either a complete description of the
 * run or an error message ready to print. The words are first split against a single option table
 * into given_options, with no value checked. A chain of stages then checks the values, each
 * writing its part into the same sweep_args and returning the first fault as text. Later stages
 * read what earlier ones stored, such as the format, the board, --hop and the loop bandwidth, so
 * their order matters. The last step picks the action and checks the operands. The same table also
 * serves to strip a command line down to the words that bear on the table written.
 */
#include "sweep/sweep_args.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include <synthplan/hop.hpp>
#include <synthplan/plan.hpp>

#include "rows/formats/c_table.hpp"
#include "rows/options/board_options.hpp"
#include "rows/options/hop_set.hpp"
#include "rows/options/search_options.hpp"
#include "rows/options/settle_options.hpp"
#include "rows/options/spur_options.hpp"
#include "rows/text/fixed_point.hpp"
#include "rows/text/numbers.hpp"
#include "rows/text/quote.hpp"

namespace synthplan {

namespace {

// What asks for the nearest rule's limits and ranges, in the messages:
// both --nearest and --hop take them.
constexpr std::string_view nearest_or_hop = "--nearest or --hop";

// Starts from a fresh sweep_args, so nothing read so far leaks into a failed result. Its action
// keeps the default, and with_action recognises a failed band by that, so the default must never
// become sweep_action::band.
sweep_args failure(std::string message) {
  sweep_args args;
  args.error = "synthplan-sweep: " + std::move(message) + "\n";
  return args;
}

// FROM TO [STEP] of a band, FROM at least lowest.
sweep_args parse_band(const std::vector<std::string_view>& args, const board& b) {
  // Also keeps the loop below inside the three-element arrays.
  if (args.size() < 2 || args.size() > 3) {
    return failure(
        "expected FROM and TO, and STEP if any; a list of frequencies is given with --list FILE");
  }
  constexpr const char* names[] = {"FROM", "TO", "STEP"};
  // STEP stays 1 when only FROM and TO are given.
  std::int64_t values[3] = {0, 0, 1};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::optional<std::int64_t> value = plain_number(args[i]);
    if (!value) {
      return failure(std::string(names[i]) + " is not plain decimal digits: " + quoted(args[i]));
    }
    values[i] = *value;
  }
  const auto [from, to, step] = values;
  // FROM has no upper check of its own: it is at most TO, and TO is at most 2147483647, once the
  // tests below have passed.
  if (from < lowest_desired_of(b)) {
    return failure(no_plan_below(b));
  }
  if (to > std::numeric_limits<std::int32_t>::max()) {
    return failure("TO is above 2147483647 Hz");
  }
  if (from > to) {
    return failure("FROM is above TO");
  }
  // with_action divides by the step to count the frequencies, so 0 must not get through.
  if (step < 1) {
    return failure("STEP is below 1");
  }
  sweep_args band;
  band.action = sweep_action::band;
  // Both casts keep the value, thanks to the range tests above. STEP stays wide: one larger than
  // the whole band is allowed and gives FROM alone.
  band.from = static_cast<std::int32_t>(from);
  band.to = static_cast<std::int32_t>(to);
  band.step = step;
  return band;
}

// The options, each by its long name and its one letter, if any.
enum class option {
  // The values are used as indexes, into known_options and into the arrays of given_options. The
  // options from clock on follow board_option_names, and version must stay last because
  // options_in_order takes the number of options from it.
  list,
  calibrate,
  format,
  name,
  output,
  clock,
  ppb,
  r1,
  base,
  center,
  bw,
  in_band,
  nearest,
  phase_bits,
  loop_bw,
  max_loop_spur,
  harmonics,
  harmonic_dbc,
  min_alias_offset,
  r1_range,
  ndiv_range,
  pfd_range,
  alternatives,
  hop,
  tones,
  max_offset_ppm,
  settle,
  phase_margin,
  layout,
  register_name,
  jobs,
  quiet,
  help,
  version
};
// One row of known_options. takes_value decides whether the next argument is consumed, both in
// read_options and in table_words, so a wrong flag would shift the reading of the arguments after
// it.
struct option_info {
  option id;
  std::string_view long_name;
  char letter; // 0 for none
  bool takes_value;
};
// In the order of option, which indexes it.
constexpr option_info known_options[] = {
    {option::list, "--list", 0, true},
    {option::calibrate, "--calibrate", 0, true},
    {option::format, "--format", 0, true},
    {option::name, "--name", 0, true},
    {option::output, "--output", 'o', true},
    {option::clock, "--clock", 0, true},
    {option::ppb, "--ppb", 0, true},
    {option::r1, "--r1", 0, true},
    {option::base, "--base", 0, true},
    {option::center, "--center", 0, true},
    {option::bw, "--bw", 0, true},
    {option::in_band, "--in-band", 0, false},
    {option::nearest, "--nearest", 0, false},
    {option::phase_bits, "--phase-bits", 0, true},
    {option::loop_bw, "--loop-bw", 0, true},
    {option::max_loop_spur, "--max-loop-spur", 0, true},
    {option::harmonics, "--harmonics", 0, true},
    {option::harmonic_dbc, "--harmonic-dbc", 0, true},
    {option::min_alias_offset, "--min-alias-offset", 0, true},
    {option::r1_range, "--r1-range", 0, true},
    {option::ndiv_range, "--ndiv-range", 0, true},
    {option::pfd_range, "--pfd-range", 0, true},
    {option::alternatives, "--alternatives", 0, true},
    {option::hop, "--hop", 0, false},
    {option::tones, "--tones", 0, true},
    {option::max_offset_ppm, "--max-offset-ppm", 0, true},
    {option::settle, "--settle", 0, true},
    {option::phase_margin, "--phase-margin", 0, true},
    {option::layout, "--layout", 0, true},
    {option::register_name, "--register", 0, true},
    {option::jobs, "--jobs", 'j', true},
    {option::quiet, "--quiet", 'q', false},
    {option::help, "--help", 'h', false},
    {option::version, "--version", 0, false},
};
constexpr std::size_t option_count = sizeof known_options / sizeof known_options[0];

// The board's options stand together, in the order of board_option.
constexpr option board_options_first = option::clock;

// Evaluated at compile time by the assertion below, so a misplaced row stops the build instead of
// storing one option's value under another.
constexpr bool options_in_order() {
  for (std::size_t i = 0; i < option_count; ++i) {
    if (static_cast<std::size_t>(known_options[i].id) != i) {
      return false;
    }
  }
  // planning_fault hands the board's values over by position, so the names must match
  // board_option_names one for one from board_options_first on.
  for (std::size_t i = 0; i < board_option_count; ++i) {
    if (known_options[static_cast<std::size_t>(board_options_first) + i].long_name !=
        board_option_names[i]) {
      return false;
    }
  }
  // The loop above sees only rows that exist. A row missing at the end leaves those in order and
  // shows up only in this count.
  return option_count == static_cast<std::size_t>(option::version) + 1;
}
static_assert(options_in_order(), "known_options lists every option, in the order of option");

// Matches whole names only, with no abbreviations, and a letter only as exactly two characters.
// The caller must therefore cut "-j8" to "-j" and "--jobs=8" to "--jobs" first. Returns null for
// an unknown name, otherwise a pointer into the constant table.
const option_info* find_option(std::string_view name) {
  for (const option_info& option_entry : known_options) {
    if (name == option_entry.long_name || (option_entry.letter != 0 && name.size() == 2 &&
                                           name[0] == '-' && name[1] == option_entry.letter)) {
      return &option_entry;
    }
  }
  return nullptr;
}

// The options as given, before their values are checked.
struct given_options {
  // Kept apart from value, since an option given with an empty value, as in "--output=", must
  // differ from one not given at all.
  bool given[option_count] = {};
  // Views into the caller's arguments, as are the operands: the text behind args must outlive this
  // struct. An option that was not given, or that takes no value, reads as an empty view.
  std::string_view value[option_count];
  std::vector<std::string_view> operands;
  std::string first_error; // empty for none

  bool has(option id) const { return given[static_cast<std::size_t>(id)]; }
  std::string_view of(option id) const { return value[static_cast<std::size_t>(id)]; }
};

// Goes on after a fault so that a later --help or --version is still seen, and leaves it to
// parse_sweep_args to decide whether the fault counts. Repeats are told by option and not by
// spelling, so "-j 4 --jobs 8" is a repeat.
given_options read_options(const std::vector<std::string_view>& args) {
  given_options read;
  const auto fail = [&](std::string message) {
    // Later faults are dropped: the message tells the leftmost one.
    if (read.first_error.empty()) {
      read.first_error = std::move(message);
    }
  };
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A negative number is not an operand: "-5" goes on as an option and ends as an unknown one,
    // unless "--" came before it.
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      read.operands.push_back(arg); // "-" alone is standard input, not an option
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    // "--name=value", "--name", "-x" or "-xvalue".
    const bool long_form = arg[1] == '-';
    // For "--jobs=8" split is 6, giving the name "--jobs" and the value "8"; for "-j8" it is 2,
    // giving "-j" and "8". "--jobs" alone yields npos and "-j" alone 2, neither below the
    // argument's size, so no value is attached.
    const std::size_t split = long_form ? arg.find('=') : 2;
    const std::string_view name = arg.substr(0, split);
    std::optional<std::string_view> value;
    if (split < arg.size()) {
      value = arg.substr(long_form ? split + 1 : split);
    }
    const option_info* known = find_option(name);
    if (known == nullptr) {
      fail("unknown option " + quoted(name));
      continue;
    }
    const auto id = static_cast<std::size_t>(known->id);
    // Letters cannot be bundled: "-qh" reads as -q with the value "h" and is refused here.
    if (!known->takes_value && value) {
      fail(std::string(known->long_name) + " takes no value");
    }
    if (known->takes_value && !value) {
      // Nothing is left to read, so the loop can end. The option is not marked as given.
      if (i + 1 == args.size()) {
        fail(std::string(known->long_name) + " needs a value");
        break;
      }
      // "--output --quiet" therefore names a file "--quiet" and does not set --quiet. table_words
      // must skip values in the same way.
      value = args[++i]; // whatever it looks like
    }
    if (read.given[id]) {
      fail(std::string(known->long_name) + " is given twice");
    }
    read.given[id] = true;
    // On a repeat the later value replaces the earlier one, which does no harm because the fault
    // is already recorded.
    read.value[id] = value.value_or(std::string_view{});
  }
  return read;
}

// The spur options into options, or what is wrong with them.
std::string read_spur_options(const given_options& read, sweep_args& options) {
  // Keeps "not given" apart from "given but empty", so that spur_options_of can judge an empty
  // value itself.
  const auto value_of = [&](option id) -> std::optional<std::string_view> {
    if (!read.has(id)) {
      return std::nullopt;
    }
    return read.of(id);
  };
  spur_option_names names;
  names.nearest = nearest_or_hop;
  // Reads options.nearest and options.hop, so planning_fault must have run. Whether --settle is
  // given is passed along too, as a further use of the loop's options.
  spur_choice choice =
      spur_options_of(value_of(option::phase_bits), value_of(option::loop_bw),
                      value_of(option::max_loop_spur), options.nearest || options.hop,
                      {value_of(option::harmonics), value_of(option::harmonic_dbc),
                       value_of(option::min_alias_offset)},
                      names, {"--settle", read.has(option::settle)});
  if (!choice.error.empty()) {
    return std::move(choice.error);
  }
  options.spurs = std::move(choice);
  // A table's bandwidth serves the loop's spur columns or the aliases'
  // level in the loop: beside --harmonics alone nothing would use it.
  if (options.spurs.loop_bw_hz && options.spurs.phase_bits == 0 && !options.spurs.harmonic_dbc &&
      !read.has(option::settle)) {
    return "--loop-bw is used by --phase-bits, --harmonic-dbc or --settle: give one, or no "
           "--loop-bw";
  }
  // A C table has no place for the columns; only a limit changes its rows.
  const bool limited = options.spurs.max_loop_spur || options.spurs.min_alias_offset_hz;
  // Either limit lets both options through: "--format c" with --phase-bits is refused on its own
  // but accepted beside --max-loop-spur. The format must already have been set by output_fault.
  if (options.format == sweep_format::c && !limited) {
    if (options.spurs.phase_bits != 0) {
      return "--phase-bits adds CSV columns, and a C table has none for them";
    }
    if (options.spurs.harmonics != 0) {
      return "--harmonics adds CSV columns, and a C table has none for them";
    }
  }
  return {};
}

// The search's options into options, or what is wrong with them.
std::string read_search_options(const given_options& read, sweep_args& options) {
  const auto value_of = [&](option id) -> std::optional<std::string_view> {
    if (!read.has(id)) {
      return std::nullopt;
    }
    return read.of(id);
  };
  // The ranges are checked against the chosen board, so plan_board must be set before this call.
  search_choice choice =
      search_options_of({value_of(option::r1_range), value_of(option::ndiv_range),
                         value_of(option::pfd_range), value_of(option::alternatives)},
                        options.plan_board, options.nearest || options.hop, nearest_or_hop);
  if (!choice.error.empty()) {
    return std::move(choice.error);
  }
  options.searched = choice.chosen;
  options.r1_column = choice.r1_column;
  options.alternatives = choice.alternatives;
  // A count of 0 means that no alternatives were asked for, which is why the tests here look at
  // the number and not at whether the option was given.
  if (options.alternatives != 0 && options.hop) {
    return "--alternatives ranks each frequency's settings, and --hop writes one divider for all: "
           "give one of them";
  }
  if (options.alternatives != 0 && options.format == sweep_format::c) {
    return "--alternatives writes several rows a frequency, and a C table has one";
  }
  if (options.alternatives != 0 && read.has(option::calibrate)) {
    return "--calibrate fits the plans themselves: no --alternatives";
  }
  return {};
}

} // namespace

// Returns the arguments without --jobs, --quiet, --output and their values, in their original
// order: "--jobs 8 FROM TO" and "-j8 FROM TO" both become "FROM TO". It walks the arguments by the
// same rules as read_options, and the two must stay in step, or a value could be taken for an
// option. It reports no faults; unknown options are kept as they are.
std::vector<std::string_view> table_words(const std::vector<std::string_view>& args) {
  std::vector<std::string_view> kept;
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      kept.push_back(arg);
      continue;
    }
    // The "--" itself is kept, since no table row matches it, and the words after it are kept as
    // operands.
    options_end = arg == "--";
    const bool long_form = arg[1] == '-';
    const std::size_t split = long_form ? arg.find('=') : 2;
    const option_info* known = find_option(arg.substr(0, split));
    const bool leaves_table_as_is =
        known != nullptr &&
        (known->id == option::jobs || known->id == option::quiet || known->id == option::output);
    // An option's value, where it is the next argument, goes with it,
    // whatever it looks like.
    const bool value_next =
        known != nullptr && known->takes_value && split >= arg.size() && i + 1 < args.size();
    // A kept option takes its separate value along, and a dropped one skips it. A value joined on,
    // as in "--jobs=8", is part of the same word and needs no step of its own.
    if (!leaves_table_as_is) {
      kept.push_back(arg);
      if (value_next) {
        kept.push_back(args[++i]);
      }
    } else if (value_next) {
      ++i;
    }
  }
  return kept;
}

namespace {

// --format, --name and --output into options; the first fault, or "".
std::string output_fault(const given_options& read, sweep_args& options) {
  // All options have been read by now, so the format is settled before --name is judged, whichever
  // came first on the command line.
  if (read.has(option::format)) {
    const std::string_view format = read.of(option::format);
    if (format == "csv") {
      options.format = sweep_format::csv;
    } else if (format == "c") {
      options.format = sweep_format::c;
    } else if (format == "jsonl") {
      options.format = sweep_format::jsonl;
    } else if (format == "hex") {
      options.format = sweep_format::hex;
    } else {
      return "unknown format " + quoted(format) + " (csv, c, jsonl or hex)";
    }
  }
  if (read.has(option::name)) {
    if (options.format != sweep_format::c) {
      return "--name names a C table: give --format c";
    }
    const std::string fault = c_name_fault(read.of(option::name));
    // The fault comes back as a phrase that fits between "--name" and the quoted name; an empty
    // one means the name can be used.
    if (!fault.empty()) {
      return "--name " + fault + ": " + quoted(read.of(option::name));
    }
    options.name = std::string(read.of(option::name));
  }
  if (read.has(option::output)) {
    if (read.of(option::output).empty()) {
      return "--output needs a file name";
    }
    options.output = std::string(read.of(option::output));
  }
  return {};
}

// The board's options, --in-band, --nearest and --jobs into options; the
// first fault, or "".
std::string planning_fault(const given_options& read, sweep_args& options) {
  board_option_values board_values;
  // Copies by position, which options_in_order has proved right at compile time. Entries of
  // options not given are left untouched for board_from_options.
  for (std::size_t i = 0; i < board_option_count; ++i) {
    const auto id = static_cast<std::size_t>(board_options_first) + i;
    if (read.given[id]) {
      board_values[i] = read.value[id];
    }
  }
  board_choice choice = board_from_options(board_values);
  if (!choice.error.empty()) {
    return std::move(choice.error);
  }
  options.plan_board = choice.chosen;
  options.in_band = read.has(option::in_band);
  options.nearest = read.has(option::nearest);
  options.hop = read.has(option::hop);
  if (options.hop && options.nearest) {
    return "--hop chooses one divider for the whole set, and --nearest one for each frequency: "
           "give one of them";
  }
  // Happens whatever the format, whereas a --name given by the user needs --format c and was
  // stored by output_fault.
  if (options.hop && !read.has(option::name)) {
    options.name = std::string(default_hop_name);
  }
  if (read.has(option::jobs)) {
    // The range test makes the cast to unsigned below exact: 0 and 65 are refused, 1 and 64
    // accepted.
    const std::optional<std::int64_t> jobs = plain_number(read.of(option::jobs));
    if (!jobs || *jobs < 1 || *jobs > 64) {
      return "--jobs is not a number of threads from 1 to 64: " + quoted(read.of(option::jobs));
    }
    options.jobs = static_cast<unsigned>(*jobs);
  }
  return {};
}

// --max-offset-ppm into options; the fault, or "".
std::string offset_limit_fault(const given_options& read, sweep_args& options) {
  if (!read.has(option::max_offset_ppm)) {
    return {};
  }
  const std::string_view text = read.of(option::max_offset_ppm);
  // Reads up to 9 digits before the point and 3 after it, as whole thousandths of a ppm: "2.5"
  // becomes 2500.
  const fixed_point_number ppm = fixed_point(text, 3, 9, false);
  if (ppm.fault == fixed_point_fault::too_many_digits) {
    return "--max-offset-ppm has too many digits, the most is 999999999.999 ppm: " + quoted(text);
  }
  if (ppm.fault != fixed_point_fault::none || ppm.units == 0) {
    return "--max-offset-ppm is not a number of ppm above 0, up to 3 decimals: " + quoted(text);
  }
  // Comes after the checks of the value, so a malformed number is reported even when --calibrate
  // is missing too.
  if (!read.has(option::calibrate)) {
    return "--max-offset-ppm bounds a fitted clock: give --calibrate";
  }
  options.max_offset_milli_ppm = ppm.units;
  return {};
}

// --settle HZ and --phase-margin DEG into options, read by their reader,
// and what the sweep's other options refuse of them; the fault, or "".
std::string settle_fault(const given_options& read, sweep_args& options) {
  const auto given = [&read](option o) {
    return read.has(o) ? std::optional<std::string_view>(read.of(o)) : std::nullopt;
  };
  // Needs to know whether a loop bandwidth was given, so read_spur_options must have filled
  // options.spurs first.
  const settle_choice choice = settle_options_of(given(option::settle), given(option::phase_margin),
                                                 options.spurs.loop_bw_hz.has_value());
  // Without a tolerance there is nothing to store, and the error returned is then empty, which the
  // caller takes as no fault.
  if (!choice.error.empty() || !choice.tolerance_hz) {
    return choice.error;
  }
  if (read.has(option::calibrate)) {
    return "--calibrate writes rows of its own: no --settle";
  }
  if (read.has(option::alternatives)) {
    return "--settle times each row's step from the row before, and alternatives are not a "
           "step: no --alternatives";
  }
  // Unlike the spur columns, settling is let through for a C table when --hop is given.
  if (options.format == sweep_format::c && !options.hop) {
    return "--settle adds CSV columns, and a C table has none for them";
  }
  options.settle_hz = choice.tolerance_hz;
  options.phase_margin_deg = choice.phase_margin_deg;
  return {};
}

// --tones BASE:STEP:COUNT into tones; the fault, or "".
std::string tones_fault(std::string_view text, const board& b, tone_set& tones) {
  // Works in whole microhertz, so that sums are exact. "100000000:25000:4" gives a base of
  // 100000000000000, a step of 25000000000 and a count of 4, with the last tone three steps up at
  // 100075000000000. tones is written only once every test has passed.
  const std::size_t first = text.find(':');
  const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
  const auto not_tones = [&text] {
    return "--tones is not BASE:STEP:COUNT, BASE and STEP in hertz with up to 6 decimals: " +
           quoted(text);
  };
  // Covers both too few colons, as second is npos when either is missing, and a third one.
  if (second == std::string_view::npos || text.find(':', second + 1) != std::string_view::npos) {
    return not_tones();
  }
  // Six decimals make the units microhertz, and ten digits before the point are enough to write
  // 2147483647.
  const fixed_point_number base = fixed_point(text.substr(0, first), 6, 10, false);
  const fixed_point_number step =
      fixed_point(text.substr(first + 1, second - first - 1), 6, 10, false);
  const std::optional<std::int64_t> count = plain_number(text.substr(second + 1));
  // A well-formed BASE or STEP of more digits than the reader takes is a
  // set that reaches too high, not a malformed one (a STEP beside a COUNT
  // of 1 is no step at all).
  const bool base_large = base.fault == fixed_point_fault::too_many_digits;
  const bool step_large = step.fault == fixed_point_fault::too_many_digits;
  if ((base.fault != fixed_point_fault::none && !base_large) ||
      (step.fault != fixed_point_fault::none && !step_large) || !count) {
    return not_tones();
  }
  // COUNT is bounded before it multiplies STEP below. If hop_values_max is raised, that product
  // must still fit 64 bits with a STEP of up to 16 digits in microhertz.
  if (*count < 1 || *count > static_cast<std::int64_t>(hop_values_max)) {
    return "--tones has a COUNT outside 1 to " + hop_values_max_text() + ": " + quoted(text);
  }
  constexpr std::int64_t highest = hop_value_most_microhertz;
  // Returns before the units of a number with too many digits are used. Only a STEP beside a COUNT
  // of 1 goes on, and it is taken as 0.
  if (base_large || (step_large && *count > 1)) {
    return "--tones reaches above 2147483647 Hz: " + quoted(text);
  }
  const std::int64_t step_units = step_large ? 0 : step.units;
  // "100000000:0:1" is a valid set of one tone; with a COUNT of 2 the same tone would come twice.
  if (step_units == 0 && *count > 1) {
    return "--tones has a STEP of 0 and more than one tone: " + quoted(text);
  }
  // The first test keeps the subtraction from going negative. With four tones, three steps must
  // fit between BASE and the limit, and a last tone exactly on the limit is accepted.
  if (base.units > highest || step_units * (*count - 1) > highest - base.units) {
    return "--tones reaches above 2147483647 Hz: " + quoted(text);
  }
  // Widened before the multiplication, because a frequency in microhertz does not fit 32 bits.
  if (base.units < std::int64_t{lowest_desired_of(b)} * 1'000'000) {
    return "--tones starts below the lowest frequency with a plan: " + no_plan_below(b);
  }
  tones = {base.units, step_units, *count};
  return {};
}

// --layout FILE into options, and what the other options refuse of it;
// the fault, or "". The file is read when the run starts.
std::string layout_fault(const given_options& read, sweep_args& options) {
  // Runs after the other stages because it reads in_band, the spur choice, settle_hz and
  // alternatives as they stored them.
  if (read.has(option::register_name) && options.format != sweep_format::hex) {
    return "--register names the register --format hex writes: give --format hex";
  }
  if (options.format == sweep_format::hex) {
    if (!read.has(option::layout)) {
      return "--format hex writes a register's words: give --layout";
    }
    // One word a line, and nothing else.
    if (options.in_band || options.spurs.phase_bits != 0 || options.spurs.harmonics != 0 ||
        options.settle_hz) {
      return "--format hex writes one register's words, and has no columns for --in-band, "
             "--phase-bits, --harmonics or --settle";
    }
    if (options.alternatives != 0) {
      return "--format hex writes a word a frequency, and --alternatives several: give one of "
             "them";
    }
    // An empty name is refused so that an empty register_name can stand for "no --register", which
    // is what the assignment below stores in that case.
    if (read.has(option::register_name) && read.of(option::register_name).empty()) {
      return "--register needs a register's name";
    }
    options.register_name = std::string(read.of(option::register_name));
  }
  // With --format hex a missing layout was refused above, so this exit is for the other formats,
  // where --layout is optional.
  if (!read.has(option::layout)) {
    return {};
  }
  if (read.of(option::layout).empty()) {
    return "--layout needs a file name, or - for standard input";
  }
  if (read.has(option::calibrate)) {
    return "--calibrate writes rows of its own: no --layout";
  }
  // Standard input can be read through only once, so one of the two would find nothing left.
  if (read.has(option::list) && read.of(option::list) == "-" && read.of(option::layout) == "-") {
    return "--list and --layout cannot both read standard input";
  }
  options.layout = std::string(read.of(option::layout));
  return {};
}

// What the run does, --calibrate, --list or a band, with options as read
// so far.
sweep_args with_action(const given_options& read, sweep_args options) {
  // Takes options by value and returns them completed, or a separate failure result. The actions
  // are tried in the order --tones, --calibrate, --list, band, and each refuses the inputs of the
  // others.
  if (read.has(option::tones) && !options.hop) {
    return failure("--tones needs --hop");
  }
  if (options.hop && read.has(option::calibrate)) {
    return failure("--calibrate writes rows of its own: no --hop");
  }
  // --calibrate need not be refused here: --tones requires --hop, and --hop beside --calibrate has
  // already failed.
  if (read.has(option::tones)) {
    if (read.has(option::list) || !read.operands.empty()) {
      return failure("--tones takes no --list, FROM, TO or STEP");
    }
    const std::string fault =
        tones_fault(read.of(option::tones), options.plan_board, options.tones);
    if (!fault.empty()) {
      return failure(fault);
    }
    options.action = sweep_action::tones;
    return options;
  }
  if (read.has(option::calibrate)) {
    if (read.of(option::calibrate).empty()) {
      return failure("--calibrate needs a file name, or - for standard input");
    }
    if (read.has(option::list) || !read.operands.empty()) {
      return failure("--calibrate takes no --list, FROM, TO or STEP");
    }
    // Tests whether --format was given and not what it says, so even "--format csv" is refused.
    if (read.has(option::format) || read.has(option::in_band)) {
      return failure("--calibrate writes rows of its own: no --format or --in-band");
    }
    // A limit changes the plans the readings came from: the fit is of the
    // rule's plans alone, and says so rather than calling the limit a column.
    if (options.spurs.max_loop_spur || options.spurs.min_alias_offset_hz) {
      return failure(std::string("--calibrate fits the plans of the rule alone: readings planned "
                                 "under ") +
                     (options.spurs.max_loop_spur ? "--max-loop-spur" : "--min-alias-offset") +
                     " cannot be fitted");
    }
    if (options.spurs.phase_bits != 0) {
      return failure("--calibrate writes rows of its own: no --phase-bits");
    }
    if (options.spurs.harmonics != 0) {
      return failure("--calibrate writes rows of its own: no --harmonics");
    }
    options.action = sweep_action::calibrate;
    // The readings' file travels in the same field as the file of --list; action tells which of
    // the two it is.
    options.list = std::string(read.of(option::calibrate));
    return options;
  }
  if (read.has(option::list)) {
    if (read.of(option::list).empty()) {
      return failure("--list needs a file name, or - for standard input");
    }
    if (!read.operands.empty()) {
      return failure("--list takes no FROM, TO or STEP");
    }
    options.action = sweep_action::list;
    options.list = std::string(read.of(option::list));
    return options;
  }
  sweep_args band = parse_band(read.operands, options.plan_board);
  // The band result carries only the range or an error. On success its numbers are copied over,
  // since returning it would lose the options read so far.
  if (band.action != sweep_action::band) {
    return band;
  }
  options.action = sweep_action::band;
  options.from = band.from;
  options.to = band.to;
  options.step = band.step;
  // Both ends count, and the last frequency may fall short of TO: 100000000 to 100000090 in steps
  // of 25 is 90 / 25 + 1 = 4 frequencies. The 64-bit start keeps the difference and the added 1
  // from overflowing.
  const std::int64_t count = (std::int64_t{band.to} - band.from) / band.step + 1;
  if (options.hop && count > static_cast<std::int64_t>(hop_values_max)) {
    return failure("--hop holds at most " + hop_values_max_text() +
                   " frequencies, and the band has " + std::to_string(count));
  }
  return options;
}

} // namespace

// Returns a result with error set on the first fault and otherwise one ready to run. No file is
// opened here: names are only checked and stored.
sweep_args parse_sweep_args(const std::vector<std::string_view>& args) {
  const given_options read = read_options(args);
  sweep_args options;
  // Answered before first_error is looked at, so --help works beside an unknown option or a bad
  // value, and it wins over --version.
  if (read.has(option::help)) {
    options.action = sweep_action::help;
    return options;
  }
  if (read.has(option::version)) {
    options.action = sweep_action::version;
    return options;
  }
  if (!read.first_error.empty()) {
    return failure(read.first_error);
  }
  options.quiet = read.has(option::quiet);
  // The stages in the order their faults are told.
  std::string fault = output_fault(read, options);
  // A stage runs only if those before it found no fault, so it can rely on what they stored.
  // output_fault sets the format that the spur and search stages read, planning_fault the board,
  // --nearest and --hop, and read_spur_options the loop bandwidth that settle_fault needs.
  if (fault.empty()) {
    fault = planning_fault(read, options);
  }
  if (fault.empty()) {
    fault = read_spur_options(read, options);
  }
  if (fault.empty()) {
    fault = read_search_options(read, options);
  }
  // Checked here because the format and --in-band are stored by different stages. The same clash
  // with --format hex is left to layout_fault.
  if (fault.empty() && options.in_band && options.format == sweep_format::c) {
    fault = "--in-band adds a CSV column, and a C table has none for it";
  }
  if (fault.empty()) {
    fault = offset_limit_fault(read, options);
  }
  if (fault.empty()) {
    fault = settle_fault(read, options);
  }
  if (fault.empty()) {
    fault = layout_fault(read, options);
  }
  if (!fault.empty()) {
    return failure(std::move(fault));
  }
  return with_action(read, std::move(options));
}

} // namespace synthplan
