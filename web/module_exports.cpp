// The page's WebAssembly module: synthplan's own plan, six-decimal text,
// command run and sweep, the rows' readers (boards, spur and alias options,
// readings), a band's error columns, spurs, aliases and the search's
// settings, compiled from the library's, the rows', the command's and the
// sweep's sources, so the page shows the digits and writes the tables that
// the commands and the firmware do.
//
// The module keeps no state between calls, and imports only the WASI
// stream calls that libc++ makes when it aborts (page.js answers them). The
// page takes its buffers from web_alloc and frees them, and the text the
// module writes for it, with web_free.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <synthplan/alias.hpp>
#include <synthplan/plan.h>
#include <synthplan/plan.hpp>
#include <synthplan/search.hpp>
#include <synthplan/settle.hpp>
#include <synthplan/spur.hpp>

#include <synthplan/detail/c_board.hpp>

#include "cli/parse_desired.hpp"
#include "cli/report.hpp"
#include "cli/run.hpp"
#include "io/string_sink.hpp"
#include "rows/formats/alias_columns.hpp"
#include "rows/formats/calibration_text.hpp"
#include "rows/formats/spur_columns.hpp"
#include "rows/kernels/band_plans.hpp"
#include "rows/kernels/search_cost.hpp"
#include "rows/options/board_options.hpp"
#include "rows/options/calibration.hpp"
#include "rows/options/layout_reader.hpp"
#include "rows/options/list_parser.hpp"
#include "rows/options/rule_options.hpp"
#include "rows/options/search_options.hpp"
#include "rows/options/spur_options.hpp"
#include "rows/text/numbers.hpp"
#include "rows/text/quote.hpp"
#include "sweep/memory_system.hpp"
#include "sweep/run.hpp"

