// synthplan for Python: the library's plans, boards, nearest rule, clock
// fit and six-decimal text, and whole arrays of plans for numpy, from the
// library's own code. The package's __init__.py gives the names their
// documented shape.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <synthplan/alias.hpp>
#include <synthplan/hop.hpp>
#include <synthplan/plan.hpp>
#include <synthplan/search.hpp>
#include <synthplan/settle.hpp>
#include <synthplan/spur.hpp>

#include "rows/formats/calibration_text.hpp"
#include "rows/formats/columns.hpp"
#include "rows/formats/hop_rows.hpp"
#include "rows/kernels/band_plans.hpp"
#include "rows/kernels/search_band.hpp"
#include "rows/kernels/search_rows.hpp"
#include "rows/options/board_options.hpp"
#include "rows/options/calibration.hpp"
#include "rows/options/hop_set.hpp"
#include "rows/options/rule_options.hpp"
#include "rows/options/search_options.hpp"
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

// One row of synthplan.sweep's array, packed as numpy lays out its
// structured dtype without alignment, its fields named as the tables'
// columns: the one place they are laid out, which the package's ROW_DTYPE
// is made from.
struct row_field {
  std::string_view name; // a column's
  const char* format;    // numpy's
  std::size_t offset, size;
};
constexpr row_field row_fields[] = {
    {synthplan::column_names[0], "<i4", 0, 4},
    {synthplan::column_names[1], "<i4", 4, 4},
    {synthplan::column_names[2], "<i8", 8, 8},
    {synthplan::column_names[3], "<f8", 16, 8},
    {synthplan::column_names[4], "<f8", 24, 8},
    {synthplan::column_names[5], "<f8", 32, 8},
    {synthplan::column_names[synthplan::in_band_column], "?", 40, 1},
};
constexpr std::size_t row_size = 41;
static_assert(row_fields[6].offset + row_fields[6].size == row_size, "the fields fill the row");

void put_row(char* at, const synthplan::board& b, const synthplan::plan& p) {
  const std::int32_t desired = p.desired, ndiv = p.ndiv;
  const std::int64_t ftw = p.ftw;
  // pllout - desired, exact in double: the CSV's error_hz.
  const double error = p.pllout - static_cast<double>(p.desired);
  const bool inside = synthplan::in_band(b, p);
  // Each field by its own constant offset and size: a loop over the
  // fields, through pointers, took the row 18 ns against 5.
  const auto put = [at](std::size_t field, const void* value) {
    std::memcpy(at + row_fields[field].offset, value, row_fields[field].size);
  };
  put(0, &desired);
  put(1, &ndiv);
  put(2, &ftw);
  put(3, &p.ddsout);
  put(4, &p.pllout);
  put(5, &error);
  put(6, &inside);
}

// The step between desired values that are a band, each one step above
// the one before; 0 for any other array.
std::int64_t band_step(const std::int32_t* d, std::size_t count) {
  std::int64_t step = count > 1 ? std::int64_t{d[1]} - d[0] : 1;
  for (std::size_t i = 1; i < count && step > 0; ++i) {
    if (std::int64_t{d[i]} - d[i - 1] != step) {
      step = 0;
    }
  }
  return step;
}

// The rows of desired[first, last) into out under rule r: a band (values
// one step apart) as plan_band makes it, the nearest rule's carried from one
// to the next, else each on its own.
void fill(const synthplan::planner& board_planner, const synthplan::rule& r,
          const std::int32_t* desired, std::size_t first, std::size_t last, std::int64_t step,
          char* out) {
  const synthplan::board& b = board_planner.board_of();
  if (step > 0 && last > first) {
    char* at = out + first * row_size;
    synthplan::plan_band(board_planner, r,
                         {desired[first], step, static_cast<std::int64_t>(last - first)},
                         [&at, &b](const synthplan::plan& p) {
                           put_row(at, b, p);
                           at += row_size;
                           return true;
                         });
    return;
  }
  for (std::size_t i = first; i < last; ++i) {
    put_row(out + i * row_size, b, synthplan::plan_under(board_planner, r, desired[i]));
  }
}

