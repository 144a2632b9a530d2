#include "rows/formats/csv_row.hpp"

#include <cstdint>

#include <synthplan/detail/decimal_digits.hpp>
#include <synthplan/detail/fixed6_parts.hpp>

#include "rows/text/nominal_word.hpp"

namespace synthplan {

namespace {

// desired, ndiv and ftw of a plan are all positive and below 2^31.
char* write_integer(char* out, std::int64_t value) {
  return detail::digits::put_decimal32(out, static_cast<std::uint32_t>(value));
}

detail::fixed6_parts nominal_ddsout_parts(const plan& p) { return nominal_word_parts(p.ftw); }

// The row, with ddsout's six decimals as DdsoutParts gives them.
template <detail::fixed6_parts (*DdsoutParts)(const plan&)>
char* write_row(char* out, const plan& row_plan) {
  // A copy, since the plan might overlap out as far as the compiler knows,
  // and would be read again after each character written.
  const plan p = row_plan;
  out = write_integer(out, p.desired);
  *out++ = ',';
  out = write_integer(out, p.ndiv);
  *out++ = ',';
  out = write_integer(out, p.ftw);
  *out++ = ',';
  out = detail::write_fixed6_parts(out, DdsoutParts(p));
  *out++ = ',';
  const detail::fixed6_parts pllout = detail::round_fixed6(p.pllout);
  out = detail::write_fixed6_parts(out, pllout);
  *out++ = ',';
  // error_hz is pllout - desired, which is exact in double, since pllout is
  // within a factor of two of desired. Taking the integer desired off a
  // number changes neither how its six decimals round nor the parity of a
  // tie, so the error's text is pllout's rounding less desired: the text of
  // write_fixed6(pllout - desired), without rounding a third number.
  constexpr std::int64_t million = 1'000'000;
  const std::int64_t units = static_cast<std::int64_t>(pllout.whole) * million + pllout.micro -
                             std::int64_t{p.desired} * million;
  if (p.pllout < static_cast<double>(p.desired)) {
    *out++ = '-'; // as printf writes -0.000000 for a small negative error
  }
  const auto magnitude = static_cast<std::uint64_t>(units < 0 ? -units : units);
  out = detail::write_fixed6_parts(
      out, {magnitude / million, static_cast<std::uint32_t>(magnitude % million)});
  *out++ = '\n';
  return out;
}

// Another clock's ddsout is no such multiple: its digits come from the
// double itself.
detail::fixed6_parts any_ddsout_parts(const plan& p) { return detail::round_fixed6(p.ddsout); }

} // namespace

char* write_csv_row(char* out, const plan& p) { return write_row<nominal_ddsout_parts>(out, p); }

char* write_board_csv_row(char* out, const plan& p) { return write_row<any_ddsout_parts>(out, p); }

} // namespace synthplan