namespace {

// Text that the module hands the page: bytes from malloc, which the page
// reads and then gives to web_free.
struct web_text {
  char* data;
  std::uint32_t size;
};
static_assert(sizeof(web_text) == 8, "the page reads a web_text as two 32-bit words");

// A copy of text for the page; no bytes (a null pointer) where there is no
// memory for it, as a full disk fails the commands' writes.
web_text to_page(std::string_view text) {
  char* data = static_cast<char*>(std::malloc(text.size() + 1));
  if (data == nullptr) {
    return {nullptr, 0};
  }
  std::memcpy(data, text.data(), text.size());
  return {data, static_cast<std::uint32_t>(text.size())};
}

// One of the page's fields: its bytes, and whether it holds any.
struct web_field {
  const char* data;
  std::uint32_t size;
  std::int32_t given;
};
static_assert(sizeof(web_field) == 12, "the page writes a web_field as three 32-bit words");

std::optional<std::string_view> argument_of(const char* argument, std::uint32_t size,
                                            std::int32_t given) {
  if (given == 0) {
    return std::nullopt;
  }
  return std::string_view{argument, size};
}

// Arguments laid out one after another, each its size (4 bytes, lowest
// first) and then its bytes: whatever a field holds, a NUL or another
// option's text among it, is that one argument, which its reader judges.
// What does not fit the layout ends the list.
std::vector<std::string_view> arguments_of(const char* text, std::uint32_t size) {
  std::vector<std::string_view> args;
  std::size_t at = 0;
  while (size - at >= 4) {
    std::uint32_t length = 0;
    for (int i = 3; i >= 0; --i) {
      length = length << 8 | static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
    }
    at += 4;
    if (length > size - at) {
      break;
    }
    args.emplace_back(text + at, length);
    at += length;
  }
  return args;
}

// The page's board, as the C interface lays it out, or the nominal one.
synthplan_board board_or_nominal(const synthplan_board* b) {
  return b != nullptr ? *b : synthplan_board SYNTHPLAN_NOMINAL_BOARD;
}

// The page's spur fields as read: the phase width (0 for none), and the
// loop bandwidth and the plot's limit where given (has_ 1).
struct web_spur_options {
  std::int32_t phase_bits;
  std::int32_t has_loop;
  double loop_bw_hz;
  std::int32_t has_limit;
  std::int32_t unused;
  double limit_dbc;
  // The DAC's harmonics (0 for none), their level where given, and the
  // nearest rule's minimum alias offset where given.
  std::int32_t harmonics;
  std::int32_t has_level;
  double harmonic_dbc;
  std::int32_t has_min_alias;
  std::int32_t unused_too;
  double min_alias_hz;
};

// What the plans of one pixel column of the page's plot span.
struct error_column {
  double in_low, in_high;   // pllout - desired of the plans whose ddsout is in the band
  double out_low, out_high; // and of those outside it
  std::int32_t in_count, out_count;
  std::int32_t ndiv_first, ndiv_last; // of the column's first and last plan
  std::int32_t spur_count;            // plans whose in-loop spur is above the limit
  std::int32_t desired_last;          // the column's last plan's desired frequency
};

// What web_calibrate hands the page: the fitted clock, the fit's summary
// and warnings as sentences, or why there is no fit.
struct web_calibration {
  std::int64_t fitted_millihertz;
  web_text summary, warnings, error;
};

// The spur fields of a plan, as the sweep's four spur columns hold them
// (each "" where there is no such spur), and its alias fields, as the
// three alias columns hold them (the level "" outside the loop or without
// one): the page reads each field, splitting no text.
struct web_spurs_record {
  web_text dds_offset, dds_level, loop_offset, loop_level;
};
struct web_aliases_record {
  web_text harmonic, offset, level;
};

// One field of a record the page reads: its name on the page, where it lies,
// and its kind (0 an integer, 1 a double, 2 a web_text).
struct record_field {
  const char* name;
  std::size_t offset, size;
  int kind;
};

#define SYNTHPLAN_FIELD(record, field, name, kind)                                                 \
  record_field { name, offsetof(record, field), sizeof(record::field), kind }
constexpr record_field plan_fields[] = {
    SYNTHPLAN_FIELD(synthplan_plan, desired, "desired", 0),
    SYNTHPLAN_FIELD(synthplan_plan, ftwbase, "ftwbase", 0),
    SYNTHPLAN_FIELD(synthplan_plan, ftwwant, "ftwwant", 0),
    SYNTHPLAN_FIELD(synthplan_plan, ftwscaled, "ftwscaled", 0),
    SYNTHPLAN_FIELD(synthplan_plan, ndiv, "ndiv", 0),
    SYNTHPLAN_FIELD(synthplan_plan, ftw, "ftw", 0),
    SYNTHPLAN_FIELD(synthplan_plan, ddsout, "ddsout", 1),
    SYNTHPLAN_FIELD(synthplan_plan, pllout, "pllout", 1),
};
constexpr record_field column_fields[] = {
    SYNTHPLAN_FIELD(error_column, in_low, "inLow", 1),
    SYNTHPLAN_FIELD(error_column, in_high, "inHigh", 1),
    SYNTHPLAN_FIELD(error_column, out_low, "outLow", 1),
    SYNTHPLAN_FIELD(error_column, out_high, "outHigh", 1),
    SYNTHPLAN_FIELD(error_column, in_count, "inCount", 0),
    SYNTHPLAN_FIELD(error_column, out_count, "outCount", 0),
    SYNTHPLAN_FIELD(error_column, ndiv_first, "ndivFirst", 0),
    SYNTHPLAN_FIELD(error_column, ndiv_last, "ndivLast", 0),
    SYNTHPLAN_FIELD(error_column, spur_count, "spurCount", 0),
    SYNTHPLAN_FIELD(error_column, desired_last, "desiredLast", 0),
};
constexpr record_field board_fields[] = {
    SYNTHPLAN_FIELD(synthplan_board, r1, "r1", 0),
};
constexpr record_field calibration_fields[] = {
    SYNTHPLAN_FIELD(web_calibration, fitted_millihertz, "fitted", 0),
    SYNTHPLAN_FIELD(web_calibration, summary, "summary", 2),
    SYNTHPLAN_FIELD(web_calibration, warnings, "warnings", 2),
    SYNTHPLAN_FIELD(web_calibration, error, "error", 2),
};
constexpr record_field spurs_fields[] = {
    SYNTHPLAN_FIELD(web_spurs_record, dds_offset, "ddsOffset", 2),
    SYNTHPLAN_FIELD(web_spurs_record, dds_level, "ddsLevel", 2),
    SYNTHPLAN_FIELD(web_spurs_record, loop_offset, "loopOffset", 2),
    SYNTHPLAN_FIELD(web_spurs_record, loop_level, "loopLevel", 2),
};
constexpr record_field aliases_fields[] = {
    SYNTHPLAN_FIELD(web_aliases_record, harmonic, "harmonic", 2),
    SYNTHPLAN_FIELD(web_aliases_record, offset, "offset", 2),
    SYNTHPLAN_FIELD(web_aliases_record, level, "level", 2),
};
#undef SYNTHPLAN_FIELD

// The fields of columns as the rows write them, each after its comma, into
// the count texts at out (a field past the last "").
void columns_to_page(std::string_view columns, web_text* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view field;
    if (!columns.empty()) {
      columns.remove_prefix(1); // the comma
      field = columns.substr(0, columns.find(','));
      columns.remove_prefix(field.size());
    }
    out[i] = to_page(field);
  }
}

// "name":{"size":N}, a record the page only makes room for or copies; with
// fields, "name":{"size":N,"fields":{"field":[offset,size,kind],...}}, a
// record whose fields the page reads.
std::string record_layout(std::string_view name, std::size_t size,
                          const record_field* fields = nullptr, std::size_t count = 0) {
  std::string text = "\"" + std::string(name) + "\":{\"size\":" + std::to_string(size);
  if (count != 0) {
    text += ",\"fields\":{";
    for (std::size_t i = 0; i < count; ++i) {
      text += (i == 0 ? "\"" : ",\"") + std::string(fields[i].name) + "\":[" +
              std::to_string(fields[i].offset) + "," + std::to_string(fields[i].size) + "," +
              std::to_string(fields[i].kind) + "]";
    }
    text += "}";
  }
  return text + "}";
}

// The spur and alias options that spurs (null: none) hold, as the rows'
// readers made them: a limit only with what it needs (a phase width and a
// bandwidth, or harmonics).
synthplan::spur_choice choice_of(const web_spur_options* spurs) {
  synthplan::spur_choice choice;
  if (spurs == nullptr) {
    return choice;
  }
  choice.phase_bits = spurs->phase_bits;
  if (spurs->has_loop != 0) {
    choice.loop_bw_hz = spurs->loop_bw_hz;
  }
  if (spurs->phase_bits != 0 && spurs->has_loop != 0 && spurs->has_limit != 0) {
    choice.max_loop_spur = spurs->limit_dbc;
  }
  choice.harmonics = spurs->harmonics;
  if (spurs->has_level != 0) {
    choice.harmonic_dbc = spurs->harmonic_dbc;
  }
  if (spurs->harmonics != 0 && spurs->has_min_alias != 0) {
    choice.min_alias_offset_hz = spurs->min_alias_hz;
  }
  return choice;
}

