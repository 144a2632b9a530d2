// Plans every 32-bit desired frequency on all cores and checks what a plan
// must satisfy, in exact integers where it can: properties of the result,
// not a second copy of the steps; and that the plan for the nominal board,
// made the way every board's is, and the plan with its doubles made from
// integers (as on a CPU without a double unit) are the same plan to the bit.
//
// The nearest plan of every desired with a plan, as synthplan-sweep
// --nearest makes a band of them: in band wherever some divider of its
// window has a word in band, and never farther from desired, exactly, than
// an ordinary plan that is in band. From 50 MHz up the worst exact error of
// both rules and how many of each are out of band are reported.
//
// Up to 50 MHz, the search over r1 1 to 32 as well: in band wherever some
// r1 has a setting in band, never farther than the in-band nearest plan of
// r1 23, and the share of each range in band both ways reported.
//
// The error bound. With q = ddsclk / 2^32 Hz (one tuning-word step) and
// pllout* = ftw * ndiv * q / 23, the exact PLL output,
//   desired - pllout* = (desired - ftwwant * q) + (ftwscaled - ftw * ndiv) * q / 23.
// Truncation makes 0 <= desired - ftwwant * q < q, and
// 0 <= ftwscaled - ftw * ndiv <= ndiv - 1, so
//   0 <= desired - pllout* < q * (ndiv + 22) / 23,
// which at ndiv 4640 is 3.7755 Hz. pllout itself is pllout* after three
// roundings (ddsout * ndiv, r1inv against 1/23, and the product with r1inv),
// each within 2^-53 relative: at most 3 * 2^-53 * desired from pllout*, under
// 7.2e-7 Hz. The checks allow 4 * 2^-53 * desired for it.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <synthplan/plan.hpp>
#include <synthplan/search.hpp>

#include "rows/kernels/nearest_band.hpp"
#include "tests/exact.hpp"

