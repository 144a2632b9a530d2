// synthplan for Python: the library's plans, boards, nearest rule, clock
// fit and six-decimal text, and whole arrays of plans for numpy, from the
// library's own code. The package's __init__.py gives the names their
// documented shape.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "arrays.hpp"
#include "layouts.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <synthplan/alias.hpp>
#include <synthplan/hop.hpp>
#include <synthplan/plan.hpp>
#include <synthplan/search.hpp>
#include <synthplan/settle.hpp>
#include <synthplan/spur.hpp>

#include "rows/formats/calibration_text.hpp"
#include "rows/formats/hop_rows.hpp"
#include "rows/options/board_options.hpp"
#include "rows/options/calibration.hpp"
#include "rows/options/hop_set.hpp"
#include "rows/options/rule_options.hpp"
#include "rows/options/search_options.hpp"
#include "rows/options/settle_options.hpp"
#include "rows/options/spur_options.hpp"
#include "rows/text/search_reasons.hpp"

namespace py = pybind11;

namespace {

// A desired frequency from any Python integer (or what has __index__, a
// numpy integer say): TypeError for anything else (a bool or a float
// among them), OverflowError outside the signed 32-bit range, never a
// silent wrap; an error that __index__ itself raises (a KeyboardInterrupt
// among them) goes on as it is.
std::int32_t checked_desired(const py::handle& value) {
  if (PyBool_Check(value.ptr()) || PyFloat_Check(value.ptr()) || !PyIndex_Check(value.ptr())) {
    throw py::type_error("a desired frequency is an integer of hertz, not " +
                         std::string(py::str(py::type::of(value).attr("__name__"))));
  }
  PyObject* const index = PyNumber_Index(value.ptr());
  if (index == nullptr) {
    throw py::error_already_set();
  }
  const py::int_ number = py::reinterpret_steal<py::int_>(index);
  int overflow = 0;
  const long long n = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
  if (n == -1 && PyErr_Occurred() != nullptr) {
    throw py::error_already_set();
  }
  if (overflow != 0 || n < std::numeric_limits<std::int32_t>::min() ||
      n > std::numeric_limits<std::int32_t>::max()) {
    PyErr_SetString(PyExc_OverflowError, "a desired frequency is a signed 32-bit number of hertz, "
                                         "-2147483648 to 2147483647");
    throw py::error_already_set();
  }
  return static_cast<std::int32_t>(n);
}

std::string fixed6(double value) {
  char text[synthplan::fixed6_max];
  return std::string(text, synthplan::write_fixed6(text, value));
}

synthplan::plan plan_or_raise(const synthplan::board& b, const py::handle& desired,
                              synthplan::plan_rule rule) {
  const std::optional<synthplan::plan> p = synthplan::make_plan(b, checked_desired(desired), rule);
  if (!p) {
    throw py::value_error(synthplan::no_plan_below(b));
  }
  return *p;
}

// The board's parameters as the package names them, in the order of the
// sweep's board options: its messages name these.
constexpr synthplan::board_option_name_list parameter_names = {"clock_hz", "ppb",        "r1",
                                                               "base",     "center_khz", "bw_khz"};

// A board option's text from a Python value: an integer (or what has
// __index__, a numpy integer) as its digits, a str as it is, else
// TypeError; an error of __index__ itself goes on as it is.
std::optional<std::string> option_text(const py::handle& value, synthplan::board_option option) {
  if (value.is_none()) {
    return std::nullopt;
  }
  const std::string name(parameter_names[static_cast<std::size_t>(option)]);
  if (PyUnicode_Check(value.ptr())) {
    return std::string(py::str(value));
  }
  if (PyBool_Check(value.ptr()) || PyFloat_Check(value.ptr()) || !PyIndex_Check(value.ptr())) {
    throw py::type_error(name + " is an integer");
  }
  PyObject* const index = PyNumber_Index(value.ptr());
  if (index == nullptr) {
    throw py::error_already_set();
  }
  return std::string(py::str(py::reinterpret_steal<py::object>(index)));
}

// The search of the package's Search on board b, or ValueError naming what
// b refuses of it.
synthplan::search search_on(const synthplan::board& b, std::int32_t r1_low, std::int32_t r1_high,
                            std::int32_t ndiv_low, std::int32_t ndiv_high, std::int64_t pfd_low,
                            std::int64_t pfd_high) {
  synthplan::search s{r1_low, r1_high, ndiv_low, ndiv_high};
  if (pfd_low != 0) {
    s.pfd = synthplan::pfd_range{pfd_low, pfd_high};
  }
  if (!synthplan::search_check(b, s)) {
    throw py::value_error(
        synthplan::r1_above_base("r1_range", r1_high, "the board's base", b.ddsbase));
  }
  return s;
}

std::optional<std::string_view> view(const std::optional<std::string>& text) {
  return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

// The texts of the rows' options, as the package passes them in one list
// (None where not given), at these places.
namespace option {
constexpr std::size_t phase_bits = 0, loop_bw = 1, max_loop_spur = 2, harmonics = 3,
                      harmonic_dbc = 4, min_alias_offset = 5, settle = 6, phase_margin = 7,
                      count = 8;
} // namespace option
using option_texts = std::array<std::optional<std::string>, option::count>;

// The spur and alias options as the sweep reads them, from their texts:
// the same bounds, words and needs, in the parameters' names; ValueError
// where one is wrong.
synthplan::spur_choice spur_choice_of(const option_texts& texts, bool nearest) {
  synthplan::spur_option_names names;
  names.phase_bits = "phase_bits";
  names.loop_bw = "loop_bw_hz";
  names.max_loop_spur = "max_loop_spur_dbc";
  names.harmonics = "harmonics";
  names.harmonic_dbc = "harmonic_dbc";
  names.min_alias_offset = "min_alias_offset_hz";
  names.nearest = "rule=\"nearest\"";
  synthplan::spur_choice choice =
      synthplan::spur_options_of(view(texts[option::phase_bits]), view(texts[option::loop_bw]),
                                 view(texts[option::max_loop_spur]), nearest,
                                 {view(texts[option::harmonics]), view(texts[option::harmonic_dbc]),
                                  view(texts[option::min_alias_offset])},
                                 names, {"settle_hz", texts[option::settle].has_value()});
  if (!choice.error.empty()) {
    throw py::value_error(choice.error);
  }
  return choice;
}

// The settling's options as the sweep reads --settle and --phase-margin,
// in the parameters' names; ValueError where one is wrong.
synthplan::settle_choice settle_choice_of(const option_texts& texts) {
  const synthplan::settle_choice choice = synthplan::settle_options_of(
      view(texts[option::settle]), view(texts[option::phase_margin]),
      texts[option::loop_bw].has_value(), {"settle_hz", "phase_margin_deg", "loop_bw_hz"});
  if (!choice.error.empty()) {
    throw py::value_error(choice.error);
  }
  return choice;
}

// The rows' extra fields, read: the spur and alias options and the
// settling's.
synthplan::python::row_options row_options_of(const option_texts& texts, bool nearest) {
  return {spur_choice_of(texts, nearest), settle_choice_of(texts)};
}

// Readings from their desired values (as make_plan takes them, with its
// errors) and measured values in microhertz, already read; ValueError with
// the sweep's words, naming the reading, for one with no plan or no value.
std::vector<synthplan::calibration_reading>
readings_of(const synthplan::board& b, const py::sequence& planned,
            const std::vector<std::int64_t>& measured_microhertz) {
  if (planned.size() == 0 || planned.size() != measured_microhertz.size()) {
    throw py::value_error("the fit needs at least one reading");
  }
  std::vector<synthplan::calibration_reading> readings;
  for (std::size_t i = 0; i < planned.size(); ++i) {
    const std::int32_t desired = checked_desired(planned[i]);
    if (desired < synthplan::lowest_desired_of(b)) {
      throw py::value_error("readings[" + std::to_string(i) + "]: " + synthplan::no_plan_below(b));
    }
    if (measured_microhertz[i] <= 0) {
      throw py::value_error("readings[" + std::to_string(i) + "]: a measured value of 0");
    }
    readings.push_back({desired, measured_microhertz[i], i + 1});
  }
  return readings;
}

// The clock the readings fit on b, in millihertz, or ValueError with the
// sweep's reason.
std::int64_t fit_or_raise(const synthplan::board& b,
                          const std::vector<synthplan::calibration_reading>& readings,
                          bool nearest) {
  std::int64_t fitted = 0;
  const std::string fault = synthplan::fit_readings(
      b, nearest ? synthplan::plan_rule::nearest : synthplan::plan_rule::ordinary, readings,
      fitted);
  if (!fault.empty()) {
    throw py::value_error(fault);
  }
  return fitted;
}

using synthplan::python::rows_of;

// ValueError naming the first of desired[0, count) with no plan on b, as
// every sweep checks before it plans (the planners take a plan as given).
void check_lowest(const synthplan::board& b, const std::int32_t* desired, std::size_t count) {
  const std::int32_t lowest = synthplan::lowest_desired_of(b);
  for (std::size_t i = 0; i < count; ++i) {
    if (desired[i] < lowest) {
      throw py::value_error(synthplan::no_plan_below(b) + ": desired[" + std::to_string(i) +
                            "] = " + std::to_string(desired[i]));
    }
  }
}

// Plan p as Python writes it.
std::string plan_repr(const synthplan::plan& p) {
  return "Plan(desired=" + std::to_string(p.desired) + ", ftwbase=" + std::to_string(p.ftwbase) +
         ", ftwwant=" + std::to_string(p.ftwwant) + ", ftwscaled=" + std::to_string(p.ftwscaled) +
         ", ndiv=" + std::to_string(p.ndiv) + ", ftw=" + std::to_string(p.ftw) +
         ", ddsout=" + fixed6(p.ddsout) + ", pllout=" + fixed6(p.pllout) + ")";
}

synthplan::plan board_plan(const synthplan::board& b, const py::handle& d) {
  return plan_or_raise(b, d, synthplan::plan_rule::ordinary);
}

synthplan::plan board_nearest_plan(const synthplan::board& b, const py::handle& d) {
  return plan_or_raise(b, d, synthplan::plan_rule::nearest);
}

bool board_in_band(const synthplan::board& b, const synthplan::plan& p) {
  return synthplan::in_band(b, p);
}

// The worst truncation spur of a word: (offset, dbc) or None, or
// ValueError for what worst_spur refuses.
py::object board_worst_spur(const synthplan::board& b, std::int64_t ftw, std::int32_t phase_bits,
                            double within_hz) {
  if (ftw < 0 || ftw > 4'294'967'295 || phase_bits < 1 || phase_bits > 32 || !(within_hz >= 0)) {
    throw py::value_error("worst_spur takes a word from 0 to 4294967295, 1 to 32 "
                          "phase bits and a window of 0 Hz or more");
  }
  const std::optional<synthplan::spur> s = synthplan::worst_spur(b, ftw, phase_bits, within_hz);
  if (!s) {
    return py::none();
  }
  return py::make_tuple(s->offset_hz, s->dbc);
}

// The nearest alias of a word: (harmonic, offset), or ValueError for what
// nearest_alias refuses.
py::tuple board_nearest_alias(const synthplan::board& b, std::int64_t ftw, std::int32_t harmonics) {
  const std::optional<synthplan::alias> a = synthplan::nearest_alias(b, ftw, harmonics);
  if (!a) {
    throw py::value_error("nearest_alias takes a word from 1 to 4294967295 and 2 to 64 harmonics");
  }
  return py::make_tuple(a->harmonic, a->offset_hz);
}

// The board of the sweep's options, read by their own readers: the same
// bounds and words as synthplan-sweep's.
synthplan::board board_of(py::handle clock, py::handle ppb, py::handle r1, py::handle base,
                          py::handle center, py::handle bw) {
  using synthplan::board_option;
  const std::optional<std::string> texts[] = {
      option_text(clock, board_option::clock),   option_text(ppb, board_option::ppb),
      option_text(r1, board_option::r1),         option_text(base, board_option::base),
      option_text(center, board_option::center), option_text(bw, board_option::bw)};
  synthplan::board_option_values values;
  for (std::size_t i = 0; i < synthplan::board_option_count; ++i) {
    if (texts[i]) {
      values[i] = *texts[i];
    }
  }
  const synthplan::board_choice choice = synthplan::board_from_options(values, parameter_names);
  if (!choice.error.empty()) {
    throw py::value_error(choice.error);
  }
  return choice.chosen;
}

std::string no_plan(const synthplan::board& b) { return synthplan::no_plan_below(b); }

synthplan::plan nominal_plan(const py::handle& d) {
  return plan_or_raise(synthplan::nominal_board, d, synthplan::plan_rule::ordinary);
}

// Each step's settling time in seconds into an array of the steps' shape;
// the arguments checked in Python.
py::array_t<double>
settle_times(double loop_bw_hz, double phase_margin_deg,
             py::array_t<double, py::array::c_style | py::array::forcecast> steps,
             double tolerance_hz) {
  py::array_t<double> seconds(steps.request().shape);
  const double* in = steps.data();
  double* s = seconds.mutable_data();
  for (py::ssize_t i = 0; i < steps.size(); ++i) {
    // A step's time depends on its size alone: equal steps once.
    if (i > 0 && in[i] == in[i - 1]) {
      s[i] = s[i - 1];
      continue;
    }
    const std::optional<synthplan::settling> settled =
        synthplan::settle(loop_bw_hz, phase_margin_deg, in[i], tolerance_hz);
    if (!settled) {
      throw py::value_error("step_hz[" + std::to_string(i) + "] is not a finite number");
    }
    s[i] = settled->settle_s;
  }
  return seconds;
}

// The clock that readings fit on board b, in millihertz, or ValueError
// with the sweep's reason: desired values of any kind make_plan takes,
// with its errors; measured values in microhertz, already read.
std::int64_t fit(const synthplan::board& b, const py::sequence& planned,
                 const std::vector<std::int64_t>& measured_microhertz, bool nearest) {
  return fit_or_raise(b, readings_of(b, planned, measured_microhertz), nearest);
}

// The fit and what synthplan-sweep --calibrate writes of it: the fitted
// clock in millihertz, a row a reading (desired, then its four columns'
// texts), and the clock's offset from the board's in ppm and ppb, as its
// summary line has them.
py::tuple calibration(const synthplan::board& b, const py::sequence& planned,
                      const std::vector<std::int64_t>& measured_microhertz, bool nearest) {
  const std::vector<synthplan::calibration_reading> readings =
      readings_of(b, planned, measured_microhertz);
  const std::int64_t fitted = fit_or_raise(b, readings, nearest);
  py::list rows;
  for (const synthplan::calibration_row& row : synthplan::calibration_rows(
           b, nearest ? synthplan::plan_rule::nearest : synthplan::plan_rule::ordinary, readings,
           fitted)) {
    rows.append(py::make_tuple(row.desired, row.measured_hz, row.expected_hz, row.residual_hz,
                               row.residual_ppb));
  }
  const synthplan::clock_offset offset = synthplan::offset_of(b, fitted);
  return py::make_tuple(fitted, rows, offset.ppm, offset.ppb);
}

// A reading's measured output from its text: (microhertz, "") or (0, the
// reader's reason).
py::tuple measured(std::string_view text) {
  std::int64_t microhertz = 0;
  const std::string why = synthplan::read_measured(text, microhertz);
  return py::make_tuple(microhertz, why);
}

// A hop set's value from its text, in microhertz, or ValueError in the
// reader's words, naming it as name and showing it as shown.
std::int64_t hop_value(std::string_view text, std::string_view name, std::string_view shown) {
  const synthplan::hop_value value = synthplan::hop_value_of(text, name, shown);
  if (!value.error.empty()) {
    throw py::value_error(value.error);
  }
  return value.microhertz;
}

// A Search's three ranges from their texts ("LOW:HIGH", None where not
// given), read as the sweep reads --r1-range, --ndiv-range and
// --pfd-range, the messages naming the parameters and showing each as
// Python writes it: (r1_low, r1_high, ndiv_low, ndiv_high, pfd_low,
// pfd_high), the PFD's in millihertz (0, 0 where not given); or
// ValueError.
py::tuple search_ranges(std::string_view r1, std::optional<std::string_view> ndiv,
                        std::optional<std::string_view> pfd, std::string_view r1_shown,
                        std::string_view ndiv_shown, std::string_view pfd_shown) {
  synthplan::search_range_names names;
  names.r1_range = "r1_range";
  names.ndiv_range = "ndiv_range";
  names.pfd_range = "pfd_range_hz";
  names.low = names.pfd_low = "low";
  names.high = names.pfd_high = "high";
  names.pfd_form = "hertz with up to three decimals";
  const synthplan::search_ranges read = synthplan::search_ranges_of(
      {r1, ndiv, pfd, std::nullopt}, names, {r1_shown, ndiv_shown, pfd_shown});
  if (!read.error.empty()) {
    throw py::value_error(read.error);
  }
  const synthplan::search& s = read.chosen;
  return py::make_tuple(s.r1_low, s.r1_high, s.ndiv_low, s.ndiv_high,
                        s.pfd ? s.pfd->low_millihertz : 0, s.pfd ? s.pfd->high_millihertz : 0);
}

// The spur, alias and settling options, read as the sweep reads them:
// their fields' layout for the rows, or ValueError.
py::list spur_row_fields(const option_texts& texts, bool nearest) {
  return synthplan::python::dtype_fields(
      synthplan::python::spur_rows(row_options_of(texts, nearest)));
}

// The nearest plan of desired under the limits the options give.
synthplan::plan limited_nearest_plan(const synthplan::board& b, const py::handle& d,
                                     const option_texts& texts) {
  const synthplan::spur_choice choice = spur_choice_of(texts, true);
  const std::int32_t desired = checked_desired(d);
  if (desired < synthplan::lowest_desired_of(b)) {
    throw py::value_error(synthplan::no_plan_below(b));
  }
  return synthplan::plan_under(synthplan::planner_for(b), synthplan::rule_of(true, choice),
                               desired);
}

// Fills out (the spur layout) with the plans of desired and their spur,
// alias and settling fields, the GIL released.
void spur_sweep(const synthplan::board& b, py::array_t<std::int32_t, py::array::c_style> desired,
                py::array out, bool nearest, const option_texts& texts) {
  const synthplan::python::row_options options = row_options_of(texts, nearest);
  const auto count = static_cast<std::size_t>(desired.size());
  char* const rows = rows_of(out, synthplan::python::spur_rows(options).size, count);
  check_lowest(b, desired.data(), count);
  synthplan::python::fill_spur_rows(b, options, synthplan::rule_of(nearest, options.spurs),
                                    desired.data(), count, rows);
}

// A hop table's settling, from the texts of loop_bw_hz, settle_hz and
// phase_margin_deg (None where not given): the loop, or none; ValueError
// in the parameters' words.
std::optional<synthplan::settle_loop> hop_loop_of(const std::optional<std::string>& loop_bw_text,
                                                  const std::optional<std::string>& settle_text,
                                                  const std::optional<std::string>& margin_text) {
  if (loop_bw_text && !settle_text) {
    throw py::value_error("loop_bw_hz is the loop's for settle_hz here: give settle_hz");
  }
  option_texts texts;
  texts[option::loop_bw] = loop_bw_text;
  texts[option::settle] = settle_text;
  texts[option::phase_margin] = margin_text;
  const synthplan::python::row_options read = row_options_of(texts, true);
  if (!read.settle.tolerance_hz) {
    return std::nullopt;
  }
  return synthplan::settle_loop{*read.spurs.loop_bw_hz, read.settle.phase_margin_deg,
                                *read.settle.tolerance_hz};
}

// The fields of a hop table's rows with the settling those texts give.
py::list hop_row_fields(const std::optional<std::string>& loop_bw,
                        const std::optional<std::string>& settle,
                        const std::optional<std::string>& phase_margin) {
  return synthplan::python::dtype_fields(
      synthplan::python::hop_rows_layout(hop_loop_of(loop_bw, settle, phase_margin).has_value()));
}

// The hop table of desired (microhertz) on b, with the search's ranges
// where searched: (r1, ndiv, worst error, rows into out), or ValueError in
// the sweep's words. Made in parts with the GIL released, a signal looked
// for between them.
py::tuple hop_table(const synthplan::board& b,
                    py::array_t<std::int64_t, py::array::c_style> desired, py::array out,
                    bool searched, std::int32_t r1_low, std::int32_t r1_high, std::int32_t ndiv_low,
                    std::int32_t ndiv_high, std::int64_t pfd_low, std::int64_t pfd_high,
                    const std::optional<std::string>& loop_bw,
                    const std::optional<std::string>& settle,
                    const std::optional<std::string>& phase_margin, int signal_after_first_part) {
  const std::optional<synthplan::settle_loop> loop = hop_loop_of(loop_bw, settle, phase_margin);
  const auto count = static_cast<std::size_t>(desired.size());
  char* const rows = rows_of(out, synthplan::python::hop_rows_layout(loop.has_value()).size, count);
  std::optional<synthplan::search> s;
  if (searched) {
    s = search_on(b, r1_low, r1_high, ndiv_low, ndiv_high, pfd_low, pfd_high);
  }
  const std::vector<std::int64_t> values(desired.data(), desired.data() + count);
  const std::string fault = synthplan::hop_set_fault(b, values.data(), count, "desired");
  if (!fault.empty()) {
    throw py::value_error(fault);
  }
  synthplan::hop head{};
  std::vector<std::uint32_t> words(count);
  const synthplan::hop_status status = synthplan::python::hop_table_or_signal(
      b, s ? &*s : nullptr, values.data(), count, head, words.data(), signal_after_first_part);
  if (status != synthplan::hop_status::made) {
    throw py::value_error(synthplan::hop_failure_text(status, b, s ? &*s : nullptr, values,
                                                      "search=Search(r1_range=...)"));
  }
  synthplan::python::fill_hop_rows(b, head, values, words, rows, loop);
  return py::make_tuple(head.r1, head.ndiv, head.worst_error_hz);
}

// The search's choice of desired: (r1, plan, reason text or None). Made
// in parts with the GIL released, a signal looked for between them.
py::tuple search_plan(const synthplan::board& b, const py::handle& d, std::int32_t r1_low,
                      std::int32_t r1_high, std::int32_t ndiv_low, std::int32_t ndiv_high,
                      std::int64_t pfd_low, std::int64_t pfd_high, int signal_after_first_part) {
  const synthplan::search s = search_on(b, r1_low, r1_high, ndiv_low, ndiv_high, pfd_low, pfd_high);
  const std::int32_t desired = checked_desired(d);
  if (desired < synthplan::lowest_desired_of(b)) {
    throw py::value_error(synthplan::no_plan_below(b));
  }
  const std::optional<synthplan::choice> c =
      synthplan::python::search_plan_or_signal(b, desired, s, signal_after_first_part);
  py::object reason = py::none();
  if (c->reason != synthplan::search_reason::kept) {
    reason = py::str(synthplan::search_reason_text(c->reason, s));
  }
  return py::make_tuple(c->r1, c->p, reason);
}

// The k best settings of desired into out, a structured array of the
// ranked layout: how many there are. Made in parts, as search_plan.
std::size_t search_plans(const synthplan::board& b, const py::handle& d, std::int32_t r1_low,
                         std::int32_t r1_high, std::int32_t ndiv_low, std::int32_t ndiv_high,
                         std::int64_t pfd_low, std::int64_t pfd_high, py::array out,
                         int signal_after_first_part) {
  const synthplan::search s = search_on(b, r1_low, r1_high, ndiv_low, ndiv_high, pfd_low, pfd_high);
  const std::int32_t desired = checked_desired(d);
  if (desired < synthplan::lowest_desired_of(b)) {
    throw py::value_error(synthplan::no_plan_below(b));
  }
  const auto k = static_cast<std::size_t>(out.size());
  if (out.itemsize() != static_cast<py::ssize_t>(synthplan::python::ranked_rows().size) || k == 0 ||
      k > synthplan::search_plans_max || !(out.flags() & py::array::c_style)) {
    throw py::value_error("the alternatives' array is not search_plans'");
  }
  synthplan::choice ranked[synthplan::search_plans_max];
  const std::size_t count =
      synthplan::python::search_plans_or_signal(b, desired, s, ranked, k, signal_after_first_part);
  synthplan::python::put_ranked_rows(static_cast<char*>(out.mutable_data()), b, ranked, count);
  return count;
}

// Fills out (the searched layout) with the search's choices of desired.
void search_sweep(const synthplan::board& b, py::array_t<std::int32_t, py::array::c_style> desired,
                  py::array out, std::int32_t r1_low, std::int32_t r1_high, std::int32_t ndiv_low,
                  std::int32_t ndiv_high, std::int64_t pfd_low, std::int64_t pfd_high,
                  int signal_after_first_part) {
  const synthplan::search s = search_on(b, r1_low, r1_high, ndiv_low, ndiv_high, pfd_low, pfd_high);
  const auto count = static_cast<std::size_t>(desired.size());
  char* const rows = rows_of(out, synthplan::python::searched_rows().size, count);
  check_lowest(b, desired.data(), count);
  synthplan::python::fill_search_rows(b, s, desired.data(), count, rows, signal_after_first_part);
}

// Fills out (ROW_DTYPE) with the plans of desired, on threads, the GIL
// released.
void sweep(const synthplan::board& b, py::array_t<std::int32_t, py::array::c_style> desired,
           py::array out, bool nearest, unsigned threads, int signal_after_first_block) {
  const auto count = static_cast<std::size_t>(desired.size());
  char* const rows = rows_of(out, synthplan::python::plan_row_size, count);
  check_lowest(b, desired.data(), count);
  synthplan::python::fill_plan_rows(b, synthplan::rule_of(nearest, {}), desired.data(), count, rows,
                                    threads, signal_after_first_block);
}

} // namespace

PYBIND11_MODULE(_synthplan, m) {
  namespace rows = synthplan::python;
  m.doc() = "synthplan's plans of a DDS-driven PLL synthesizer, exact and the same on every CPU";
  m.attr("version") = synthplan::version();
  // The nominal board's values, the defaults of Board's parameters: the
  // library's, written nowhere else.
  m.attr("_nominal_r1") = synthplan::nominal_board.r1;
  m.attr("_nominal_base") = synthplan::nominal_board.ddsbase;
  m.attr("_nominal_center_khz") = synthplan::nominal_board.ddscenter;
  m.attr("_nominal_bw_khz") = synthplan::nominal_board.ddsbw;
  // The rows' layouts, which the package's dtypes are made from.
  m.attr("_row_fields") = rows::dtype_fields(rows::plan_fields.data(), rows::plan_fields.size());
  m.attr("_search_row_fields") = rows::dtype_fields(rows::searched_rows());
  m.attr("_ranked_row_fields") = rows::dtype_fields(rows::ranked_rows());
  m.attr("_hop_row_fields") = rows::dtype_fields(rows::hop_rows_layout());

  py::class_<synthplan::plan>(m, "Plan", "One plan: the settings and the frequencies they give.")
      .def_readonly("desired", &synthplan::plan::desired)
      .def_readonly("ftwbase", &synthplan::plan::ftwbase)
      .def_readonly("ftwwant", &synthplan::plan::ftwwant)
      .def_readonly("ftwscaled", &synthplan::plan::ftwscaled)
      .def_readonly("ndiv", &synthplan::plan::ndiv)
      .def_readonly("ftw", &synthplan::plan::ftw)
      .def_readonly("ddsout", &synthplan::plan::ddsout)
      .def_readonly("pllout", &synthplan::plan::pllout)
      .def("__repr__", plan_repr);

  py::class_<synthplan::board>(m, "_Board")
      .def_readonly("clock_millihertz", &synthplan::board::ddsclk_millihertz)
      .def_readonly("ddsbase", &synthplan::board::ddsbase)
      .def_readonly("r1", &synthplan::board::r1)
      .def_readonly("ddscenter", &synthplan::board::ddscenter)
      .def_readonly("ddsbw", &synthplan::board::ddsbw)
      .def_property_readonly("lowest_desired", synthplan::lowest_desired_of)
      .def("plan", board_plan)
      .def("nearest_plan", board_nearest_plan)
      .def("in_band", board_in_band)
      .def("worst_spur", board_worst_spur)
      .def("nearest_alias", board_nearest_alias);

  py::class_<synthplan::board_layout>(m, "_Layout", "A board's registers, as its layout says.");
  m.def("_read_layout", rows::read_layout_text);
  m.def("_layout_key", rows::layout_key);
  m.def("_layout_names", rows::layout_names);
  m.def("_layout_words", rows::layout_words);
  m.def("_layout_bytes", rows::layout_bytes);
  m.def("_layout_columns", rows::layout_columns);
  m.def("_layout_search", rows::layout_search);

  m.def("_board", board_of);
  m.def("_no_plan", no_plan);
  m.def("make_plan", nominal_plan);
  m.def("fixed6", fixed6);
  m.def("_settle", settle_times);
  m.def("_fit", fit);
  m.def("_calibration", calibration);
  m.def("_measured", measured);
  m.def("_hop_value", hop_value);
  m.def("_search_ranges", search_ranges);
  m.def("_spur_row_fields", spur_row_fields);
  m.def("_limited_nearest_plan", limited_nearest_plan);
  m.def("_spur_sweep", spur_sweep);
  m.def("_hop_table", hop_table, py::arg("board"), py::arg("desired"), py::arg("out"),
        py::arg("searched"), py::arg("r1_low"), py::arg("r1_high"), py::arg("ndiv_low"),
        py::arg("ndiv_high"), py::arg("pfd_low"), py::arg("pfd_high"), py::arg("loop_bw"),
        py::arg("settle"), py::arg("phase_margin"), py::arg("signal_after_first_part") = 0);
  m.def("_hop_row_fields_of", hop_row_fields);
  m.def("_search_plan", search_plan, py::arg("board"), py::arg("desired"), py::arg("r1_low"),
        py::arg("r1_high"), py::arg("ndiv_low"), py::arg("ndiv_high"), py::arg("pfd_low"),
        py::arg("pfd_high"), py::arg("signal_after_first_part") = 0);
  m.def("_search_plans", search_plans, py::arg("board"), py::arg("desired"), py::arg("r1_low"),
        py::arg("r1_high"), py::arg("ndiv_low"), py::arg("ndiv_high"), py::arg("pfd_low"),
        py::arg("pfd_high"), py::arg("out"), py::arg("signal_after_first_part") = 0);
  m.def("_search_sweep", search_sweep, py::arg("board"), py::arg("desired"), py::arg("out"),
        py::arg("r1_low"), py::arg("r1_high"), py::arg("ndiv_low"), py::arg("ndiv_high"),
        py::arg("pfd_low"), py::arg("pfd_high"), py::arg("signal_after_first_part") = 0);
  m.def("_sweep", sweep, py::arg("board"), py::arg("desired"), py::arg("out"), py::arg("nearest"),
        py::arg("threads"), py::arg("signal_after_first_block") = 0);
}
