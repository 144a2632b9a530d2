// Google Benchmark: one plan (the ordinary and the nearest rule), one CSV
// row of it, its PLL output as text, and the worst spur of a word in a
// 20 kHz loop.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "rows/formats/csv_row.hpp"
#include "rows/kernels/nearest_band.hpp"
#include <synthplan/plan.hpp>
#include <synthplan/search.hpp>
#include <synthplan/spur.hpp>

namespace {

void make_plan(benchmark::State& state) {
  std::int32_t desired = 50'000'000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(synthplan::make_plan(desired));
    desired = desired < 60'000'000 ? desired + 1 : 50'000'000;
  }
}
BENCHMARK(make_plan);

// The same plan by each way of making its doubles: the CPU's double
// arithmetic, and integers, as on a CPU without a double unit.
template <bool Integer> void make_plan_doubles_from(benchmark::State& state) {
  std::int32_t desired = 50'000'000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(synthplan::detail::nominal_plan<Integer>(desired));
    desired = desired < 60'000'000 ? desired + 1 : 50'000'000;
  }
}
BENCHMARK_TEMPLATE(make_plan_doubles_from, false)->Name("make_plan/double_arithmetic");
BENCHMARK_TEMPLATE(make_plan_doubles_from, true)->Name("make_plan/integers");

template <bool Integer> void make_plan_for_board(benchmark::State& state) {
  constexpr synthplan::board calibrated = {80'000'000'160, 10'644'691, 23, 10'700, 110};
  std::int32_t desired = 50'000'000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(synthplan::detail::board_plan<Integer>(calibrated, desired));
    desired = desired < 60'000'000 ? desired + 1 : 50'000'000;
  }
}
BENCHMARK_TEMPLATE(make_plan_for_board, false)->Name("make_plan_for_board/double_arithmetic");
BENCHMARK_TEMPLATE(make_plan_for_board, true)->Name("make_plan_for_board/integers");

// One nearest plan on its own (a list's row), near 2^31 where 48 dividers
// are in band, and one of a band's rows, carried from the row before.
void make_nearest_plan(benchmark::State& state) {
  std::int32_t desired = 2'137'483'647;
  for (auto _ : state) {
    benchmark::DoNotOptimize(synthplan::make_nearest_plan(synthplan::nominal_board, desired));
    desired = desired < 2'147'483'646 ? desired + 1 : 2'137'483'647;
  }
}
BENCHMARK(make_nearest_plan);

// One search plan over r1 1 to range(0), near 2^31, where each r1 has
// some 2 * r1 dividers in band: about 23 times the nearest rule's
// candidates for 1 to 32.
void search_plan(benchmark::State& state) {
  const synthplan::search s{1, static_cast<std::int32_t>(state.range(0))};
  std::int32_t desired = 2'137'483'647;
  for (auto _ : state) {
    benchmark::DoNotOptimize(synthplan::search_plan(synthplan::nominal_board, desired, s));
    desired = desired < 2'147'483'646 ? desired + 1 : 2'137'483'647;
  }
}
BENCHMARK(search_plan)->Arg(32)->Arg(128);

// One search plan over r1 1 to range(0) near 2^31, of the same three
// desired values in turn, by the bounded search and by the walk that weighs
// every setting (some 3.3e9 over 1 to 65535: 8 s a row).
template <synthplan::detail::search_method Method> void search_wide(benchmark::State& state) {
  const synthplan::search s{1, static_cast<std::int32_t>(state.range(0))};
  std::int32_t desired = 2'147'483'001;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        synthplan::detail::search_plan_by(synthplan::nominal_board, desired, s, Method));
    ++desired;
  }
}
BENCHMARK_TEMPLATE(search_wide, synthplan::detail::search_method::bounded)
    ->Name("search_wide/bounded")
    ->Arg(16383)
    ->Arg(65535)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(search_wide, synthplan::detail::search_method::walk)
    ->Name("search_wide/walk")
    ->Arg(16383)
    ->Arg(65535)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void nearest_band_row(benchmark::State& state) {
  synthplan::nearest_band band(synthplan::planner_for(synthplan::nominal_board), 2'137'483'647, 1);
  std::int64_t rows = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(band.next());
    if (++rows == 10'000'000) {
      state.PauseTiming();
      band = synthplan::nearest_band(synthplan::planner_for(synthplan::nominal_board),
                                     2'137'483'647, 1);
      rows = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(nearest_band_row);

void write_csv_row(benchmark::State& state) {
  const synthplan::plan p = *synthplan::make_plan(55'000'002);
  char row[synthplan::csv_row_max];
  for (auto _ : state) {
    benchmark::DoNotOptimize(synthplan::write_csv_row(row, p));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(write_csv_row);

void write_fixed6(benchmark::State& state) {
  const synthplan::plan p = *synthplan::make_plan(55'000'002);
  char text[synthplan::fixed6_max];
  for (auto _ : state) {
    benchmark::DoNotOptimize(synthplan::write_fixed6(text, p.pllout));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(write_fixed6);

// A 14-bit sine table, the words of the plans near 2^31, within 20 kHz.
void worst_spur(benchmark::State& state) {
  std::int64_t ftw = 571'491'260;
  for (auto _ : state) {
    benchmark::DoNotOptimize(synthplan::worst_spur(synthplan::nominal_board, ftw, 14, 20'000));
    ftw = ftw < 571'500'000 ? ftw + 1 : 571'491'260;
  }
}
BENCHMARK(worst_spur);

} // namespace

BENCHMARK_MAIN();
