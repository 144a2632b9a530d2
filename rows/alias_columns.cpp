#include "rows/alias_columns.hpp"

#include <cstring>

#include <synthplan/detail/decimal_digits.hpp>

#include "rows/alias_lanes.hpp"
#include "rows/nominal_word.hpp"

namespace synthplan {

alias_columns::alias_columns(const planner& plans, std::int32_t harmonics,
                             std::optional<double> loop_bw_hz, std::optional<double> harmonic_dbc)
    : plans_(plans), board_(plans.board_of()), harmonics_(harmonics),
      loop_bw_hz_(loop_bw_hz.value_or(0)), harmonic_dbc_(harmonic_dbc) {}

char* alias_columns::write(char* out, const plan& p, std::int32_t r1) const {
  *out++ = ',';
  if (p.ftw < 1 || p.ftw > 4'294'967'295) {
    *out++ = ',';
    if (harmonic_dbc_) {
      *out++ = ',';
    }
    return out;
  }
  const detail::alias_word nearest = nearest_alias_lanes(p.ftw, harmonics_);
  out = detail::digits::put_decimal32(out, static_cast<std::uint32_t>(nearest.harmonic));
  *out++ = ',';
  if (plans_.nominal()) {
    // The offset is a word's DDS output, signed: its digits from the word.
    if (nearest.distance < 0) {
      *out++ = '-';
    }
    out = write_nominal_word_hz(out, nearest.distance < 0 ? -nearest.distance : nearest.distance);
  } else {
    out = write_fixed6(out, detail::alias_offset_hz(board_, nearest.distance));
  }
  if (harmonic_dbc_) {
    *out++ = ',';
    if (detail::alias_within(detail::alias_offset_hz(board_, nearest.distance), loop_bw_hz_)) {
      board with_r1 = board_;
      with_r1.r1 = r1 != 0 ? r1 : board_.r1;
      out = write_level(out, *harmonic_dbc_ + loop_gain_db(with_r1, p.ndiv));
    }
  }
  return out;
}

char* alias_columns::write(char* out, const plan& p, std::int32_t r1, memo& last) const {
  if (p.ftw != last.ftw || p.ndiv != last.ndiv || r1 != last.r1) {
    last.size = static_cast<std::uint8_t>(write(last.text, p, r1) - last.text);
    last.ftw = p.ftw;
    last.ndiv = p.ndiv;
    last.r1 = r1;
  }
  // A copy of a constant size is a few moves, not a call: the fields are
  // at most 32 bytes on every board the sweep takes but the slowest clocks,
  // and out has room for alias_columns_max.
  constexpr std::size_t short_fields = 32;
  std::memcpy(out, last.text, last.size <= short_fields ? short_fields : last.size);
  return out + last.size;
}

} // namespace synthplan
