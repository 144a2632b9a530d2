// Google Benchmark: one plan, one CSV row of it, and its PLL output as text.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "sweep/csv_row.hpp"
#include <synthplan/plan.hpp>

namespace {

void make_plan(benchmark::State& state) {
  std::int32_t desired = 50'000'000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(synthplan::make_plan(desired));
    desired = desired < 60'000'000 ? desired + 1 : 50'000'000;
  }
}
BENCHMARK(make_plan);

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

} // namespace

BENCHMARK_MAIN();
