#ifndef SYNTHPLAN_ROWS_FORMATS_SETTLE_COLUMNS_HPP
#define SYNTHPLAN_ROWS_FORMATS_SETTLE_COLUMNS_HPP

// The columns --settle adds to a table's rows: how long the loop takes to
// follow the step from the row before's output to this row's, into the
// tolerance (settle_us), how far it passes the new output on the way
// (overshoot_hz), and whether the step reloads r1 or ndiv (relock), for
// which the linear loop's figure is only an estimate.
#include <cstdint>
#include <optional>
#include <unordered_map>

#include <synthplan/plan.hpp>
#include <synthplan/settle.hpp>
#include <synthplan/text.hpp>

namespace synthplan {

// The loop the steps settle through and the tolerance they settle to.
struct settle_loop {
  double loop_bw_hz;
  double phase_margin_deg;
  double tolerance_hz;
};

// What a row's output is made of: C * ndiv * ftw / (2^32 * 1000 * r1) Hz
// on a clock of C mHz; and the plan's DDS output, whose r1-th part the
// phase detector runs at.
struct loop_setting {
  std::int32_t r1;
  std::int64_t ndiv, ftw;
  double ddsout_hz;
};

// Where a sequence of rows tells its first row whose phase detector runs
// below ten times the loop's bandwidth, where the continuous loop's
// figures no longer hold: order is the row's place in the table (a band's
// or a list's desired value), so that the rows of several threads tell
// the table's first.
class slow_pfd_sink {
public:
  virtual void saw(std::int64_t order, double pfd_hz) = 0;

protected:
  ~slow_pfd_sink() = default;
};

// The exact step from output a to output b on a clock of clock_millihertz,
// worked out exactly and rounded once, to the nearest double.
double output_step_hz(std::int64_t clock_millihertz, const loop_setting& a, const loop_setting& b);

// A step's settling, and whether it reloads r1 or ndiv.
struct step_figures {
  settling figures;
  bool relock;
};

// The most the three columns take: two six-decimal numbers, a flag and
// their commas.
inline constexpr int settle_columns_max = 2 * fixed6_max + 4;

class settle_columns {
public:
  settle_columns(std::int64_t clock_millihertz, const settle_loop& loop)
      : clock_millihertz_(clock_millihertz), loop_(loop) {}

  // What one sequence of rows keeps from one row to the next: the setting
  // before, and the figures of each step size met (the rows of a band step
  // by a few sizes), at most memo_most of them.
  struct memo {
    std::optional<loop_setting> before;
    std::unordered_map<double, settling> settled;
    // The figures of each word step at one r1 and ndiv, which a band's
    // rows meet again and again, without working the step out again.
    std::int32_t words_r1 = 0;
    std::int64_t words_ndiv = 0;
    std::unordered_map<std::int64_t, settling> by_words;
    slow_pfd_sink* note = nullptr; // where slow detectors are told, if anywhere
    bool slow_told = false;        // this sequence's first is told
  };
  static constexpr std::size_t memo_most = 4096;

  // The figures of the step from last.before to now, or none where there
  // is no row before; now becomes last.before. A row whose detector is
  // slow is told to last.note as order.
  std::optional<step_figures> step_of(const loop_setting& now, memo& last,
                                      std::int64_t order = 0) const;

  // ",settle_us,overshoot_hz,relock" of the step from last.before to now,
  // or ",,," where there is no row before; now becomes last.before. A row
  // whose detector is slow is told to last.note as order.
  char* write(char* out, const loop_setting& now, memo& last, std::int64_t order = 0) const;

private:
  std::int64_t clock_millihertz_;
  settle_loop loop_;
};

} // namespace synthplan

#endif
