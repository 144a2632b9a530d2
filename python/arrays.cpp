#include "arrays.hpp"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>

#include <synthplan/alias.hpp>
#include <synthplan/settle.hpp>
#include <synthplan/spur.hpp>

#include "rows/formats/hop_rows.hpp"
#include "rows/formats/settle_columns.hpp"
#include "rows/kernels/search_band.hpp"
#include "rows/kernels/search_parts.hpp"
#include "rows/kernels/search_rows.hpp"

namespace synthplan::python {

namespace {

static_assert(plan_fields[desired_hz].offset == 0 && plan_fields[ndiv].offset == 4 &&
                  plan_fields[ftw].offset == 8 && plan_fields[ddsout_hz].offset == 16 &&
                  plan_fields[pllout_hz].offset == 24 && plan_fields[error_hz].offset == 32 &&
                  plan_fields[in_band].offset == 40 && plan_row_size == 41,
              "ROW_DTYPE packed, as the package documents it");

template <class T> void put(char* at, const T& value) { std::memcpy(at, &value, sizeof value); }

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

// The rows of desired[first, last) into out under rule r: a band (values
// one step apart) as plan_band makes it, the nearest rule's carried from one
// to the next, else each on its own.
void fill_plans(const planner& board_planner, const rule& r, const std::int32_t* desired,
                std::size_t first, std::size_t last, std::int64_t step, char* out) {
  const board& b = board_planner.board_of();
  if (step > 0 && last > first) {
    char* at = out + first * plan_row_size;
    plan_band(board_planner, r, {desired[first], step, static_cast<std::int64_t>(last - first)},
              [&at, &b](const plan& p) {
                put_plan_row(at, b, p);
                at += plan_row_size;
                return true;
              });
    return;
  }
  for (std::size_t i = first; i < last; ++i) {
    put_plan_row(out + i * plan_row_size, b, plan_under(board_planner, r, desired[i]));
  }
}

row_layout search_layout_of(bool ranked) {
  row_layout layout;
  layout.add(plan_fields[desired_hz].name, plan_fields[desired_hz].format,
             plan_fields[desired_hz].size);
  if (ranked) {
    layout.add(rank_column_name, "<i4", 4);
  }
  layout.add(r1_column_name, "<i4", 4);
  layout.add_plan_fields(ndiv);
  return layout;
}

// Where a search's row holds its fields, found once for all its rows.
struct choice_offsets {
  std::size_t rank, r1, rest; // rank is the row's size where it has none
  explicit choice_offsets(const row_layout& layout)
      : rank(layout.offset_of(rank_column_name)), r1(layout.offset_of(r1_column_name)),
        rest(layout.offset_of(plan_fields[ndiv].name)) {}
};

// A choice's row at at, its rank where the layout has one.
void put_choice(char* at, const row_layout& layout, const choice_offsets& offsets, const board& b,
                const choice& c, std::int32_t rank) {
  char row[plan_row_size];
  put_plan_row(row, b, c.p);
  const std::size_t head = plan_fields[ndiv].offset; // desired_hz's bytes
  std::memcpy(at, row, head);
  if (offsets.rank != layout.size) {
    put(at + offsets.rank, rank);
  }
  put(at + offsets.r1, c.r1);
  std::memcpy(at + offsets.rest, row + head, plan_row_size - head);
}

// Where a spur layout holds the spur, alias and settling fields, found
// once.
struct spur_offsets {
  std::size_t spur[4], harmonic, alias_offset, loop_alias, settle[3];
  explicit spur_offsets(const row_layout& layout)
      : spur{layout.offset_of(column_names[first_spur_column]),
             layout.offset_of(column_names[first_spur_column + 1]),
             layout.offset_of(column_names[first_spur_column + 2]),
             layout.offset_of(column_names[first_spur_column + 3])},
        harmonic(layout.offset_of(column_names[first_alias_column])),
        alias_offset(layout.offset_of(column_names[first_alias_column + 1])),
        loop_alias(layout.offset_of(column_names[loop_alias_column])),
        settle{layout.offset_of(column_names[first_settle_column]),
               layout.offset_of(column_names[first_settle_column + 1]),
               layout.offset_of(column_names[first_settle_column + 2])} {}
};

// The settling of the step from the row before (none for the first) to
// p, as the sweep's settle columns work it out.
struct row_steps {
  settle_columns columns;
  settle_columns::memo last;

