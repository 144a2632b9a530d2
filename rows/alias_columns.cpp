#include "rows/alias_columns.hpp"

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

} // namespace synthplan