// The rows of a search, laid out as row_fields with the search's own
// fields after desired_hz: rank where alternatives are ranked, then r1.
// Made once per layout, so that the package's dtypes are read from here.
struct search_layout {
  std::vector<row_field> fields;
  std::size_t size = 0;
  std::size_t rank_offset = 0, r1_offset = 0; // where they are, if any
  bool ranked = false;
};

search_layout search_layout_of(bool ranked) {
  search_layout layout;
  layout.ranked = ranked;
  std::size_t at = 0;
  const auto add = [&](std::string_view name, const char* format, std::size_t size) {
    layout.fields.push_back({name, format, at, size});
    at += size;
  };
  add(row_fields[0].name, row_fields[0].format, row_fields[0].size);
  if (ranked) {
    layout.rank_offset = at;
    add(synthplan::rank_column_name, "<i4", 4);
  }
  layout.r1_offset = at;
  add(synthplan::r1_column_name, "<i4", 4);
  for (std::size_t i = 1; i < sizeof row_fields / sizeof row_fields[0]; ++i) {
    add(row_fields[i].name, row_fields[i].format, row_fields[i].size);
  }
  layout.size = at;
  return layout;
}

const search_layout& searched_rows() {
  static const search_layout layout = search_layout_of(false);
  return layout;
}

const search_layout& ranked_rows() {
  static const search_layout layout = search_layout_of(true);
  return layout;
}

py::list dtype_fields(const std::vector<row_field>& fields) {
  py::list list;
  for (const row_field& field : fields) {
    list.append(py::make_tuple(field.name, field.format));
  }
  return list;
}

// A choice's row in layout at at, its rank where the layout has one.
void put_choice(char* at, const search_layout& layout, const synthplan::board& b,
                const synthplan::choice& c, std::int32_t rank) {
  char row[row_size];
  put_row(row, b, c.p);
  const std::size_t head = row_fields[1].offset; // desired_hz
  std::memcpy(at, row, head);
  if (layout.ranked) {
    std::memcpy(at + layout.rank_offset, &rank, 4);
  }
  std::memcpy(at + layout.r1_offset, &c.r1, 4);
  std::memcpy(at + layout.r1_offset + 4, row + head, row_size - head);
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
    throw py::value_error("r1_range reaches r1 " + std::to_string(r1_high) +
                          ", and r1 must stay below the board's base, " +
                          std::to_string(b.ddsbase) + " Hz");
  }
  return s;
}

// The rows of out, an array of count rows of row_bytes each in C order,
// or ValueError where it is not.
char* rows_of(py::array& out, std::size_t row_bytes, std::size_t count) {
  if (out.itemsize() != static_cast<py::ssize_t>(row_bytes) ||
      static_cast<std::size_t>(out.size()) != count || !(out.flags() & py::array::c_style)) {
    throw py::value_error("the rows' array is not synthplan.sweep's");
  }
  return static_cast<char*>(out.mutable_data());
}

// Rows 0 to count - 1 by fill(first, last), which fills [first, last), a
// block at a time with the GIL released, and between two blocks a look for
// a signal (Ctrl-C), whose exception is raised.
template <class Fill> void fill_in_blocks(std::size_t count, std::size_t block, Fill fill) {
  bool stopped = false;
  {
    py::gil_scoped_release unlocked;
    for (std::size_t i = 0; i < count && !stopped; i += block) {
      fill(i, std::min(count, i + block));
      py::gil_scoped_acquire locked;
      stopped = PyErr_CheckSignals() != 0;
    }
  }
  if (stopped) {
    throw py::error_already_set();
  }
}