  void put(char* at, const spur_offsets& offsets, const board& b, const plan& p) {
    const std::optional<step_figures> step = columns.step_of({b.r1, p.ndiv, p.ftw, p.ddsout}, last);
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    synthplan::python::put(at + offsets.settle[0], step ? step->figures.settle_s * 1e6 : none);
    synthplan::python::put(at + offsets.settle[1], step ? step->figures.overshoot_hz : none);
    synthplan::python::put(at + offsets.settle[2], step ? step->relock : false);
  }
};

// Plan p's row in a spur layout: its spur and alias fields as the sweep's
// columns have them, to the bit.
void put_spur_row(char* at, const spur_offsets& offsets, const board& b, const spur_choice& choice,
                  const plan& p) {
  put_plan_row(at, b, p);
  constexpr double none = std::numeric_limits<double>::quiet_NaN();
  if (choice.phase_bits != 0) {
    const std::optional<spur> dds = worst_spur(b, p.ftw, choice.phase_bits, 0);
    const std::optional<spur> loop =
        choice.loop_bw_hz ? loop_spur(b, p, choice.phase_bits, *choice.loop_bw_hz) : std::nullopt;
    put(at + offsets.spur[0], dds ? dds->offset_hz : none);
    put(at + offsets.spur[1], dds ? dds->dbc : none);
    put(at + offsets.spur[2], loop ? loop->offset_hz : none);
    put(at + offsets.spur[3], loop ? loop->dbc : none);
  }
  if (choice.harmonics != 0) {
    const std::optional<alias> a = nearest_alias(b, p.ftw, choice.harmonics);
    put(at + offsets.harmonic, a ? a->harmonic : std::int32_t{0});
    put(at + offsets.alias_offset, a ? a->offset_hz : none);
    if (choice.harmonic_dbc) {
      const std::optional<double> level =
          loop_alias_dbc(b, p, choice.harmonics, *choice.loop_bw_hz, *choice.harmonic_dbc);
      put(at + offsets.loop_alias, level ? *level : none);
    }
  }
}

} // namespace

std::size_t row_layout::offset_of(std::string_view name) const {
  for (const row_field& field : fields) {
    if (field.name == name) {
      return field.offset;
    }
  }
  return size; // no such field: past the row, which no caller asks for
}

py::list dtype_fields(const row_field* fields, std::size_t count) {
  py::list list;
  for (std::size_t i = 0; i < count; ++i) {
    list.append(py::make_tuple(fields[i].name, fields[i].format));
  }
  return list;
}

const row_layout& searched_rows() {
  static const row_layout layout = search_layout_of(false);
  return layout;
}

const row_layout& ranked_rows() {
  static const row_layout layout = search_layout_of(true);
  return layout;
}

row_layout hop_rows_layout(bool settled) {
  row_layout rows;
  rows.add("desired_microhertz", "<i8", 8);
  rows.add_plan_fields(ndiv);
  rows.add(step_error_column_name, "<f8", 8);
  if (settled) {
    rows.add(column_names[first_settle_column], "<f8", 8);
    rows.add(column_names[first_settle_column + 1], "<f8", 8);
    rows.add(column_names[first_settle_column + 2], "?", 1);
  }
  return rows;
}

row_layout spur_rows(const row_options& options) {
  const spur_choice& choice = options.spurs;
  row_layout layout;
  layout.add_plan_fields(0);
  if (choice.phase_bits != 0) {
    for (std::size_t i = first_spur_column; i < first_alias_column; ++i) {
      layout.add(column_names[i], "<f8", 8);
    }
  }
  if (choice.harmonics != 0) {
    layout.add(column_names[first_alias_column], "<i4", 4);
    layout.add(column_names[first_alias_column + 1], "<f8", 8);
    if (choice.harmonic_dbc) {
      layout.add(column_names[loop_alias_column], "<f8", 8);
    }
  }
  if (options.settle.tolerance_hz) {
    layout.add(column_names[first_settle_column], "<f8", 8);
    layout.add(column_names[first_settle_column + 1], "<f8", 8);
    layout.add(column_names[first_settle_column + 2], "?", 1);
  }
  return layout;
}

void put_plan_row(char* at, const board& b, const plan& p) {
  // pllout - desired, exact in double: the CSV's error_hz.
  const double error = p.pllout - static_cast<double>(p.desired);
  put(at + plan_fields[desired_hz].offset, p.desired);
  put(at + plan_fields[ndiv].offset, p.ndiv);
  put(at + plan_fields[ftw].offset, p.ftw);
  put(at + plan_fields[ddsout_hz].offset, p.ddsout);
  put(at + plan_fields[pllout_hz].offset, p.pllout);
  put(at + plan_fields[error_hz].offset, error);
  put(at + plan_fields[in_band].offset, static_cast<bool>(synthplan::in_band(b, p)));
}

char* rows_of(py::array& out, std::size_t row_bytes, std::size_t count) {
  if (out.itemsize() != static_cast<py::ssize_t>(row_bytes) ||
      static_cast<std::size_t>(out.size()) != count || !(out.flags() & py::array::c_style)) {
    throw py::value_error("the rows' array is not synthplan.sweep's");
  }
  return static_cast<char*>(out.mutable_data());
}

void fill_plan_rows(const board& b, const rule& r, const std::int32_t* d, std::size_t count,
                    char* rows, unsigned threads, int signal_after_first_block) {
  const std::int64_t step = band_step(d, count);
  // Blocks of rows handed out in turn, so that between two of them the
  // calling thread can look for a signal (Ctrl-C) with the GIL taken: a
  // block is some milliseconds of plans by either rule.
  constexpr std::size_t block = 1 << 16;
  const std::size_t blocks = (count + block - 1) / block;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  const planner board_planner = planner_for(b);
  const auto work = [&, d, rows, step](bool calling_thread) {
    for (std::size_t i; !stop && (i = next++) < blocks;) {
      fill_plans(board_planner, r, d, i * block, std::min(count, (i + 1) * block), step, rows);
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
}

void fill_spur_rows(const board& b, const row_options& options, const rule& r,
                    const std::int32_t* d, std::size_t count, char* rows) {
  const spur_choice& choice = options.spurs;
  const row_layout layout = spur_rows(options);
  const spur_offsets offsets(layout);
  std::optional<row_steps> steps;
  if (options.settle.tolerance_hz) {
    steps = row_steps{
        settle_columns(b.ddsclk_millihertz, {*choice.loop_bw_hz, options.settle.phase_margin_deg,
                                             *options.settle.tolerance_hz}),
        {}};
  }
  // The rows in order, a block at a time: each step is from the row before.
  const auto put_row = [&](std::size_t i, const plan& p) {
    put_spur_row(rows + i * layout.size, offsets, b, choice, p);
    if (steps) {
      steps->put(rows + i * layout.size, offsets, b, p);
    }
  };
  const std::int64_t step = band_step(d, count);
  const planner board_planner = planner_for(b);
  fill_in_blocks(count, std::size_t{1} << 14, [&](std::size_t first, std::size_t last) {
    std::size_t i = first;
    if (step > 0) {
      plan_band(board_planner, r, {d[i], step, static_cast<std::int64_t>(last - i)},
                [&](const plan& p) {
                  put_row(i++, p);
                  return true;
                });
      return;
    }
    for (; i < last; ++i) {
      put_row(i, plan_under(board_planner, r, d[i]));
    }
  });
}

namespace {

// What a long call with the GIL released looks up with between two parts:
// the tests' signal, once, then Python's signal handlers, the GIL taken
// for them alone. Once a handler has raised, the call stops and raise_if()
// throws its exception (KeyboardInterrupt for SIGINT).
struct signal_look {
  int signal_after_first_part;
  bool stopped = false;

  bool operator()(double) {
    if (signal_after_first_part != 0) {
      std::raise(std::exchange(signal_after_first_part, 0));
    }
    py::gil_scoped_acquire locked;
    stopped = PyErr_CheckSignals() != 0;
    return !stopped;
  }
  void raise_if() const {
    if (stopped) {
      throw py::error_already_set();
    }
  }
};

} // namespace

std::optional<choice> search_plan_or_signal(const board& b, std::int32_t desired, const search& s,
                                            int signal_after_first_part) {
  signal_look look{signal_after_first_part};
  std::optional<choice> made;
  {
    py::gil_scoped_release unlocked;
    made = search_plan_in_parts(b, desired, s, search_part_settings, look);
  }
  look.raise_if();
  return made;
}

std::size_t search_plans_or_signal(const board& b, std::int32_t desired, const search& s,
                                   choice* out, std::size_t k, int signal_after_first_part) {
  signal_look look{signal_after_first_part};
  std::size_t count = 0;
  {
    py::gil_scoped_release unlocked;
    count = search_plans_in_parts(b, desired, s, out, k, search_part_settings, look);
  }
  look.raise_if();
  return count;
}

hop_status hop_table_or_signal(const board& b, const search* s, const std::int64_t* desired,
                               std::size_t count, hop& head, std::uint32_t* words,
                               int signal_after_first_part) {
  signal_look look{signal_after_first_part};
  std::optional<hop_status> status;
  {
    py::gil_scoped_release unlocked;
    status = hop_table_in_parts(b, s, desired, count, head, words, search_part_settings, look);
  }
  look.raise_if();
  return *status;
}

void fill_search_rows(const board& b, const search& s, const std::int32_t* d, std::size_t count,
                      char* rows, int signal_after_first_part) {
  const row_layout& layout = searched_rows();
  const choice_offsets offsets(layout);
  // A row of many settings (the top row weighs the most, as the count
  // grows with desired): each row its own search in parts.
  const std::int32_t* top = std::max_element(d, d + count);
  if (count > 0 && search_settings_of(b, s, *top) > search_part_settings) {
    for (std::size_t i = 0; i < count; ++i) {
      put_choice(rows + i * layout.size, layout, offsets, b,
                 *search_plan_or_signal(b, d[i], s, std::exchange(signal_after_first_part, 0)), 1);
    }
    return;
  }
  const std::int64_t step = band_step(d, count);
  const planner board_planner = planner_for(b);
  search_rows list(board_planner, s);
  fill_in_blocks(count, std::size_t{1} << 12, [&](std::size_t first, std::size_t last) {
    std::size_t i = first;
    if (step > 0) {
      plan_search_band(board_planner, s, 0, {d[i], step, static_cast<std::int64_t>(last - i)},
                       [&](const choice* c, std::size_t) {
                         put_choice(rows + i++ * layout.size, layout, offsets, b, *c, 1);
                         return true;
                       });
      return;
    }
    for (; i < last; ++i) {
      put_choice(rows + i * layout.size, layout, offsets, b, list.plan_of(d[i]), 1);
    }
  });
}

void put_ranked_rows(char* rows, const board& b, const choice* ranked, std::size_t count) {
  const row_layout& layout = ranked_rows();
  const choice_offsets offsets(layout);
  for (std::size_t i = 0; i < count; ++i) {
    put_choice(rows + i * layout.size, layout, offsets, b, ranked[i],
               static_cast<std::int32_t>(i + 1));
  }
}

void fill_hop_rows(const board& b, const hop& head, const std::vector<std::int64_t>& values,
                   const std::vector<std::uint32_t>& words, char* rows,
                   const std::optional<settle_loop>& loop) {
  const row_layout layout = hop_rows_layout(loop.has_value());
  const spur_offsets offsets(layout); // the settling's, where it has them
  board with_r1 = b;
  with_r1.r1 = head.r1;
  std::optional<row_steps> steps;
  if (loop) {
    steps = row_steps{settle_columns(b.ddsclk_millihertz, *loop), {}};
  }
  const std::size_t plan_at = layout.offset_of(plan_fields[ndiv].name);
  const std::size_t error_at = layout.offset_of(plan_fields[error_hz].name);
  const std::size_t step_at = layout.offset_of(step_error_column_name);
  const std::size_t head_bytes = plan_fields[ndiv].offset; // desired_hz's
  const hop_rows table(b, head, {});
  for (std::size_t i = 0; i < values.size(); ++i) {
    const plan p = table.plan_of(values[i], words[i]);
    char row[plan_row_size];
    put_plan_row(row, b, p);
    char* const at = rows + i * layout.size;
    put(at, values[i]);
    std::memcpy(at + plan_at, row + head_bytes, plan_row_size - head_bytes); // ndiv onwards
    // error_hz the exact difference, and step_error_hz, as their six
    // decimals give them.
    put(at + error_at, exact_error_micro_units(p.pllout, values[i]).hz());
    put(at + step_at, i == 0
                          ? std::numeric_limits<double>::quiet_NaN()
                          : step_error_micro_units(table.exact_error(values[i - 1], words[i - 1]),
                                                   table.exact_error(values[i], words[i]), head.r1)
                                .hz());
    if (steps) {
      steps->put(at, offsets, with_r1, p);
    }
  }
}

} // namespace synthplan::python