// The rule the page asks: the ordinary one, or the nearest (nearest != 0),
// under the limits spurs hold where they hold them.
synthplan::rule rule_of(std::int32_t nearest, const web_spur_options* spurs) {
  return synthplan::rule_of(nearest != 0, choice_of(spurs));
}

// The plan of desired on b under rule r; none below b's lowest.
std::optional<synthplan::plan> plan_of(const synthplan::planner& board_planner,
                                       const synthplan::rule& r, std::int32_t desired) {
  if (desired < synthplan::lowest_desired_of(board_planner.board_of())) {
    return std::nullopt;
  }
  return synthplan::plan_under(board_planner, r, desired);
}

// About how many settings a plan of desired weighs by the nearest rule on
// b: the dividers that put its DDS in band, d * r1 / high to d * r1 / low,
// at most the rule's window of 65,536; 1 by the ordinary rule. An estimate,
// for the page's bound on a plot's work.
double candidates_of(const synthplan::board& b, std::int64_t desired, bool nearest) {
  if (!nearest) {
    return 1;
  }
  const double center = 1000.0 * b.ddscenter, half = 500.0 * b.ddsbw;
  const double scaled = static_cast<double>(desired) * b.r1;
  const double dividers =
      center - half <= 0 ? 65536 : scaled / (center - half) - scaled / (center + half);
  return 2 + std::min(dividers, 65536.0);
}

// text with the sweep's name taken off the start of each line that has it.
std::string without_program(const std::string& text) {
  const std::string prefix = std::string(synthplan::sweep_program) + ": ";
  std::string reasons;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
    const std::string_view line(text.data() + at, end - at);
    reasons.append(line.substr(0, prefix.size()) == prefix ? line.substr(prefix.size()) : line);
    at = end;
  }
  return reasons;
}

// The search over the r1 range field's text (A:B as the sweep's reader
// takes it) on b, or b's own r1 alone where the field holds none it takes.
synthplan::search search_of_range(std::string_view range, const synthplan::board& b) {
  const synthplan::range_value r1 = synthplan::range_of(range, 0, 10);
  constexpr std::int64_t top = std::numeric_limits<std::int32_t>::max();
  return r1.fault == synthplan::fixed_point_fault::none
             ? synthplan::search{static_cast<std::int32_t>(std::min(r1.low, top)),
                                 static_cast<std::int32_t>(std::min(r1.high, top))}
             : synthplan::search{b.r1, b.r1};
}

// The page's words for what the sweep and the readers say, so that the
// page shows a message as it comes.

// The digits after prefix at the start of text and the rest after their
// colon, or none.
std::optional<std::pair<std::string_view, std::string_view>> numbered(std::string_view text,
                                                                      std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) {
    return std::nullopt;
  }
  const std::string_view rest = text.substr(prefix.size());
  const std::size_t digits = rest.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string_view::npos || rest[digits] != ':') {
    return std::nullopt;
  }
  return std::pair{rest.substr(0, digits), rest.substr(digits + 1)};
}

// A sweep's message, its first line: a list's line (the sweep reads the
// list as standard input) "Line N:", the list itself "The list".
std::string sweep_message(std::string_view err) {
  const std::string_view line = err.substr(0, err.find('\n'));
  constexpr std::string_view input = "standard input";
  if (const auto at = numbered(line, std::string(input) + ":")) {
    return "Line " + std::string(at->first) + ":" + std::string(at->second);
  }
  if (line.substr(0, input.size() + 1) == std::string(input) + " ") {
    return "The list " + std::string(line.substr(input.size() + 1));
  }
  return std::string(line);
}

// Why readings named name give no fit: their line as "line N: ...", none
// at all as what to type.
std::string readings_message(std::string_view error, std::string_view name) {
  if (const auto at = numbered(error, std::string(name) + ":")) {
    const std::string_view rest = at->second.substr(at->second.substr(0, 1) == " " ? 1 : 0);
    return "line " + std::string(at->first) + ": " + std::string(rest);
  }
  if (error == std::string(name) + " has no readings") {
    return "no readings yet: one a line, the frequency planned and its reading";
  }
  const std::string named = std::string(name) + ": ";
  return std::string(error.substr(0, named.size()) == named ? error.substr(named.size()) : error);
}

// The fit's warnings as sentences, "Warning: ...", a reading's line as
// "line N".
std::string warnings_text(const std::vector<std::string>& warnings, std::string_view name) {
  const std::string of = " of " + std::string(name);
  std::string text;
  for (const std::string& warning : warnings) {
    std::string sentence =
        warning.substr(0, 9) == "warning: " ? "Warning: " + warning.substr(9) : warning;
    for (std::size_t at = sentence.find(of); at != std::string::npos; at = sentence.find(of, at)) {
      sentence.erase(at, of.size());
    }
    text += (text.empty() ? "" : " ") + sentence + ".";
  }
  return text;
}

} // namespace