// The spur and alias options as the sweep reads them, from their texts
// (None where not given): the same bounds, words and needs; ValueError
// where one is wrong.
synthplan::spur_choice spur_choice_of(const std::optional<std::string>& phase_bits,
                                      const std::optional<std::string>& loop_bw,
                                      const std::optional<std::string>& max_loop_spur,
                                      const std::optional<std::string>& harmonics,
                                      const std::optional<std::string>& harmonic_dbc,
                                      const std::optional<std::string>& min_alias_offset,
                                      bool nearest) {
  const auto view = [](const std::optional<std::string>& text) {
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
  };
  // The messages name the package's parameters.
  synthplan::spur_option_names names;
  names.phase_bits = "phase_bits";
  names.loop_bw = "loop_bw_hz";
  names.max_loop_spur = "max_loop_spur_dbc";
  names.harmonics = "harmonics";
  names.harmonic_dbc = "harmonic_dbc";
  names.min_alias_offset = "min_alias_offset_hz";
  names.nearest = "rule=\"nearest\"";
  synthplan::spur_choice choice = synthplan::spur_options_of(
      view(phase_bits), view(loop_bw), view(max_loop_spur), nearest,
      {view(harmonics), view(harmonic_dbc), view(min_alias_offset)}, names);
  if (!choice.error.empty()) {
    throw py::value_error(choice.error);
  }
  return choice;
}

// The rows of a sweep with spur or alias columns: row_fields, then the four
// spur fields where a phase width is given, then alias_harmonic and
// alias_offset_hz where harmonics are, and loop_alias_dbc with a level,
// each as the CSV has its columns: an empty field NaN, an empty harmonic 0.
struct spur_layout {
  std::vector<row_field> fields;
  std::size_t size = 0;
  std::size_t spurs = 0, aliases = 0; // their first field's offset, 0 for none
  bool loop_alias = false;
};

spur_layout spur_layout_of(bool spurs, bool aliases, bool loop_alias) {
  spur_layout layout;
  std::size_t at = 0;
  const auto add = [&](std::size_t column, const char* format, std::size_t size) {
    layout.fields.push_back({synthplan::column_names[column], format, at, size});
    at += size;
  };
  for (const row_field& field : row_fields) {
    layout.fields.push_back(field);
  }
  at = row_size;
  if (spurs) {
    layout.spurs = at;
    for (std::size_t i = synthplan::first_spur_column; i < synthplan::first_alias_column; ++i) {
      add(i, "<f8", 8);
    }
  }
  if (aliases) {
    layout.aliases = at;
    add(synthplan::first_alias_column, "<i4", 4);
    add(synthplan::first_alias_column + 1, "<f8", 8);
    if (loop_alias) {
      layout.loop_alias = true;
      add(synthplan::loop_alias_column, "<f8", 8);
    }
  }
  layout.size = at;
  return layout;
}

// Plan p's row in the layout: its spur and alias fields as the sweep's
// columns have them, to the bit.
void put_spur_row(char* at, const spur_layout& layout, const synthplan::board& b,
                  const synthplan::spur_choice& choice, const synthplan::plan& p) {
  put_row(at, b, p);
  constexpr double none = std::numeric_limits<double>::quiet_NaN();
  const auto put = [](char* to, const auto& value) { std::memcpy(to, &value, sizeof value); };
  if (layout.spurs != 0) {
    const std::optional<synthplan::spur> dds =
        synthplan::worst_spur(b, p.ftw, choice.phase_bits, 0);
    const std::optional<synthplan::spur> loop =
        choice.loop_bw_hz ? synthplan::loop_spur(b, p, choice.phase_bits, *choice.loop_bw_hz)
                          : std::nullopt;
    char* const to = at + layout.spurs;
    put(to, dds ? dds->offset_hz : none);
    put(to + 8, dds ? dds->dbc : none);
    put(to + 16, loop ? loop->offset_hz : none);
    put(to + 24, loop ? loop->dbc : none);
  }
  if (layout.aliases != 0) {
    const std::optional<synthplan::alias> a = synthplan::nearest_alias(b, p.ftw, choice.harmonics);
    char* const to = at + layout.aliases;
    put(to, a ? a->harmonic : std::int32_t{0});
    put(to + 4, a ? a->offset_hz : none);
    if (layout.loop_alias) {
      const std::optional<double> level = synthplan::loop_alias_dbc(
          b, p, choice.harmonics, *choice.loop_bw_hz, *choice.harmonic_dbc);
      put(to + 12, level ? *level : none);
    }
  }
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

} // namespace

