#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "plan/plan.hpp"

namespace synthplan {

namespace {

#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 u128;

// The common case, fast and exact: a finite double below 10^12 in
// magnitude. It is m * 2^e with m < 2^53, so value * 10^6 is
// m * 15625 / 2^k with k = -(e + 6) >= 7 and m * 15625 < 2^67: one 128-bit
// product and a shift, rounded to nearest with a tie to even, give the
// micro-units exactly.
char* write_fixed6_small(char* out, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>(bits >> 52 & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t m = biased == 0 ? fraction : fraction | std::uint64_t{1} << 52;
  const int k = (biased == 0 ? 1074 : 1075 - biased) - 6;

  std::uint64_t micro = 0; // below 2^67 / 2^(k-1) <= 0.5 when k >= 68
  if (k < 68) {
    const u128 scaled = u128{m} * 15625;
    const u128 rest = scaled & ((u128{1} << k) - 1);
    const u128 half = u128{1} << (k - 1);
    micro = static_cast<std::uint64_t>(scaled >> k);
    if (rest > half || (rest == half && (micro & 1) != 0)) {
      ++micro;
    }
  }

  if (bits >> 63 != 0) {
    *out++ = '-'; // as printf writes -0.000000
  }
  out = std::to_chars(out, out + 20, micro / 1'000'000).ptr;
  *out++ = '.';
  std::uint64_t decimals = micro % 1'000'000;
  for (int i = 6; i-- > 0; decimals /= 10) {
    out[i] = static_cast<char>('0' + decimals % 10);
  }
  return out + 6;
}
#endif

} // namespace

char* write_fixed6(char* out, double value) {
#ifdef __SIZEOF_INT128__
  if (std::fabs(value) < 1e12) {
    return write_fixed6_small(out, value);
  }
#endif
  // std::to_chars with a precision is exact and ignores the locale, unlike
  // the C library's printf on some platforms.
  return std::to_chars(out, out + fixed6_max, value, std::chars_format::fixed, 6).ptr;
}

} // namespace synthplan