extern "C" {

// A message of the sweep's, from the module's run or readers, as the page
// shows it (sweep_message) into *out.
void web_message(const char* text, std::uint32_t size, web_text* out) {
  *out = to_page(sweep_message({text, size}));
}

// The frequency error of a step of step_hz through the loop of loop_bw_hz
// and phase_margin_deg (output less target, as step_error_hz gives it) at
// count times (count >= 2) evenly from 0 to until_s, into out: count, or 0
// for a loop, step or time the model refuses.
std::int32_t web_step_error(double loop_bw_hz, double phase_margin_deg, double step_hz,
                            double until_s, std::int32_t count, double* out) {
  if (count < 2 || !(until_s > 0)) {
    return 0;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    const std::optional<double> e =
        synthplan::step_error_hz(loop_bw_hz, phase_margin_deg, step_hz, until_s * i / (count - 1));
    if (!e) {
      return 0;
    }
    out[i] = *e;
  }
  return count;
}

// value as short_decimal writes it (six decimals, the trailing zeros left
// out), a zero unsigned, into *out: a plot's tick.
void web_short_decimal(double value, web_text* out) {
  const std::string text = synthplan::short_decimal(value);
  *out = to_page(text == "-0" ? "0" : text);
}

// Why a searched sweep's rows took the fallback, from its standard error
// (size bytes), as its note names the first such row's reason, into *out;
// "" where every row kept a setting.
void web_fallback_reason(const char* err, std::uint32_t size, web_text* out) {
  const std::string_view text(err, size);
  constexpr std::string_view first = " the first ", ends = "; their rows are";
  const std::size_t note = text.find(" frequencies have no setting the search keeps,");
  const std::size_t from = note == std::string_view::npos ? note : text.find(first, note);
  const std::size_t colon = from == std::string_view::npos ? from : text.find(" Hz: ", from);
  const std::size_t to = colon == std::string_view::npos ? colon : text.find(ends, colon);
  *out = to_page(to == std::string_view::npos ? std::string_view{}
                                              : text.substr(colon + 5, to - colon - 5));
}

// The cells of a table the sweep wrote as CSV (size bytes; its fields hold
// no comma or quote), the header's first, line by line into an array of
// web_text from malloc at *out, *columns to a line: how many lines, 0 (and
// no array) for none or no memory. The page frees each text and the array.
std::uint32_t web_csv(const char* data, std::uint32_t size, web_text** out,
                      std::uint32_t* columns) {
  std::vector<std::string_view> cells;
  std::size_t lines = 0, width = 0;
  for (std::string_view rest(data, size); !rest.empty(); ++lines) {
    const std::string_view line = rest.substr(0, rest.find('\n'));
    rest.remove_prefix(std::min(rest.size(), line.size() + 1));
    std::size_t fields = 0;
    for (std::size_t at = 0;; ++fields) {
      const std::size_t comma = std::min(line.find(',', at), line.size());
      cells.push_back(line.substr(at, comma - at));
      if (comma == line.size()) {
        break;
      }
      at = comma + 1;
    }
    width = lines == 0 ? fields + 1 : width;
  }
  *out = static_cast<web_text*>(
      std::malloc(std::max<std::size_t>(1, cells.size()) * sizeof(web_text)));
  if (*out == nullptr || cells.size() != lines * width) {
    std::free(*out);
    *out = nullptr;
    return 0;
  }
  for (std::size_t i = 0; i < cells.size(); ++i) {
    (*out)[i] = to_page(cells[i]);
  }
  *columns = static_cast<std::uint32_t>(width);
  return static_cast<std::uint32_t>(lines);
}

void* web_alloc(std::uint32_t size) { return std::malloc(size); }
void web_free(void* data) { std::free(data); }

// The nominal board's values as its board fields would hold them, as JSON
// into *out: {"clock": "80000000", "r1": "23", ...}, the fields' names as
// the page's, the board the library's. The page shows them where a field
// is empty, and writes none of them itself.
void web_nominal(web_text* out) {
  const synthplan::board& b = synthplan::nominal_board;
  *out = to_page("{\"clock\":\"" + synthplan::hertz_text(b.ddsclk_millihertz) + "\",\"r1\":\"" +
                 std::to_string(b.r1) + "\",\"base\":\"" + std::to_string(b.ddsbase) +
                 "\",\"center\":\"" + std::to_string(b.ddscenter) + "\",\"bw\":\"" +
                 std::to_string(b.ddsbw) + "\"}");
}

// The layout of every record the page reads or writes, as JSON into *out:
// each record's size and, for those the page reads, where each field lies.
// The one place the page's names of the records' fields are spelled.
void web_layout(web_text* out) {
  const std::string records[] = {
      record_layout("plan", sizeof(synthplan_plan), plan_fields, std::size(plan_fields)),
      record_layout("column", sizeof(error_column), column_fields, std::size(column_fields)),
      record_layout("calibration", sizeof(web_calibration), calibration_fields,
                    std::size(calibration_fields)),
      record_layout("board", sizeof(synthplan_board), board_fields, std::size(board_fields)),
      record_layout("spurOptions", sizeof(web_spur_options)),
      record_layout("spurs", sizeof(web_spurs_record), spurs_fields, std::size(spurs_fields)),
      record_layout("aliases", sizeof(web_aliases_record), aliases_fields,
                    std::size(aliases_fields)),
  };
  std::string text = "{";
  for (const std::string& record : records) {
    text += (text.size() > 1 ? "," : "") + record;
  }
  *out = to_page(text + "}");
}

// The board of the page's six board fields, in the order of the sweep's
// --clock, --ppb, --r1, --base, --center and --bw, each read by that
// option's own reader as one value, into *out: 1, or 0 with the reason in
// *error (the sweep's words without its name, one line with its newline).
std::int32_t web_board(const web_field* fields, synthplan_board* out, web_text* error) {
  synthplan::board_option_values values;
  for (std::size_t i = 0; i < synthplan::board_option_count; ++i) {
    if (fields[i].given != 0) {
      values[i] = std::string_view{fields[i].data, fields[i].size};
    }
  }
  const synthplan::board_choice choice = synthplan::board_from_options(values);
  if (!choice.error.empty()) {
    *error = to_page(choice.error + "\n");
    return 0;
  }
  const synthplan::board& b = choice.chosen;
  *out = {b.ddsclk_millihertz, b.ddsbase, b.r1, b.ddscenter, b.ddsbw};
  return 1;
}

// The page's six spur fields (phase width, loop bandwidth, the plot's limit
// on the in-loop spur, the DAC's harmonics, their level and the minimum
// alias offset), each read by the sweep's reader of --phase-bits,
// --loop-bw, the level of --max-loop-spur, --harmonics, --harmonic-dbc and
// --min-alias-offset (which the nearest rule takes), into *out: 1, or 0
// with the reason in *error (one line with its newline).
std::int32_t web_spur_options_of(const web_field* fields, web_spur_options* out, web_text* error) {
  const auto text = [&](int i) -> std::optional<std::string_view> {
    return argument_of(fields[i].data, fields[i].size, fields[i].given);
  };
  const synthplan::spur_choice choice =
      synthplan::spur_options_of(text(0), text(1), {}, true, {text(3), text(4), text(5)});
  std::string fault = choice.error;
  std::optional<double> limit;
  if (fault.empty() && text(2)) {
    double level = 0;
    fault = synthplan::level_fault("the in-loop spur limit", *text(2), level);
    if (fault.empty() && (!choice.loop_bw_hz || choice.phase_bits == 0)) {
      fault = "the in-loop spur limit needs a phase width and a loop bandwidth";
    } else if (fault.empty()) {
      limit = level;
    }
  }
  if (!fault.empty()) {
    *error = to_page(fault + "\n");
    return 0;
  }
  *out = {choice.phase_bits,
          choice.loop_bw_hz ? 1 : 0,
          choice.loop_bw_hz.value_or(0),
          limit ? 1 : 0,
          0,
          limit.value_or(0),
          choice.harmonics,
          choice.harmonic_dbc ? 1 : 0,
          choice.harmonic_dbc.value_or(0),
          choice.min_alias_offset_hz ? 1 : 0,
          0,
          choice.min_alias_offset_hz.value_or(0)};
  return 1;
}

// The alias fields of plan on board (null: the nominal board) at the
// options, as synthplan-sweep --harmonics writes them, into *out: 1, or 0
// and nothing written without harmonics.
std::int32_t web_aliases(const synthplan_board* board, const synthplan_plan* plan,
                         const web_spur_options* spurs, web_aliases_record* out) {
  if (spurs->harmonics == 0) {
    return 0;
  }
  const synthplan::board b = synthplan::detail::from_c(board_or_nominal(board));
  const synthplan::alias_columns columns(
      synthplan::planner_for(b), spurs->harmonics,
      spurs->has_loop != 0 ? std::optional<double>(spurs->loop_bw_hz) : std::nullopt,
      spurs->has_level != 0 && spurs->has_loop != 0 ? std::optional<double>(spurs->harmonic_dbc)
                                                    : std::nullopt);
  char text[synthplan::alias_columns_max];
  const char* end = columns.write(text, synthplan::detail::from_c(*plan));
  web_text fields[3];
  columns_to_page({text, static_cast<std::size_t>(end - text)}, fields, 3);
  *out = {fields[0], fields[1], fields[2]};
  return 1;
}

// The alias chart of board (null: the nominal board) at the options'
// harmonics M: count words evenly across the DDS band's words (count >=
// 2), then the plan's word ftw, and for each its DDS output and then every
// order's alias offset, m = 2 ... M, exactly as nearest_alias gives the
// nearest's: (count + 1) * M doubles into out. 0 without harmonics, words
// in band or a word of 1 ... 2^32 - 1, else count.
std::int32_t web_alias_chart(const synthplan_board* board, const web_spur_options* spurs,
                             std::int32_t count, std::int64_t ftw, double* out) {
  const synthplan::board b = synthplan::detail::from_c(board_or_nominal(board));
  if (spurs->harmonics == 0 || count < 2 || ftw < 1 || ftw > 4'294'967'295) {
    return 0;
  }
  const synthplan::detail::word_span words = synthplan::detail::nearest_words(b, 1);
  if (words.first > words.last) {
    return 0;
  }
  const std::int64_t span = words.last - words.first;
  for (std::int32_t i = 0; i <= count; ++i) {
    const std::int64_t w = i < count ? words.first + span * i / (count - 1) : ftw;
    double* const row = out + static_cast<std::size_t>(i) * spurs->harmonics;
    row[0] = synthplan::detail::board_ddsout(b, w);
    for (std::int32_t m = 2; m <= spurs->harmonics; ++m) {
      row[m - 1] = synthplan::detail::alias_offset_hz(
          b, synthplan::detail::alias_distance(static_cast<std::uint32_t>(w),
                                               static_cast<std::uint32_t>(m)));
    }
  }
  return count;
}

// The spur fields of plan on board (null: the nominal board) at the spur
// options, as synthplan-sweep --phase-bits writes them, into *out: 1, or 0
// and nothing written without a phase width.
std::int32_t web_spurs(const synthplan_board* board, const synthplan_plan* plan,
                       const web_spur_options* spurs, web_spurs_record* out) {
  if (spurs->phase_bits == 0) {
    return 0;
  }
  const synthplan::board b = synthplan::detail::from_c(board_or_nominal(board));
  const synthplan::plan p = synthplan::detail::from_c(*plan);
  const std::optional<synthplan::spur> in_loop =
      spurs->has_loop != 0 ? synthplan::loop_spur(b, p, spurs->phase_bits, spurs->loop_bw_hz)
                           : std::nullopt;
  char text[synthplan::spur_columns_max];
  const char* end = synthplan::write_spur_fields(
      text, synthplan::worst_spur(b, p.ftw, spurs->phase_bits, 0), in_loop);
  web_text fields[4];
  columns_to_page({text, static_cast<std::size_t>(end - text)}, fields, 4);
  *out = {fields[0], fields[1], fields[2], fields[3]};
  return 1;
}

// The clock that counter readings give board (null: the nominal board): the
// readings' text of size bytes, one a line as a --calibrate file holds them
// (each the frequency planned, by the nearest rule where nearest != 0, and
// the output measured), into *out: 1 with the fitted clock (millihertz),
// the fit's summary and warnings as synthplan-sweep --calibrate writes them
// on standard error, each as a sentence (warnings_text); 0 with the reason
// (readings_message). Every text is given, "" where there is none.
std::int32_t web_calibrate(const synthplan_board* board, const char* readings, std::uint32_t size,
                           std::int32_t nearest, web_calibration* out) {
  const synthplan::board b = synthplan::detail::from_c(board_or_nominal(board));
  constexpr std::string_view name = "the readings";
  const synthplan::calibration_readings read =
      synthplan::read_calibration({readings, size}, name, b);
  std::int64_t fitted = 0;
  std::string fault = read.error;
  const synthplan::plan_rule rule = rule_of(nearest, nullptr).kind;
  if (fault.empty()) {
    fault = synthplan::fit_readings(b, rule, read.readings, fitted);
  }
  if (!fault.empty()) {
    *out = {0, to_page(""), to_page(""), to_page(readings_message(fault, name))};
    return 0;
  }
  const synthplan::fit_summary summary =
      synthplan::summarize_fit(b, rule, read.readings, fitted, name);
  std::string sentence = summary.line + ".";
  sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
  *out = {fitted, to_page(sentence), to_page(warnings_text(summary.warnings, name)), to_page("")};
  return 1;
}

// The edges of board's band (null: the nominal board), Hz, and its centre
// and width, kHz, into band[0] to band[3].
void web_band(const synthplan_board* board, std::int64_t* band) {
  const synthplan_board b = board_or_nominal(board);
  const synthplan::band_edges edges = synthplan::band_edges_hz(synthplan::detail::from_c(b));
  band[0] = edges.low;
  band[1] = edges.high;
  band[2] = b.ddscenter;
  band[3] = b.ddsbw;
}

// synthplan with one argument of size bytes (given != 0), or with none, for
// board (null: the nominal board): its standard output into *out and its
// standard error into *err. Returns the command's exit status.
// By the nearest rule where nearest != 0: the report of that plan.
// With spurs (null: none) that hold a limit, the nearest rule's report is of
// the plan under it, as synthplan-sweep --max-loop-spur plans.
std::int32_t web_run(const char* argument, std::uint32_t size, std::int32_t given,
                     const synthplan_board* board, std::int32_t nearest,
                     const web_spur_options* spurs, web_text* out, web_text* err) {
  synthplan::string_sink out_text, err_text;
  const synthplan::board b = synthplan::detail::from_c(board_or_nominal(board));
  const std::optional<std::string_view> arg = argument_of(argument, size, given);
  const synthplan::rule r = rule_of(nearest, spurs);
  const int status = synthplan::run(arg, b, r.kind, out_text.as_sink(), err_text.as_sink());
  if (status == 0 && r.limited()) {
    // The same lines, of the plan the limit leaves.
    const synthplan::plan p =
        *plan_of(synthplan::planner_for(b), r,
                 arg ? synthplan::parse_desired(*arg) : synthplan::default_desired);
    out_text.text = std::string(synthplan::header_line(b).view())
                        .append(synthplan::dds_line(p).view())
                        .append(synthplan::pll_line(p).view());
  }
  *out = to_page(out_text.text);
  *err = to_page(err_text.text);
  return status;
}

// The desired frequency that the command plans for an argument of size
// bytes (given != 0), or for none.
std::int32_t web_desired(const char* argument, std::uint32_t size, std::int32_t given) {
  return given != 0 ? synthplan::parse_desired({argument, size}) : synthplan::default_desired;
}

// synthplan-sweep with its arguments (one after another, each after its
// size) and input as its standard input, and layout (layout_size bytes)
// as the file layout.json, which --layout layout.json reads: its standard
// output into *out and its standard error into *err, each line's
// "synthplan-sweep: " taken off, since the page shows the reasons alone.
// Returns its exit status.
std::int32_t web_sweep(const char* args, std::uint32_t args_size, const char* input,
                       std::uint32_t input_size, const char* layout, std::uint32_t layout_size,
                       web_text* out, web_text* err) {
  synthplan::memory_system page;
  page.list.assign(input, input_size);
  page.files["layout.json"].text.assign(layout, layout_size);
  page.output_refusal = "the page writes to its links only";
  const int status = synthplan::run_sweep(arguments_of(args, args_size), page.system());
  *out = to_page(page.out.text);
  *err = to_page(without_program(page.err.text));
  return status;
}

// The load words of a setting (r1, ndiv, ftw) of desired under the layout
// (size bytes of JSON) into *out, one register a line: its name, its word
// as 0x and its hexadecimal digits, and its bytes in the order they are
// sent, each a space before it ("pll_n 0x000e19 00 0e 19"). Returns 0, or
// 2 with the reader's or the sweep's message in *out (a layout it
// refuses, a value that does not fit).
std::int32_t web_load_words(const char* layout, std::uint32_t size, std::int32_t r1,
                            std::int32_t ndiv, std::int64_t ftw, std::int32_t desired,
                            web_text* out) {
  const synthplan::layout_reading read = synthplan::read_layout({layout, size});
  if (!read.layout) {
    *out = to_page(read.error);
    return 2;
  }
  const synthplan::board_layout& l = *read.layout;
  std::uint64_t words[synthplan::layout_registers_max];
  const std::string message = synthplan::words_or_message(l, r1, ndiv, ftw, desired, words);
  if (!message.empty()) {
    *out = to_page(message);
    return 2;
  }
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < l.registers.size(); ++i) {
    const synthplan::layout_register& reg = l.registers[i];
    text.append(reg.name).append(" 0x");
    for (int d = (reg.bits + 3) / 4 - 1; d >= 0; --d) {
      text += hex[(words[i] >> (4 * d)) & 15];
    }
    std::uint8_t bytes[synthplan::load_bytes_max];
    const std::size_t count = synthplan::load_bytes(reg.record(), words[i], bytes, sizeof bytes);
    for (std::size_t k = 0; k < count; ++k) {
      text.append(" ").append(1, hex[bytes[k] >> 4]).append(1, hex[bytes[k] & 15]);
    }
    text += "\n";
  }
  *out = to_page(text);
  return 0;
}

