/*
 * Gives a plan's phase truncation spurs, at the DDS and inside the loop, as values or as CSV text.
 * The constructor tabulates what depends only on a truncation's count of zeros; a row then finds
 * its own lines through lines_of and takes their levels from those tables where they reach.
 * at_dds, in_loop and write share that path, so returned values and printed fields come from the
 * same lines and levels. The tables don't change after construction.
 */
#include "rows/formats/spur_columns.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <synthplan/detail/decimal_digits.hpp>
#include <synthplan/detail/fixed6_parts.hpp>

#include "rows/text/nominal_word.hpp"

namespace synthplan {

char* write_level(char* out, double dbc) {
  using namespace detail::fixed6;
  const binary b = decode(dbc);
  if (b.negative) {
    *out++ = '-'; // as printf writes -0.00
  }
  std::uint64_t whole = 0, hundredths = 0;
  if (b.e >= 0) {
    whole = b.m << b.e; // below 2^52
  } else {
    const int k = -b.e;
    // Shifting a 64-bit value by 64 or more is undefined, and by then no whole part is left, so
    // such a k takes 0 and keeps all of m as the fraction.
    whole = k < 64 ? b.m >> k : 0;
    const std::uint64_t fraction = k < 64 ? b.m & (one_bit(k) - 1) : b.m; // below 2^k
    // fraction / 2^k * 100 = fraction * 25 / 2^(k - 2), the product below 2^58.
    const std::uint64_t x = fraction * 25;
    if (k <= 2) {
      hundredths = x << (2 - k); // exact
    } else if (k - 2 < 60) {
      const int j = k - 2;
      // With 0.125 as 1 * 2^-3, x = 25 and j = 1: 25 >> 1 is 12 and the remainder 1 is exactly
      // half, so the even 12 stays and the text is 0.12.
      hundredths = round_half_even(x >> j, x & (one_bit(j) - 1), one_bit(j - 1));
    } // else below half a hundredth: 0
    // Rounding can carry: 2.996 comes to 100 hundredths, which must become 3.00.
    if (hundredths == 100) {
      ++whole;
      hundredths = 0;
    }
  }
  out = put_decimal64(out, whole);
  *out++ = '.';
  *out++ = static_cast<char>('0' + hundredths / 10);
  *out++ = static_cast<char>('0' + hundredths % 10);
  return out;
}

char* write_spur_fields(char* out, const std::optional<spur>& at_dds,
                        const std::optional<spur>& in_loop) {
  for (const std::optional<spur>* s : {&at_dds, &in_loop}) {
    *out++ = ',';
    if (*s) {
      out = write_fixed6(out, (*s)->offset_hz);
    }
    *out++ = ',';
    if (*s) {
      out = write_level(out, (*s)->dbc);
    }
  }
  return out;
}

spur_columns::spur_columns(const planner& board_planner, std::int32_t phase_bits,
                           std::optional<double> loop_bw_hz)
    : board_planner_(board_planner), board_(board_planner.board_of()), phase_bits_(phase_bits),
      loop_(loop_bw_hz.has_value()) {
  const board& b = board_;
  const int dropped_bits = 32 - phase_bits;
  for (int zeros = 0; zeros < dropped_bits; ++zeros) {
    numerator_[zeros] = detail::level_numerator(zeros);
    // The worst line of any offset has j = 1: k = L - 1.
    worst_at_dds_[zeros] = detail::line_level(numerator_[zeros], phase_bits, zeros, 1);
    worst_at_dds_text_[zeros].size = static_cast<std::uint8_t>(
        write_level(worst_at_dds_text_[zeros].text, worst_at_dds_[zeros]) -
        worst_at_dds_text_[zeros].text);
  }
  for (int zeros = 0; loop_ && zeros < dropped_bits; ++zeros) {
    const int length_bits = dropped_bits - zeros;
    const std::uint64_t window = detail::spur_window(b, length_bits, *loop_bw_hz);
    loop_window_[length_bits] = window;
    // Set even where the window is 0, so that the slice up to the next start is empty and
    // loop_level's bounds hold.
    level_start_[zeros] = levels_.size();
    if (window == 0) {
      continue;
    }
    // Some j <= ceil(L / window) has j r' within window of a multiple of L
    // (Dirichlet), so the walk's j, the least, is never above it.
    const std::uint64_t length = std::uint64_t{1} << length_bits;
    // Rounded up: L = 1024 and a window of 100 give (1024 + 99) / 100 = 11 levels. The caps below
    // only limit the table, as loop_level works out a level past its slice.
    std::uint64_t count = (length + window - 1) / window;
    count = std::min<std::uint64_t>({count, length / 2, levels_max});
    for (std::uint64_t j = 1; j <= count; ++j) {
      levels_.push_back(
          detail::line_level(numerator_[zeros], phase_bits, zeros, static_cast<std::int64_t>(j)));
    }
  }
  level_start_[dropped_bits] = levels_.size();
  for (std::int32_t ndiv = 0; loop_ && ndiv < gains_max; ++ndiv) {
    gains_.push_back(ndiv == 0 ? 0 : loop_gain_db(b, ndiv));
  }
}

spur_columns::lines spur_columns::lines_of(const detail::truncation& dropped) const {
  const std::uint64_t length = std::uint64_t{1} << dropped.length_bits;
  // The worst line of any offset, as the walk over every line finds it
  // (at most one step there): k = L - 1, m = L - r', taken as -r' where
  // that is nearer.
  const auto odd = static_cast<std::int64_t>(dropped.odd_part);
  const auto l = static_cast<std::int64_t>(length);
  // With L = 16, an odd part of 5 gives t = -5, since 10 < 16, and one of 13 gives t = 16 - 13 =
  // 3.
  lines found{{2 * odd < l ? -odd : l - odd, 1}, std::nullopt};
  const std::uint64_t window = loop_ ? loop_window_[dropped.length_bits] : 0;
  if (window != 0) {
    found.in_loop = detail::worst_line(length, dropped.odd_part, window);
  }
  return found;
}

// Adds the loop's gain in dB to the line's level at the DDS. The line must be one found in the
// loop: that implies a loop bandwidth was given, without which gains_ is empty and can't be
// indexed.
double spur_columns::loop_level(const detail::truncation& dropped, const detail::spur_line& line,
                                std::int32_t ndiv, std::int32_t r1) const {
  const std::size_t at = level_start_[dropped.zeros] + static_cast<std::size_t>(line.j) - 1;
  const double level =
      at < level_start_[dropped.zeros + 1]
          ? levels_[at]
          : detail::line_level(numerator_[dropped.zeros], phase_bits_, dropped.zeros, line.j);
  if (r1 != 0 && r1 != board_.r1) {
    board searched = board_; // a search's r1: its gain is worked out here
    searched.r1 = r1;
    return level + loop_gain_db(searched, ndiv);
  }
  return level +
         (ndiv < gains_max ? gains_[static_cast<std::size_t>(ndiv)] : loop_gain_db(board_, ndiv));
}

std::optional<spur> spur_columns::at_dds(const plan& p) const {
  const std::optional<detail::truncation> dropped = detail::truncation_of(p.ftw, phase_bits_);
  if (!dropped) {
    return std::nullopt;
  }
  const detail::spur_line line = lines_of(*dropped).at_dds;
  // The level comes from the table because the worst line has j = 1 whatever the odd part; only
  // the offset differs between words with equal zeros.
  return spur{detail::line_offset(board_, line.t, dropped->length_bits),
              worst_at_dds_[dropped->zeros]};
}

std::optional<spur> spur_columns::in_loop(const plan& p, std::int32_t r1) const {
  const std::optional<detail::truncation> dropped = detail::truncation_of(p.ftw, phase_bits_);
  if (!dropped) {
    return std::nullopt;
  }
  const std::optional<detail::spur_line> line = lines_of(*dropped).in_loop;
  if (!line) {
    return std::nullopt;
  }
  return spur{detail::line_offset(board_, line->t, dropped->length_bits),
              loop_level(*dropped, *line, p.ndiv, r1)};
}

// An offset's text: on the nominal board from its word, as a ddsout's.
char* spur_columns::write_offset(char* out, const detail::spur_line& line, int length_bits) const {
  if (!board_planner_.nominal()) {
    return write_fixed6(out, detail::line_offset(board_, line.t, length_bits));
  }
  if (line.t < 0) {
    *out++ = '-';
  }
  // The offset as a 32-bit word, t / L of 2^32: with length_bits = 4 and t = -5 it is 5 << 28,
  // that is 5 / 16 of 2^32. The sign went out first because the word is a magnitude.
  return write_nominal_word_hz(out, (line.t < 0 ? -line.t : line.t) << (32 - length_bits));
}

char* spur_columns::write(char* out, const plan& p, std::int32_t r1) const {
  const std::optional<detail::truncation> dropped = detail::truncation_of(p.ftw, phase_bits_);
  if (!dropped) {
    return write_spur_fields(out, std::nullopt, std::nullopt);
  }
  const lines found = lines_of(*dropped);
  *out++ = ',';
  out = write_offset(out, found.at_dds, dropped->length_bits);
  *out++ = ',';
  const level_text& worst = worst_at_dds_text_[dropped->zeros];
  std::memcpy(out, worst.text, sizeof worst.text); // the room is there; the size counts
  out += worst.size;
  *out++ = ',';
  // A word can have a line at the DDS and none in the loop; its last two fields then stay empty
  // but keep their commas.
  if (found.in_loop) {
    out = write_offset(out, *found.in_loop, dropped->length_bits);
  }
  *out++ = ',';
  if (found.in_loop) {
    out = write_level(out, loop_level(*dropped, *found.in_loop, p.ndiv, r1));
  }
  return out;
}

} // namespace synthplan