namespace {

using synthplan::ddsclk;

constexpr std::int32_t lowest_with_plan = 462'813;
constexpr std::int64_t ftwbase = 571'482'496;
constexpr double step_hz = ddsclk / 4294967296.0;
constexpr double rounding = 4.0 / 9007199254740992.0; // 4 * 2^-53
// ddsout at ftwbase, exactly: printed 10644690.990448, a hair below it.
const double ddsout_floor = std::ldexp(static_cast<double>(ftwbase * 78'125), -22);

// What one rule did from 50 MHz up.
struct rule_findings {
  double worst_error_hz = 0; // |exact pllout - desired|
  std::int32_t worst_at = 0;
  std::uint64_t out_of_band = 0;
};

// How many desired values of each range up to 50 MHz have an in-band
// setting at r1 23, and with the search over r1 1 to 32.
constexpr std::int64_t search_last = 50'000'000;
constexpr std::int64_t decade_starts[] = {462'813, 1'000'000, 10'000'000};
constexpr int decades = 3;
struct search_findings {
  std::uint64_t planned[decades] = {}, in_band_23[decades] = {}, in_band_search[decades] = {};
};

struct findings {
  std::uint64_t failures = 0;
  rule_findings ordinary, nearest;
  search_findings search;
  double largest_error = 0; // desired - pllout
  std::int32_t largest_error_at = 0;
  double highest_overshoot = -1; // pllout - desired
  std::int32_t highest_overshoot_at = 0;
};

// Every 32-bit value, negative ones included, in blocks handed out to
// whichever thread is free; or the range given, where an emulator would take
// hours over all of them.
constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t block = 1 << 20;

std::mutex report_lock;

void fail(findings& f, std::int32_t desired, const char* what) {
  if (f.failures++ < 5) {
    const std::lock_guard<std::mutex> hold(report_lock);
    std::printf("FAIL desired=%" PRId32 ": %s\n", desired, what);
  }
}

// Whether two plans are the same to the bit, or both absent.
bool same(const std::optional<synthplan::plan>& a, const std::optional<synthplan::plan>& b) {
  if (a.has_value() != b.has_value()) {
    return false;
  }
  return !a || (a->desired == b->desired && a->ftwbase == b->ftwbase && a->ftwwant == b->ftwwant &&
                a->ftwscaled == b->ftwscaled && a->ndiv == b->ndiv && a->ftw == b->ftw &&
                std::memcmp(&a->ddsout, &b->ddsout, sizeof a->ddsout) == 0 &&
                std::memcmp(&a->pllout, &b->pllout, sizeof a->pllout) == 0);
}

void check(std::int32_t desired, findings& f) {
  const std::optional<synthplan::plan> found = synthplan::make_plan(desired);
  // The board's arithmetic, in integers, gives the nominal plan itself; and
  // the doubles made from integers, as on a CPU without a double unit, are
  // those of the double arithmetic, both ways.
  // make_plan(nominal_board, desired) takes the nominal plan's way for it,
  // so the board's way is called here by its own name.
  if (!same(found, synthplan::detail::board_plan<SYNTHPLAN_SOFT_DOUBLE != 0>(
                       synthplan::nominal_board, desired)) ||
      !same(found, synthplan::make_plan(synthplan::nominal_board, desired))) {
    fail(f, desired, "make_plan(nominal_board, desired) is make_plan(desired)");
  }
  if (!same(synthplan::detail::nominal_plan<true>(desired),
            synthplan::detail::nominal_plan<false>(desired))) {
    fail(f, desired, "the plan's doubles from integers are those of double arithmetic");
  }
  if (found.has_value() != (desired >= lowest_with_plan)) {
    fail(f, desired, "a plan must exist exactly from 462813 Hz up");
    return;
  }
  if (!found) {
    return;
  }
  const synthplan::plan& p = *found;
  // From here desired is positive and every product below is under 2^64.
  const std::uint64_t want = static_cast<std::uint64_t>(p.ftwwant);
  const std::uint64_t scaled = static_cast<std::uint64_t>(p.ftwscaled);
  const std::uint64_t ndiv = static_cast<std::uint64_t>(p.ndiv);
  const std::uint64_t ftw = static_cast<std::uint64_t>(p.ftw);
  const std::uint64_t target = static_cast<std::uint64_t>(desired) << 32;
  const std::uint64_t clock = ddsclk;

  if (p.desired != desired || p.ftwbase != ftwbase) {
    fail(f, desired, "desired and ftwbase are carried unchanged");
  }
  if (!(want * clock <= target && target < (want + 1) * clock)) {
    fail(f, desired, "ftwwant is the truncated tuning word of desired");
  }
  if (scaled != want * 23) {
    fail(f, desired, "ftwscaled is ftwwant * 23");
  }
  if (!(p.ndiv >= 1 && p.ndiv <= 4640)) {
    fail(f, desired, "1 <= ndiv <= 4640");
  }
  if (!(p.ftw >= ftwbase && scaled / (ndiv + 1) < static_cast<std::uint64_t>(ftwbase))) {
    fail(f, desired, "ndiv is the largest divider keeping ftw at or above ftwbase");
  }
  if (!(ftw * ndiv <= scaled && scaled < (ftw + 1) * ndiv)) {
    fail(f, desired, "ftw is the truncated quotient ftwscaled / ndiv");
  }
  // ddsclk = 2^10 * 78125, and ftw * 78125 is far below 2^53: exact.
  if (p.ddsout != std::ldexp(static_cast<double>(ftw * 78'125), -22)) {
    fail(f, desired, "ddsout is exactly ftw * ddsclk / 2^32");
  }
  if (p.ddsout < ddsout_floor) {
    fail(f, desired, "ddsout never falls below the tuning word of ddsbase");
  }
  // pllout is within a factor of two of desired, so both differences are exact.
  const double d = desired;
  const double error = d - p.pllout;
  const double slack = rounding * d;
  if (!(error >= -slack)) {
    fail(f, desired, "pllout exceeds desired by more than rounding");
  }
  if (!(error < step_hz * (p.ndiv + 22) / 23 + slack)) {
    fail(f, desired, "desired - pllout stays below q * (ndiv + 22) / 23");
  }
  if (error > f.largest_error) {
    f.largest_error = error;
    f.largest_error_at = desired;
  }
  const double overshoot = p.pllout - d;
  if (overshoot > f.highest_overshoot) {
    f.highest_overshoot = overshoot;
    f.highest_overshoot_at = desired;
  }
}

// The nominal band's words: ddsout = w * 78125 / 2^22 exactly, from
// 10,645,000 to 10,755,000 Hz.
constexpr std::uint64_t band_first_word = (10'645'000ull << 22) / 78'125 + 1; // not exact: above
constexpr std::uint64_t band_last_word = (10'755'000ull << 22) / 78'125;
static_assert(band_first_word * 78'125 > 10'645'000ull << 22 &&
                  (band_first_word - 1) * 78'125 < 10'645'000ull << 22,
              "the first word in band");

// |80e9 * n * w - desired * r1 * 1000 * 2^32|, exact in two 64-bit halves
// (32-bit CPUs have no 128-bit integers).
using synthplan::testing::exact::u128;
bool below(u128 a, u128 b) { return a.high < b.high || (a.high == b.high && a.low < b.low); }
u128 exact_error(std::int32_t desired, std::int64_t n, std::int64_t w, std::int64_t r1 = 23) {
  using synthplan::testing::exact::multiply;
  const u128 mn = multiply(80'000'000'000ull, static_cast<std::uint64_t>(n));
  const u128 low = multiply(mn.low, static_cast<std::uint64_t>(w));
  const u128 made = {low.high + mn.high * static_cast<std::uint64_t>(w), low.low};
  const std::uint64_t a =
      static_cast<std::uint64_t>(desired) * static_cast<std::uint64_t>(r1) * 1000;
  const u128 k = {a >> 32, a << 32};
  const u128 big = below(made, k) ? k : made, small = below(made, k) ? made : k;
  return {big.high - small.high - (big.low < small.low ? 1 : 0), big.low - small.low};
}

void note(rule_findings& r, std::int32_t desired, const synthplan::plan& p, u128 error) {
  // In hertz: the error over 2^32 * 1000 * r1.
  const double hz =
      (static_cast<double>(error.high) * 18446744073709551616.0 + static_cast<double>(error.low)) /
      (4294967296.0 * 23'000);
  if (hz > r.worst_error_hz) {
    r.worst_error_hz = hz;
    r.worst_at = desired;
  }
  if (!synthplan::in_band(synthplan::nominal_board, p)) {
    ++r.out_of_band;
  }
}

// Whether some divider of r1's window has a word in band: floor(Q / n) or
// the next word from band_first_word to band_last_word. As n grows floor(Q
// / n) falls, so those dividers run from Q / (last + 1) + 1 to Q / (first -
// 1).
bool any_in_band(std::int32_t desired, std::int64_t r1) {
  const std::int64_t nc = std::int64_t{desired} * r1 / 10'700'000;
  // Q = floor(desired * r1 * 1000 * 2^32 / 80e9) = floor(desired * r1 *
  // 2^32 / 80e6): long division in base 2^16, each remainder below 80e6 <
  // 2^27.
  const std::uint64_t scaled = static_cast<std::uint64_t>(desired) * static_cast<std::uint64_t>(r1);
  std::uint64_t q = scaled / 80'000'000;
  std::uint64_t remainder = scaled % 80'000'000;
  for (int digit = 0; digit < 2; ++digit) {
    remainder <<= 16;
    q = (q << 16) + remainder / 80'000'000;
    remainder %= 80'000'000;
  }
  const std::int64_t low_n = std::max(
      {std::int64_t{1}, nc - 32'767, static_cast<std::int64_t>(q / (band_last_word + 1)) + 1});
  const std::int64_t high_n =
      std::min(nc + 32'768, static_cast<std::int64_t>(q / (band_first_word - 1)));
  return low_n <= high_n;
}

// a * b, for a result below 2^128.
u128 times(u128 a, std::uint64_t b) {
  const u128 low = synthplan::testing::exact::multiply(a.low, b);
  return {low.high + a.high * b, low.low};
}

// The search over r1 1 to 32: in band wherever some r1's window has a
// setting in band, and never farther from desired, exactly, than the r1 23
// nearest plan where that is in band.
void check_search(std::int32_t desired, const synthplan::plan& nearest, bool nearest_in_band,
                  findings& f) {
  const std::optional<synthplan::choice> c =
      synthplan::search_plan(synthplan::nominal_board, desired, synthplan::search{1, 32});
  if (!c) {
    fail(f, desired, "the search plans every desired with a plan");
    return;
  }
  bool any = false;
  for (std::int64_t r1 = 1; r1 <= 32 && !any; ++r1) {
    any = any_in_band(desired, r1);
  }
  const bool kept = c->reason == synthplan::search_reason::kept;
  if (kept != any || (kept && !synthplan::in_band(synthplan::nominal_board, c->p))) {
    fail(f, desired, "the search's plan is in band exactly where some r1 has a setting in band");
  }
  if (kept && nearest_in_band) {
    // Errors over 2^32 * 1000 * r1: compared as fractions.
    const u128 searched = times(exact_error(desired, c->p.ndiv, c->p.ftw, c->r1), 23);
    const u128 plain =
        times(exact_error(desired, nearest.ndiv, nearest.ftw), static_cast<std::uint64_t>(c->r1));
    if (below(plain, searched)) {
      fail(f, desired, "the search is never farther than the in-band nearest plan of r1 23");
    }
  }
  int decade = decades - 1;
  while (desired < decade_starts[decade]) {
    --decade;
  }
  ++f.search.planned[decade];
  f.search.in_band_23[decade] += nearest_in_band ? 1 : 0;
  f.search.in_band_search[decade] += kept ? 1 : 0;
}

void check_nearest(std::int32_t desired, const synthplan::plan& nearest, findings& f) {
  const synthplan::plan ordinary = *synthplan::make_plan(desired);
  const bool any = any_in_band(desired, 23);
  const bool inside = synthplan::in_band(synthplan::nominal_board, nearest);
  if (any != inside) {
    fail(f, desired, "the nearest plan is in band exactly where an in-band setting exists");
  }
  const u128 nearest_error = exact_error(desired, nearest.ndiv, nearest.ftw);
  const u128 ordinary_error = exact_error(desired, ordinary.ndiv, ordinary.ftw);
  if (synthplan::in_band(synthplan::nominal_board, ordinary) &&
      below(ordinary_error, nearest_error)) {
    fail(f, desired, "the nearest plan is never farther than an in-band ordinary plan");
  }
  if (desired >= 50'000'000) {
    note(f.ordinary, desired, ordinary, ordinary_error);
    note(f.nearest, desired, nearest, nearest_error);
  }
  if (desired <= search_last) {
    check_search(desired, nearest, inside, f);
  }
}

// A 32-bit integer argument, or nullopt.
std::optional<std::int64_t> bound(const char* text) {
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < lowest || value > highest) {
    return std::nullopt;
  }
  return value;
}

} // namespace

int main(int argc, char** argv) {
  std::int64_t first = lowest, last = highest;
  if (argc == 3 && bound(argv[1]) && bound(argv[2]) && *bound(argv[1]) <= *bound(argv[2])) {
    first = *bound(argv[1]);
    last = *bound(argv[2]);
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: plan_exhaustive [FIRST LAST]  (32-bit desired frequencies, Hz)\n");
    return 2;
  }
  std::atomic<std::int64_t> next{first};

  const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  std::vector<findings> found(workers);
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&next, last, &f = found[w]] {
      for (std::int64_t start; (start = next.fetch_add(block)) <= last;) {
        const std::int64_t end = std::min(last, start + block - 1);
        for (std::int64_t d = start; d <= end; ++d) {
          check(static_cast<std::int32_t>(d), f);
        }
        if (end >= lowest_with_plan) {
          const std::int64_t from = std::max<std::int64_t>(start, lowest_with_plan);
          synthplan::nearest_band band(synthplan::planner_for(synthplan::nominal_board), from, 1);
          for (std::int64_t d = from; d <= end; ++d) {
            check_nearest(static_cast<std::int32_t>(d), band.next(), f);
          }
        }
      }
    });
  }
  for (std::thread& t : threads) {
    t.join();
  }

  // Each thread keeps the lowest desired of its extremes; so does the merge,
  // so the report is the same on any number of threads.
  findings all;
  const auto merge = [](rule_findings& into, const rule_findings& r) {
    if (r.worst_error_hz > into.worst_error_hz ||
        (r.worst_error_hz == into.worst_error_hz && r.worst_at < into.worst_at)) {
      into.worst_error_hz = r.worst_error_hz;
      into.worst_at = r.worst_at;
    }
    into.out_of_band += r.out_of_band;
  };
  for (const findings& f : found) {
    all.failures += f.failures;
    for (int d = 0; d < decades; ++d) {
      all.search.planned[d] += f.search.planned[d];
      all.search.in_band_23[d] += f.search.in_band_23[d];
      all.search.in_band_search[d] += f.search.in_band_search[d];
    }
    merge(all.ordinary, f.ordinary);
    merge(all.nearest, f.nearest);
    if (f.largest_error > all.largest_error ||
        (f.largest_error == all.largest_error && f.largest_error_at < all.largest_error_at)) {
      all.largest_error = f.largest_error;
      all.largest_error_at = f.largest_error_at;
    }
    if (f.highest_overshoot > all.highest_overshoot ||
        (f.highest_overshoot == all.highest_overshoot &&
         f.highest_overshoot_at < all.highest_overshoot_at)) {
      all.highest_overshoot = f.highest_overshoot;
      all.highest_overshoot_at = f.highest_overshoot_at;
    }
  }
  std::printf("planned every desired from %" PRId64 " to %" PRId64 " on %u threads\n", first, last,
              workers);
  std::printf("largest desired - pllout: %.9f Hz at %" PRId32 " Hz (bound 3.7755 Hz)\n",
              all.largest_error, all.largest_error_at);
  std::printf("largest pllout - desired: %.3g Hz at %" PRId32 " Hz\n", all.highest_overshoot,
              all.highest_overshoot_at);
  const auto rule_report = [](const char* name, const rule_findings& r) {
    std::printf("%s rule from 50000000 Hz: worst exact error %.6f Hz at %" PRId32 " Hz, %" PRIu64
                " plans out of band\n",
                name, r.worst_error_hz, r.worst_at, r.out_of_band);
  };
  if (last >= 50'000'000) {
    rule_report("ordinary", all.ordinary);
    rule_report("nearest", all.nearest);
  }
  for (int d = 0; d < decades; ++d) {
    const std::uint64_t n = all.search.planned[d];
    if (n == 0) {
      continue;
    }
    const std::int64_t end = d + 1 < decades ? decade_starts[d + 1] - 1 : search_last;
    std::printf("desired %" PRId64 " to %" PRId64 " Hz (%" PRIu64
                " planned): in band %.2f%% at r1 23"
                ", %.2f%% searching r1 1 to 32\n",
                std::max(decade_starts[d], first), std::min(end, last), n,
                100.0 * static_cast<double>(all.search.in_band_23[d]) / static_cast<double>(n),
                100.0 * static_cast<double>(all.search.in_band_search[d]) / static_cast<double>(n));
  }
  std::printf("%" PRIu64 " plans broke a property\n", all.failures);
  return all.failures == 0 ? 0 : 1;
}