// The plan for desired on board (null: the nominal board), by the nearest
// rule where nearest != 0, into *out, and whether it is in the board's
// band: 1 in band, 0 outside, -1 for no plan.
// With spurs (null: none) that hold a limit, the nearest rule's plan is the
// one under it.
std::int32_t web_plan(const synthplan_board* board, std::int32_t desired, std::int32_t nearest,
                      const web_spur_options* spurs, synthplan_plan* out) {
  const synthplan::board b = synthplan::detail::from_c(board_or_nominal(board));
  const std::optional<synthplan::plan> p =
      plan_of(synthplan::planner_for(b), rule_of(nearest, spurs), desired);
  if (!p) {
    return -1;
  }
  *out = {p->desired, p->ftwbase, p->ftwwant, p->ftwscaled, p->ndiv, p->ftw, p->ddsout, p->pllout};
  return synthplan::in_band(b, *p) ? 1 : 0;
}

// The command's report of a search's setting, its plan p (as
// web_choice_plan made it) at r1 on board (null: the nominal board): the
// header of the board with that r1, as the sweep's row names it, and the
// plan's two lines, into *out. -1 where the board with that r1 is refused.
std::int32_t web_choice_report(const synthplan_board* board, std::int32_t r1,
                               const synthplan_plan* p, web_text* out) {
  synthplan::board with_r1 = synthplan::detail::from_c(board_or_nominal(board));
  with_r1.r1 = r1;
  if (p == nullptr || !synthplan::board_check(with_r1)) {
    return -1;
  }
  const synthplan::plan q{p->desired, p->ftwbase, p->ftwwant, p->ftwscaled,
                          p->ndiv,    p->ftw,     p->ddsout,  p->pllout};
  *out = to_page(std::string(synthplan::header_line(with_r1).view())
                     .append(synthplan::dds_line(q).view())
                     .append(synthplan::pll_line(q).view()));
  return 0;
}

