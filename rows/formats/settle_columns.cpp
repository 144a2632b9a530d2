/*
 * Works out how far the output moves from one row to the next and writes how the loop settles from
 * that step as three CSV fields. write calls step_of, which compares the row with the one kept in
 * the caller's memo, looks the step up by its word difference, then by its size in Hz, and settles
 * it afresh only when both miss. The memo holds what changes between calls, so a sequence must
 * pass its rows in order through one memo.
 */
#include "rows/formats/settle_columns.hpp"

#include <synthplan/detail/exact_double.hpp>
#include <synthplan/detail/wide_integer.hpp>

namespace synthplan {

double output_step_hz(std::int64_t clock_millihertz, const loop_setting& a, const loop_setting& b) {
  using detail::u256;
  // C * 1000 * (nb * wb * ra - na * wa * rb) over 2^32 * 10^6 * ra * rb
  // Hz: the products below 2^63 * 2^16 * 2^53 = 2^132, in 256 bits.
  const auto scaled = [](const loop_setting& s, std::int32_t r1) {
    return detail::times(detail::times(detail::to_u256(static_cast<std::uint64_t>(s.ndiv)),
                                       static_cast<std::uint64_t>(s.ftw)),
                         static_cast<std::uint64_t>(r1));
  };
  // Cross-multiplying by the other row's r1 puts both outputs over ra * rb, so the difference
  // stays an integer: products of 10 at r1 = 2 and 21 at r1 = 3 give down = 30 and up = 42, and 12
  // / 6 is the step of 2 from 5 to 7.
  const u256 up = scaled(b, a.r1), down = scaled(a, b.r1);
  const bool below = detail::is_less(up, down);
  const u256 magnitude = detail::times(below ? detail::minus(down, up) : detail::minus(up, down),
                                       static_cast<std::uint64_t>(clock_millihertz) * 1000);
  if (detail::is_zero(magnitude)) {
    return 0;
  }
  // The quotient to 63 bits with a sticky bit below, then rounded once.
  const int length = detail::bit_length(magnitude);
  const std::uint64_t divisor = std::uint64_t{1'000'000} * static_cast<std::uint64_t>(a.r1) *
                                static_cast<std::uint64_t>(b.r1); // below 2^52
  // Shifted so that the quotient has 64 to 65 bits... then at least 63.
  const int shift = 64 + detail::bit_width(divisor) - length;
  const u256 numerator = shift > 0 ? detail::shifted_left(magnitude, shift) : magnitude;
  // The 2^32 of the denominator was left out of divisor, and the numerator was scaled up by
  // 2^shift; the exponent undoes both without losing a bit.
  int exponent = -32 - (shift > 0 ? shift : 0);
  const detail::u256_division q = detail::divide(numerator, detail::to_u256(divisor));
  std::uint64_t top = q.quotient.limb[0];
  bool sticky = !detail::is_zero(q.remainder);
  // Where the numerator was not shifted the quotient may pass 64 bits:
  // top = quotient >> drop, the bits dropped sticky.
  const int drop = detail::bit_length(q.quotient) - 63;
  if (drop > 0) {
    sticky = sticky || detail::any_below(q.quotient, drop);
    top = detail::shifted_right(q.quotient, drop).limb[0];
    exponent += drop;
  }
  const double hz = detail::to_double(detail::round_53(top, sticky, exponent));
  return below ? -hz : hz;
}

std::optional<step_figures> settle_columns::step_of(const loop_setting& now, memo& last,
                                                    std::int64_t order) const {
  const double pfd = now.ddsout_hz / now.r1;
  // Tested before the check for an earlier row, so a slow detector in the sequence's first row is
  // told as well.
  if (last.note != nullptr && !last.slow_told && pfd < 10 * loop_.loop_bw_hz) {
    last.slow_told = true;
    last.note->saw(order, pfd);
  }
  if (!last.before) {
    last.before = now;
    return std::nullopt;
  }
  const bool relock = now.r1 != last.before->r1 || now.ndiv != last.before->ndiv;
  // At one r1 and ndiv the step is the words' alone.
  const std::int64_t words = now.ftw - last.before->ftw;
  // The keys of by_words hold only at words_r1 and words_ndiv. A relock leaves the map alone, so a
  // sequence that leaves a setting for a single row and returns to it still finds its figures
  // there.
  if (!relock && (now.r1 != last.words_r1 || now.ndiv != last.words_ndiv)) {
    last.by_words.clear();
    last.words_r1 = now.r1;
    last.words_ndiv = now.ndiv;
  }
  const auto by_words = relock ? last.by_words.end() : last.by_words.find(words);
  const settling* figures = by_words != last.by_words.end() ? &by_words->second : nullptr;
  if (figures == nullptr) {
    const double step = output_step_hz(clock_millihertz_, *last.before, now);
    auto known = last.settled.find(step);
    if (known == last.settled.end()) {
      if (last.settled.size() >= memo_most) {
        last.settled.clear(); // every size of step: keep memory bounded
      }
      known = last.settled
                  .emplace(step, *settle(loop_.loop_bw_hz, loop_.phase_margin_deg, step,
                                         loop_.tolerance_hz))
                  .first;
    }
    figures = &known->second;
    if (!relock) {
      if (last.by_words.size() >= memo_most) {
        last.by_words.clear();
      }
      figures = &last.by_words.emplace(words, *figures).first->second;
    }
  }
  // Moved on only now, since relock, words and output_step_hz all read the earlier row.
  last.before = now;
  return step_figures{*figures, relock};
}

char* settle_columns::write(char* out, const loop_setting& now, memo& last,
                            std::int64_t order) const {
  const std::optional<step_figures> step = step_of(now, last, order);
  *out++ = ',';
  if (!step) {
    *out++ = ',';
    *out++ = ',';
    return out;
  }
  out = write_fixed6(out, step->figures.settle_s * 1e6);
  *out++ = ',';
  out = write_fixed6(out, step->figures.overshoot_hz);
  *out++ = ',';
  *out++ = step->relock ? '1' : '0';
  return out;
}

} // namespace synthplan