PYBIND11_MODULE(_synthplan, m) {
  m.doc() = "synthplan's plans of a DDS-driven PLL synthesizer, exact and the same on every CPU";
  m.attr("version") = synthplan::version();
  // The nominal board's values, the defaults of Board's parameters: the
  // library's, written nowhere else.
  m.attr("_nominal_r1") = synthplan::nominal_board.r1;
  m.attr("_nominal_base") = synthplan::nominal_board.ddsbase;
  m.attr("_nominal_center_khz") = synthplan::nominal_board.ddscenter;
  m.attr("_nominal_bw_khz") = synthplan::nominal_board.ddsbw;
  py::list fields;
  for (const row_field& field : row_fields) {
    fields.append(py::make_tuple(field.name, field.format));
  }
  m.attr("_row_fields") = fields;

  py::class_<synthplan::plan>(m, "Plan", "One plan: the settings and the frequencies they give.")
      .def_readonly("desired", &synthplan::plan::desired)
      .def_readonly("ftwbase", &synthplan::plan::ftwbase)
      .def_readonly("ftwwant", &synthplan::plan::ftwwant)
      .def_readonly("ftwscaled", &synthplan::plan::ftwscaled)
      .def_readonly("ndiv", &synthplan::plan::ndiv)
      .def_readonly("ftw", &synthplan::plan::ftw)
      .def_readonly("ddsout", &synthplan::plan::ddsout)
      .def_readonly("pllout", &synthplan::plan::pllout)
      .def("__repr__", [](const synthplan::plan& p) {
        return "Plan(desired=" + std::to_string(p.desired) +
               ", ftwbase=" + std::to_string(p.ftwbase) + ", ftwwant=" + std::to_string(p.ftwwant) +
               ", ftwscaled=" + std::to_string(p.ftwscaled) + ", ndiv=" + std::to_string(p.ndiv) +
               ", ftw=" + std::to_string(p.ftw) + ", ddsout=" + fixed6(p.ddsout) +
               ", pllout=" + fixed6(p.pllout) + ")";
      });

  py::class_<synthplan::board>(m, "_Board")
      .def_readonly("clock_millihertz", &synthplan::board::ddsclk_millihertz)
      .def_readonly("ddsbase", &synthplan::board::ddsbase)
      .def_readonly("r1", &synthplan::board::r1)
      .def_readonly("ddscenter", &synthplan::board::ddscenter)
      .def_readonly("ddsbw", &synthplan::board::ddsbw)
      .def_property_readonly(
          "lowest_desired",
          [](const synthplan::board& b) { return synthplan::lowest_desired_of(b); })
      .def("plan",
           [](const synthplan::board& b, const py::handle& d) {
             return plan_or_raise(b, d, synthplan::plan_rule::ordinary);
           })
      .def("nearest_plan",
           [](const synthplan::board& b, const py::handle& d) {
             return plan_or_raise(b, d, synthplan::plan_rule::nearest);
           })
      .def("in_band", [](const synthplan::board& b,
                         const synthplan::plan& p) { return synthplan::in_band(b, p); })
      // The worst truncation spur of a word: (offset, dbc) or None, or
      // ValueError for what worst_spur refuses.
      .def("worst_spur",
           [](const synthplan::board& b, std::int64_t ftw, std::int32_t phase_bits,
              double within_hz) -> py::object {
             if (ftw < 0 || ftw > 4'294'967'295 || phase_bits < 1 || phase_bits > 32 ||
                 !(within_hz >= 0)) {
               throw py::value_error("worst_spur takes a word from 0 to 4294967295, 1 to 32 "
                                     "phase bits and a window of 0 Hz or more");
             }
             const std::optional<synthplan::spur> s =
                 synthplan::worst_spur(b, ftw, phase_bits, within_hz);
             if (!s) {
               return py::none();
             }
             return py::make_tuple(s->offset_hz, s->dbc);
           })
      // The nearest alias of a word: (harmonic, offset), or ValueError for
      // what nearest_alias refuses.
      .def("nearest_alias",
           [](const synthplan::board& b, std::int64_t ftw, std::int32_t harmonics) {
             const std::optional<synthplan::alias> a = synthplan::nearest_alias(b, ftw, harmonics);
             if (!a) {
               throw py::value_error(
                   "nearest_alias takes a word from 1 to 4294967295 and 2 to 64 harmonics");
             }
             return py::make_tuple(a->harmonic, a->offset_hz);
           });

  // The board of the sweep's options, read by their own readers: the same
  // bounds and words as synthplan-sweep's.
  m.def("_board", [](py::handle clock, py::handle ppb, py::handle r1, py::handle base,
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
  });

  m.def("_no_plan", [](const synthplan::board& b) { return synthplan::no_plan_below(b); });

  m.def("make_plan", [](const py::handle& d) {
    return plan_or_raise(synthplan::nominal_board, d, synthplan::plan_rule::ordinary);
  });

  m.def("fixed6", [](double value) { return fixed6(value); });
  // Each step's settling time in seconds, and its overshoot in hertz, into
  // two arrays of the steps' shape; the arguments checked in Python.
  m.def("_settle", [](double loop_bw_hz, double phase_margin_deg,
                      py::array_t<double, py::array::c_style | py::array::forcecast> steps,
                      double tolerance_hz) {
    py::array_t<double> seconds(steps.request().shape), overshoot(steps.request().shape);
    const double* in = steps.data();
    double* s = seconds.mutable_data();
    double* o = overshoot.mutable_data();
    for (py::ssize_t i = 0; i < steps.size(); ++i) {
      // A step's figures depend on its size alone: equal steps once.
      if (i > 0 && in[i] == in[i - 1]) {
        s[i] = s[i - 1];
        o[i] = o[i - 1];
        continue;
      }
      const std::optional<synthplan::settling> settled =
          synthplan::settle(loop_bw_hz, phase_margin_deg, in[i], tolerance_hz);
      if (!settled) {
        throw py::value_error("step_hz[" + std::to_string(i) + "] is not a finite number");
      }
      s[i] = settled->settle_s;
      o[i] = settled->overshoot_hz;
    }
    return py::make_tuple(seconds, overshoot);
  });

  // The clock that readings fit on board b, in millihertz, or ValueError
  // with the sweep's reason: desired values of any kind make_plan takes,
  // with its errors; measured values in microhertz, already read.
  m.def("_fit", [](const synthplan::board& b, const py::sequence& planned,
                   const std::vector<std::int64_t>& measured_microhertz, bool nearest) {
    return fit_or_raise(b, readings_of(b, planned, measured_microhertz), nearest);
  });

  // The fit and what synthplan-sweep --calibrate writes of it: the fitted
  // clock in millihertz, the rows' CSV (header first), and the clock's
  // offset from the board's in ppm and ppb, as its summary line has them.
  m.def("_calibration", [](const synthplan::board& b, const py::sequence& planned,
                           const std::vector<std::int64_t>& measured_microhertz, bool nearest) {
    const std::vector<synthplan::calibration_reading> readings =
        readings_of(b, planned, measured_microhertz);
    const std::int64_t fitted = fit_or_raise(b, readings, nearest);
    const std::string text = synthplan::calibration_text(
        b, nearest ? synthplan::plan_rule::nearest : synthplan::plan_rule::ordinary, readings,
        fitted);
    const synthplan::clock_offset offset = synthplan::offset_of(b, fitted);
    return py::make_tuple(fitted, text.substr(text.find('\n') + 1), offset.ppm, offset.ppb);
  });

  // The spur and alias options, read as the sweep reads them: their
  // fields' layout for the rows, or ValueError.
  m.def("_spur_row_fields", [](const std::optional<std::string>& phase_bits,
                               const std::optional<std::string>& loop_bw,
                               const std::optional<std::string>& max_loop_spur,
                               const std::optional<std::string>& harmonics,
                               const std::optional<std::string>& harmonic_dbc,
                               const std::optional<std::string>& min_alias_offset, bool nearest) {
    const synthplan::spur_choice choice = spur_choice_of(
        phase_bits, loop_bw, max_loop_spur, harmonics, harmonic_dbc, min_alias_offset, nearest);
    return dtype_fields(spur_layout_of(choice.phase_bits != 0, choice.harmonics != 0,
                                       choice.harmonic_dbc.has_value())
                            .fields);
  });

  // The nearest plan of desired under the limits the options give.
  m.def("_limited_nearest_plan", [](const synthplan::board& b, const py::handle& d,
                                    const std::optional<std::string>& phase_bits,
                                    const std::optional<std::string>& loop_bw,
                                    const std::optional<std::string>& max_loop_spur,
                                    const std::optional<std::string>& harmonics,
                                    const std::optional<std::string>& min_alias_offset) {
    const synthplan::spur_choice choice =
        spur_choice_of(phase_bits, loop_bw, max_loop_spur, harmonics, {}, min_alias_offset, true);
    const std::int32_t desired = checked_desired(d);
    if (desired < synthplan::lowest_desired_of(b)) {
      throw py::value_error(synthplan::no_plan_below(b));
    }
    return synthplan::plan_under(synthplan::planner_for(b), synthplan::rule_of(true, choice),
                                 desired);
  });

  // Fills out (the spur layout) with the plans of desired and their spur
  // and alias fields, the GIL released: a band carried as plan_band
  // carries it, else each on its own.
  m.def("_spur_sweep", [](const synthplan::board& b,
                          py::array_t<std::int32_t, py::array::c_style> desired, py::array out,
                          bool nearest, const std::optional<std::string>& phase_bits,
                          const std::optional<std::string>& loop_bw,
                          const std::optional<std::string>& max_loop_spur,
                          const std::optional<std::string>& harmonics,
                          const std::optional<std::string>& harmonic_dbc,
                          const std::optional<std::string>& min_alias_offset) {
    const synthplan::spur_choice choice = spur_choice_of(
        phase_bits, loop_bw, max_loop_spur, harmonics, harmonic_dbc, min_alias_offset, nearest);
    const spur_layout layout = spur_layout_of(choice.phase_bits != 0, choice.harmonics != 0,
                                              choice.harmonic_dbc.has_value());
    const auto count = static_cast<std::size_t>(desired.size());
    char* const rows = rows_of(out, layout.size, count);
    const std::int32_t* d = desired.data();
    const std::int64_t step = band_step(d, count);
    const synthplan::rule r = synthplan::rule_of(nearest, choice);
    const synthplan::planner board_planner = synthplan::planner_for(b);
    fill_in_blocks(count, std::size_t{1} << 14, [&](std::size_t first, std::size_t last) {
      std::size_t i = first;
      if (step > 0) {
        synthplan::plan_band(board_planner, r, {d[i], step, static_cast<std::int64_t>(last - i)},
                             [&](const synthplan::plan& p) {
                               put_spur_row(rows + i++ * layout.size, layout, b, choice, p);
                               return true;
                             });
        return;
      }
      for (; i < last; ++i) {
        put_spur_row(rows + i * layout.size, layout, b, choice,
                     synthplan::plan_under(board_planner, r, d[i]));
      }
    });
  });

  // A hop table's rows: desired_microhertz in place of desired_hz, the
  // plan's other fields, and step_error_hz (NaN for the first).
  {
    py::list hop_fields;
    hop_fields.append(py::make_tuple("desired_microhertz", "<i8"));
    for (std::size_t i = 1; i < sizeof row_fields / sizeof row_fields[0]; ++i) {
      hop_fields.append(py::make_tuple(row_fields[i].name, row_fields[i].format));
    }
    hop_fields.append(py::make_tuple(synthplan::step_error_column_name, "<f8"));
    m.attr("_hop_row_fields") = hop_fields;
  }

  // The hop table of desired (microhertz) on b, with the search's ranges
  // where searched: (r1, ndiv, worst error, rows into out), or ValueError
  // in the sweep's words.
  m.def("_hop_table", [](const synthplan::board& b,
                         py::array_t<std::int64_t, py::array::c_style> desired, py::array out,
                         bool searched, std::int32_t r1_low, std::int32_t r1_high,
                         std::int32_t ndiv_low, std::int32_t ndiv_high, std::int64_t pfd_low,
                         std::int64_t pfd_high) {
    const auto count = static_cast<std::size_t>(desired.size());
    constexpr std::size_t row_bytes = 8 + row_size - 4 + 8; // desired in 8 bytes, and a step
    char* const rows = rows_of(out, row_bytes, count);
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
    synthplan::hop_status status = synthplan::hop_status::refused;
    {
      py::gil_scoped_release unlocked;
      status =
          synthplan::make_hop_table(b, s ? &*s : nullptr, values.data(), count, head, words.data());
    }
    if (status != synthplan::hop_status::made) {
      throw py::value_error(synthplan::hop_failure_text(status, b, s ? &*s : nullptr, values,
                                                        "search=Search(r1_range=...)"));
    }
    const synthplan::hop_rows table(b, head, {});
    for (std::size_t i = 0; i < count; ++i) {
      const synthplan::plan p = table.plan_of(values[i], words[i]);
      char row[row_size];
      put_row(row, b, p);
      char* const at = rows + i * row_bytes;
      std::memcpy(at, &values[i], 8);
      std::memcpy(at + 8, row + 4, row_size - 4); // ndiv onwards
      // error_hz the exact difference, and step_error_hz, as their six
      // decimals give them.
      const double error = synthplan::exact_error_micro_units(p.pllout, values[i]).hz();
      std::memcpy(at + 8 + row_fields[5].offset - 4, &error, 8);
      const double step =
          i == 0
              ? std::numeric_limits<double>::quiet_NaN()
              : synthplan::step_error_micro_units(table.exact_error(values[i - 1], words[i - 1]),
                                                  table.exact_error(values[i], words[i]), head.r1)
                    .hz();
      std::memcpy(at + 8 + row_size - 4, &step, 8);
    }
    return py::make_tuple(head.r1, head.ndiv, head.worst_error_hz);
  });

  m.attr("_search_row_fields") = dtype_fields(searched_rows().fields);
  m.attr("_ranked_row_fields") = dtype_fields(ranked_rows().fields);

  // The search's choice of desired: (r1, plan, reason text or None).
  m.def("_search_plan", [](const synthplan::board& b, const py::handle& d, std::int32_t r1_low,
                           std::int32_t r1_high, std::int32_t ndiv_low, std::int32_t ndiv_high,
                           std::int64_t pfd_low, std::int64_t pfd_high) {
    const synthplan::search s =
        search_on(b, r1_low, r1_high, ndiv_low, ndiv_high, pfd_low, pfd_high);
    const std::optional<synthplan::choice> c = synthplan::search_plan(b, checked_desired(d), s);
    if (!c) {
      throw py::value_error(synthplan::no_plan_below(b));
    }
    py::object reason = py::none();
    if (c->reason != synthplan::search_reason::kept) {
      reason = py::str(synthplan::search_reason_text(c->reason, s));
    }
    return py::make_tuple(c->r1, c->p, reason);
  });

  // The k best settings of desired as a structured array of the ranked
  // layout.
  m.def("_search_plans", [](const synthplan::board& b, const py::handle& d, std::int32_t r1_low,
                            std::int32_t r1_high, std::int32_t ndiv_low, std::int32_t ndiv_high,
                            std::int64_t pfd_low, std::int64_t pfd_high, py::array out) {
    const synthplan::search s =
        search_on(b, r1_low, r1_high, ndiv_low, ndiv_high, pfd_low, pfd_high);
    const std::int32_t desired = checked_desired(d);
    if (desired < synthplan::lowest_desired_of(b)) {
      throw py::value_error(synthplan::no_plan_below(b));
    }
    const auto k = static_cast<std::size_t>(out.size());
    if (out.itemsize() != static_cast<py::ssize_t>(ranked_rows().size) || k == 0 ||
        k > synthplan::search_plans_max || !(out.flags() & py::array::c_style)) {
      throw py::value_error("the alternatives' array is not search_plans'");
    }
    synthplan::choice ranked[synthplan::search_plans_max];
    const std::size_t count = synthplan::search_plans(b, desired, s, ranked, k);
    char* rows = static_cast<char*>(out.mutable_data());
    for (std::size_t i = 0; i < count; ++i) {
      put_choice(rows + i * ranked_rows().size, ranked_rows(), b, ranked[i],
                 static_cast<std::int32_t>(i + 1));
    }
    return count;
  });

  // Fills out (the searched layout) with the search's choices of desired:
  // a band carried by the search band, else each on its own.
  m.def("_search_sweep",
        [](const synthplan::board& b, py::array_t<std::int32_t, py::array::c_style> desired,
           py::array out, std::int32_t r1_low, std::int32_t r1_high, std::int32_t ndiv_low,
           std::int32_t ndiv_high, std::int64_t pfd_low, std::int64_t pfd_high) {
          const synthplan::search s =
              search_on(b, r1_low, r1_high, ndiv_low, ndiv_high, pfd_low, pfd_high);
          const search_layout& layout = searched_rows();
          const auto count = static_cast<std::size_t>(desired.size());
          char* const rows = rows_of(out, layout.size, count);
          const std::int32_t* d = desired.data();
          const std::int64_t step = band_step(d, count);
          const synthplan::planner board_planner = synthplan::planner_for(b);
          synthplan::search_rows list(board_planner, s);
          fill_in_blocks(count, std::size_t{1} << 12, [&](std::size_t first, std::size_t last) {
            std::size_t i = first;
            if (step > 0) {
              synthplan::plan_search_band(board_planner, s, 0,
                                          {d[i], step, static_cast<std::int64_t>(last - i)},
                                          [&](const synthplan::choice* c, std::size_t) {
                                            put_choice(rows + i++ * layout.size, layout, b, *c, 1);
                                            return true;
                                          });
              return;
            }
            for (; i < last; ++i) {
              put_choice(rows + i * layout.size, layout, b, list.plan_of(d[i]), 1);
            }
          });
        });

  // Fills the structured array out (row_size bytes a row) with the plans of
  // desired, on threads, the GIL released.
  // signal_after_first_block (0: none) is the tests' way to interrupt at a
  // known point of the work: the calling thread raises that signal once its
  // first block is made, before it looks for one.
  m.def(
      "_sweep",
      [](const synthplan::board& b, py::array_t<std::int32_t, py::array::c_style> desired,
         py::array out, bool nearest, unsigned threads, int signal_after_first_block) {
        const std::size_t count = static_cast<std::size_t>(desired.size());
        char* const rows = rows_of(out, row_size, count);
        const std::int32_t* d = desired.data();
        const std::int64_t step = band_step(d, count);
        // Blocks of rows handed out in turn, so that between two of them the
        // calling thread can look for a signal (Ctrl-C) with the GIL taken: a
        // block is some milliseconds of plans by either rule.
        constexpr std::size_t block = 1 << 16;
        const std::size_t blocks = (count + block - 1) / block;
        std::atomic<std::size_t> next{0};
        std::atomic<bool> stop{false};
        const synthplan::planner board_planner = synthplan::planner_for(b);
        const synthplan::rule r = synthplan::rule_of(nearest, {});
        const auto work = [&, d, rows, step](bool calling_thread) {
          for (std::size_t i; !stop && (i = next++) < blocks;) {
            fill(board_planner, r, d, i * block, std::min(count, (i + 1) * block), step, rows);
            if (calling_thread) {
              if (signal_after_first_block != 0) {
                std::raise(std::exchange(signal_after_first_block, 0));
              }
              py::gil_scoped_acquire locked;
              if (PyErr_CheckSignals() != 0) {
                stop = true;
                return false;
              }
            }
          }
          return true;
        };
        bool finished = true;
        {
          py::gil_scoped_release unlocked;
          threads = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(blocks)));
          std::vector<std::thread> workers;
          for (unsigned t = 1; t < threads; ++t) {
            workers.emplace_back(work, false);
          }
          finished = work(true);
          for (std::thread& worker : workers) {
            worker.join();
          }
        }
        if (!finished) {
          throw py::error_already_set(); // the signal's exception, KeyboardInterrupt for SIGINT
        }
      },
      py::arg("board"), py::arg("desired"), py::arg("out"), py::arg("nearest"), py::arg("threads"),
      py::arg("signal_after_first_block") = 0);
}