// The plan of a search's setting (r1, ndiv, ftw) for desired on board
// (null: the nominal board): what the board with that r1 makes of it, as
// the sweep's row of it holds, into *out; 1 in band, 0 outside, -1 for a
// board with that r1 that board_check refuses or a desired below the
// board's lowest.
std::int32_t web_choice_plan(const synthplan_board* board, std::int32_t r1, std::int32_t desired,
                             std::int32_t ndiv, std::int64_t ftw, synthplan_plan* out) {
  const synthplan::board b = synthplan::detail::from_c(board_or_nominal(board));
  synthplan::board with_r1 = b;
  with_r1.r1 = r1;
  if (!synthplan::board_check(with_r1) || ndiv < 1 || ftw < 1 ||
      desired < synthplan::lowest_desired_of(b)) {
    return -1;
  }
  const synthplan::plan p =
      synthplan::detail::choice_of(b, desired, synthplan::detail::search_setting{r1, ndiv, ftw, {}})
          .p;
  *out = {p.desired, p.ftwbase, p.ftwwant, p.ftwscaled, p.ndiv, p.ftw, p.ddsout, p.pllout};
  return synthplan::in_band(b, p) ? 1 : 0;
}

// The phase detector's frequency of word ftw with r1 on board (null: the
// nominal board), exactly, with six decimals, into *out; nothing where the
// board with that r1 is refused.
void web_pfd(const synthplan_board* board, std::int32_t r1, std::int64_t ftw, web_text* out) {
  synthplan::board b = synthplan::detail::from_c(board_or_nominal(board));
  b.r1 = r1;
  *out = to_page(synthplan::board_check(b) && ftw > 0 ? synthplan::pfd_text(b, r1, ftw) : "");
}

