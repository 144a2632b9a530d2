// The six-decimal text of a double, exact for every value, in integer
// arithmetic of its own: no library formatting, no 128-bit integers needed,
// so it is the same on a microcontroller, in a browser and on a PC.
#include <cstdint>
#include <cstring>

#include <synthplan/detail/fixed6_parts.hpp>
#include <synthplan/plan.hpp>

namespace synthplan {

namespace {

using namespace detail;
using namespace detail::fixed6;

char* copy_text(char* out, const char* text) {
  while (*text != '\0') {
    *out++ = *text++;
  }
  return out;
}

// |value| = m * 2^e with e >= 0, so an integer of at least 2^52 and up to 309
// digits, in base 10^9 limbs on the stack. Rare, so simple rather than fast,
// and kept out of line, so that the common path needs no room for the limbs.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
char* put_integer(char* out, std::uint64_t m, int e) {
  constexpr int limb_count = 36; // 2^1024 < 10^309 < 10^(9 * 35)
  constexpr std::uint32_t limb_base = 1'000'000'000;
  std::uint32_t limbs[limb_count] = {};
  limbs[0] = static_cast<std::uint32_t>(m % limb_base);
  limbs[1] = static_cast<std::uint32_t>(m / limb_base % limb_base);
  limbs[2] = static_cast<std::uint32_t>(m / limb_base / limb_base);
  int used = 3;
  while (e > 0) {
    const int shift = e < 29 ? e : 29; // a limb times 2^29 stays below 2^59
    std::uint64_t carry = 0;
    for (int i = 0; i < used; ++i) {
      const std::uint64_t x = (std::uint64_t{limbs[i]} << shift) + carry;
      limbs[i] = static_cast<std::uint32_t>(x % limb_base);
      carry = x / limb_base;
    }
    if (carry != 0) {
      limbs[used++] = static_cast<std::uint32_t>(carry);
    }
    e -= shift;
  }
  while (used > 1 && limbs[used - 1] == 0) {
    --used;
  }
  out = put_decimal64(out, limbs[used - 1]);
  for (int i = used - 1; i-- > 0;) {
    put_nine(out, limbs[i]);
    out += 9;
  }
  return put_fraction(out, 0);
}

} // namespace

char* write_fixed6(char* out, double value) {
  const binary b = decode(value);
  if (b.negative) {
    *out++ = '-'; // as printf writes -0.000000 and -nan
  }
  if (b.biased == 0x7ff) {
    return copy_text(out, b.m == one_bit(52) ? "inf" : "nan");
  }
  if (b.e < 0) {
    return write_fixed6_parts(out, round_with_fraction(b.m, -b.e));
  }
  return put_integer(out, b.m, b.e);
}

} // namespace synthplan
