/*
 * Writes a row's alias fields, each led by its comma: the nearest alias's order and offset, then a
 * level where a harmonic level was given. write looks the alias up afresh, while write_kept asks
 * the tracker in the caller's memo and may reuse the last text kept there. Both format through
 * write_fields, so the state carried from row to row is in the memo.
 */
#include "rows/formats/alias_columns.hpp"

#include <cstring>

#include <synthplan/detail/decimal_digits.hpp>

#include "rows/kernels/alias_lanes.hpp"

namespace synthplan {

alias_columns::alias_columns(const planner& board_planner, std::int32_t harmonics,
                             std::optional<double> loop_bw_hz, std::optional<double> harmonic_dbc)
    : board_planner_(board_planner), board_(board_planner.board_of()), harmonics_(harmonics),
      loop_bw_hz_(loop_bw_hz.value_or(0)), harmonic_dbc_(harmonic_dbc) {}

char* alias_columns::write(char* out, const plan& p, std::int32_t r1) const {
  // A word outside 1 to 2^32 - 1 gets empty fields, which keeps the row's column count: ",,," with
  // a level column, ",," without.
  if (p.ftw < 1 || p.ftw > 4'294'967'295) {
    *out++ = ',';
    *out++ = ',';
    if (harmonic_dbc_) {
      *out++ = ',';
    }
    return out;
  }
  return write_fields(out, p, r1, nearest_alias_lanes(p.ftw, harmonics_));
}

char* alias_columns::write_fields(char* out, const plan& p, std::int32_t r1,
                                  const detail::alias_word& nearest) const {
  if (board_planner_.nominal()) {
    out = write_nominal_fields(out, nearest);
  } else {
    *out++ = ',';
    out = put_decimal_below_100(out, static_cast<std::uint32_t>(nearest.harmonic));
    *out++ = ',';
    out = write_fixed6(out, detail::alias_offset_hz(board_, nearest.distance));
  }
  if (harmonic_dbc_) {
    *out++ = ',';
    // Where this fails the level stays empty after its comma.
    if (detail::alias_within(detail::alias_offset_hz(board_, nearest.distance), loop_bw_hz_)) {
      board with_r1 = board_;
      // An r1 of 0 means the board's own divider.
      with_r1.r1 = r1 != 0 ? r1 : board_.r1;
      out = write_level(out, *harmonic_dbc_ + loop_gain_db(with_r1, p.ndiv));
    }
  }
  return out;
}

char* alias_columns::write_kept(char* out, const plan& p, std::int32_t r1, memo& last) const {
  // A copy of a constant size is a few moves, not a call: the fields are
  // at most 32 bytes on every board the sweep takes but the slowest clocks,
  // and out has room for alias_columns_max.
  constexpr std::size_t short_fields = 32;
  const auto copy = [](char* to, const char* from, std::size_t size) {
    // A short text moves all 32 bytes whatever its size, so both buffers need that room; those
    // past size are leftovers for later text to overwrite.
    if (size <= short_fields) {
      std::memcpy(to, from, short_fields);
    } else {
      std::memcpy(to, from, size);
    }
  };
  // The fields depend on the plan and r1 only through these three values.
  if (last.words_repeat && p.ftw == last.ftw && p.ndiv == last.ndiv && r1 == last.r1) {
    copy(out, last.text, last.size);
    return out + last.size;
  }
  const bool word = p.ftw >= 1 && p.ftw <= 4'294'967'295;
  // The tracker is asked only about words in range; otherwise this empty value goes unused.
  const detail::alias_word nearest =
      word ? last.tracker.nearest(p.ftw, p.ndiv) : detail::alias_word{};
  char* const end = word ? write_fields(out, p, r1, nearest) : write(out, p, r1);
  if (last.words_repeat) {
    // Kept in one byte, so the fields must not exceed 255 characters.
    last.size = static_cast<std::uint8_t>(end - out);
    last.ftw = p.ftw;
    last.ndiv = p.ndiv;
    last.r1 = r1;
    copy(last.text, out, last.size);
  }
  return end;
}

} // namespace synthplan