// About how many settings a search of desired on board (null: the nominal
// board) weighs at most, as the sweep estimates a long run's: the page's
// bound on the searches it makes. range (size bytes) is the r1 range field
// as it holds it, A:B; the board's own r1 alone where it holds none the
// sweep's reader takes (that field's error is the search's to tell).
double web_search_settings(const synthplan_board* board, const char* range, std::uint32_t size,
                           double desired) {
  const synthplan::board b = synthplan::detail::from_c(board_or_nominal(board));
  return synthplan::search_settings_of(b, search_of_range({range, size}, b), desired);
}

// About how many settings the tables of a list (size bytes, as --list
// reads it) weigh at most on board with the r1 range field's text (range,
// range_size), as web_search_settings counts one search: each line's
// search where hop is 0, else one divider for the whole list (its values
// with up to six decimals). Lines the sweep would refuse count nothing:
// its tables say why. For the page's bound on its tables, worked out off
// its thread.
double web_list_settings(const synthplan_board* board, const char* range, std::uint32_t range_size,
                         const char* list, std::uint32_t size, std::int32_t hop) {
  const synthplan::board b = synthplan::detail::from_c(board_or_nominal(board));
  const synthplan::search s = search_of_range({range, range_size}, b);
  const int decimals = hop != 0 ? 6 : 0;
  const std::int64_t scale = hop != 0 ? 1'000'000 : 1;
  synthplan::list_parser parser(std::int64_t{2'147'483'647} * scale, decimals);
  double settings = 0, count = 0;
  std::int64_t low = std::numeric_limits<std::int64_t>::max(), high = 0;
  const auto on_line = [&](const synthplan::list_line& line) {
    if (line.kind == synthplan::list_line::line_kind::value) {
      const double hz = static_cast<double>(line.value) / static_cast<double>(scale);
      settings += hop != 0 ? 0 : synthplan::search_settings_of(b, s, hz);
      low = std::min(low, line.value);
      high = std::max(high, line.value);
      ++count;
    }
    return true;
  };
  parser.feed({list, size}, on_line);
  parser.finish(on_line);
  if (hop != 0 && count > 0) {
    settings = synthplan::hop_settings_of(b, s.r1_low, s.r1_high, static_cast<double>(low) / 1e6,
                                          static_cast<double>(high) / 1e6, count);
  }
  return settings;
}

// Every whole-hertz plan from first to last on board (null: the nominal
// board), by the nearest rule where nearest != 0, gathered into count
// columns of equal width, column i taking the frequencies from first + i *
// width up to the next column's; with spurs (null: none) and its limit, the
// plans whose in-loop spur is above it counted. The columns are planned in
// order while their settings weighed (candidates_of each plan) stay within
// budget: returns how many were, those after them left empty.
std::int32_t web_error_columns(const synthplan_board* board, std::int32_t first, std::int32_t last,
                               std::int32_t count, std::int32_t nearest,
                               const web_spur_options* spurs, double budget,
                               error_column* columns) {
  const synthplan::board b = synthplan::detail::from_c(board_or_nominal(board));
  const synthplan::planner board_planner = synthplan::planner_for(b);
  const synthplan::rule r = rule_of(nearest, spurs);
  // The in-loop spurs, where a limit marks them (by either rule), as the
  // sweep's columns.
  std::optional<synthplan::spur_columns> marking;
  if (choice_of(spurs).max_loop_spur) {
    marking.emplace(board_planner, spurs->phase_bits, spurs->loop_bw_hz);
  }
  const std::int64_t span = std::int64_t{last} - first + 1;
  const std::int64_t lowest = synthplan::lowest_desired_of(b);
  for (std::int32_t i = 0; i < count; ++i) {
    columns[i] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  }
  double weighed = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    error_column& column = columns[i];
    const std::int64_t from = std::max(first + span * i / count, lowest);
    const std::int64_t to = first + span * (i + 1) / count; // not included
    if (to <= from) {
      continue;
    }
    // A plan on its own under a limit weighs its window anew, and the spurs
    // of the settings that come nearest: some four times the carried
    // band's work.
    weighed += static_cast<double>(to - from) * candidates_of(b, to - 1, r.nearest()) *
               (r.limited() ? 4 : 1);
    if (weighed > budget) {
      return i;
    }
    // The column's plans as synthplan-sweep makes a band's: by the nearest
    // rule carried from one to the next, under a limit each on its own.
    synthplan::plan_band(board_planner, r, {from, 1, to - from}, [&](const synthplan::plan& p) {
      const double error = p.pllout - p.desired;
      const bool inside = synthplan::in_band(b, p);
      double& low = inside ? column.in_low : column.out_low;
      double& high = inside ? column.in_high : column.out_high;
      std::int32_t& seen = inside ? column.in_count : column.out_count;
      if (seen == 0 || error < low) {
        low = error;
      }
      if (seen == 0 || error > high) {
        high = error;
      }
      ++seen;
      if (column.in_count + column.out_count == 1) {
        column.ndiv_first = p.ndiv;
      }
      column.ndiv_last = p.ndiv;
      column.desired_last = p.desired;
      if (marking) {
        const std::optional<synthplan::spur> s = marking->in_loop(p);
        column.spur_count += s && s->dbc > spurs->limit_dbc ? 1 : 0;
      }
      return true;
    });
  }
  return count;
}

} // extern "C"
