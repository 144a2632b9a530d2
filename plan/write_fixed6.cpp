// The six-decimal text of a double, exact for every value, in integer
// arithmetic of its own: no library formatting, no 128-bit integers needed,
// so it is the same on a microcontroller, in a browser and on a PC.
#include <cstdint>
#include <cstring>

#include "plan/plan.hpp"

namespace synthplan {

namespace {

constexpr std::uint64_t one_bit(int n) { return std::uint64_t{1} << n; }

// The parts of a double: value = (-1)^negative * m * 2^e, m < 2^53.
struct binary {
  bool negative;
  int biased; // the raw exponent field; 0x7ff for infinities and NaNs
  std::uint64_t m;
  int e;
};

binary decode(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>(bits >> 52 & 0x7ff);
  const std::uint64_t fraction = bits & (one_bit(52) - 1);
  if (biased == 0) {
    return {bits >> 63 != 0, biased, fraction, -1074}; // zero or subnormal
  }
  return {bits >> 63 != 0, biased, fraction | one_bit(52), biased - 1075};
}

char* put(char* out, const char* text) {
  while (*text != '\0') {
    *out++ = *text++;
  }
  return out;
}

// "00" to "99": two digits per division halves the divisions, which a small
// CPU does in software and a sweep does millions of times.
constexpr char digit_pairs[] = "00010203040506070809101112131415161718192021222324"
                               "25262728293031323334353637383940414243444546474849"
                               "50515253545556575859606162636465666768697071727374"
                               "75767778798081828384858687888990919293949596979899";

void put_pair(char* out, std::uint32_t pair) { std::memcpy(out, digit_pairs + 2 * pair, 2); }

// Eight digits of value < 10^8, leading zeros included. Split in halves
// first, so the divisions form a short tree rather than one long chain.
void put_eight(char* out, std::uint32_t value) {
  const std::uint32_t high = value / 10'000, low = value % 10'000;
  put_pair(out, high / 100);
  put_pair(out + 2, high % 100);
  put_pair(out + 4, low / 100);
  put_pair(out + 6, low % 100);
}

void put_four(char* out, std::uint32_t value) {
  put_pair(out, value / 100);
  put_pair(out + 2, value % 100);
}

// value < 10^4 with no leading zeros.
char* put_up_to_four(char* out, std::uint32_t value) {
  if (value >= 100) {
    if (value >= 1'000) {
      put_four(out, value);
      return out + 4;
    }
    *out = static_cast<char>('0' + value / 100);
    put_pair(out + 1, value % 100);
    return out + 3;
  }
  if (value >= 10) {
    put_pair(out, value);
    return out + 2;
  }
  *out = static_cast<char>('0' + value);
  return out + 1;
}

// value in decimal, no leading zeros. The digits go straight to out, so no
// load has to wait for the small stores before it.
char* put_decimal32(char* out, std::uint32_t value) {
  const std::uint32_t high = value / 100'000'000, low = value % 100'000'000;
  if (high != 0) {
    out = put_up_to_four(out, high);
    put_eight(out, low);
    return out + 8;
  }
  if (low >= 10'000) {
    out = put_up_to_four(out, low / 10'000);
    put_four(out, low % 10'000);
    return out + 4;
  }
  return put_up_to_four(out, low);
}

// Nine digits of value < 10^9, leading zeros included.
void put_nine(char* out, std::uint32_t value) {
  *out = static_cast<char>('0' + value / 100'000'000);
  put_eight(out + 1, value % 100'000'000);
}

// value in decimal, no leading zeros; 32-bit steps where they do, since a
// small CPU divides 64-bit numbers in software.
char* put_decimal(char* out, std::uint64_t value) {
  if (value > 0xffffffff) {
    // At most 20 digits: the top ones, then groups of nine.
    const std::uint32_t low = static_cast<std::uint32_t>(value % 1'000'000'000);
    out = put_decimal(out, value / 1'000'000'000);
    put_nine(out, low);
    return out + 9;
  }
  return put_decimal32(out, static_cast<std::uint32_t>(value));
}

// The point and six decimals of micro < 10^6.
char* put_decimals(char* out, std::uint32_t micro) {
  const std::uint32_t low = micro % 10'000;
  *out = '.';
  put_pair(out + 1, micro / 10'000);
  put_pair(out + 3, low / 100);
  put_pair(out + 5, low % 100);
  return out + 7;
}

// r * 15625 / 2^j rounded to nearest, an exact tie to even, for r < 2^53 and
// j >= 1. The product needs up to 67 bits.
std::uint64_t round_product(std::uint64_t r, int j) {
  if (j >= 68) {
    return 0; // the product is below 2^67, at most half of 2^j
  }
#if defined(__SIZEOF_INT128__) && !defined(SYNTHPLAN_NO_INT128)
  __extension__ typedef unsigned __int128 u128;
  const u128 x = u128{r} * 15625;
  const u128 rest = x & ((u128{1} << j) - 1);
  const u128 half = u128{1} << (j - 1);
  std::uint64_t q = static_cast<std::uint64_t>(x >> j);
  const bool up = rest > half || (rest == half && (q & 1) != 0);
#else
  // The product as hi * 2^64 + lo, from 32-bit halves of r.
  const std::uint64_t low = (r & 0xffffffff) * 15625; // < 2^46
  const std::uint64_t high = (r >> 32) * 15625;       // < 2^35
  const std::uint64_t lo = low + (high << 32);
  const std::uint64_t hi = (high >> 32) + (lo < low ? 1 : 0); // < 8
  // Split hi:lo at bit j into the quotient q and the rest, beside the half.
  std::uint64_t q = 0, rest_hi = 0, rest_lo = lo, half_hi = 0, half_lo = 0;
  if (j < 64) {
    q = lo >> j | hi << (64 - j);
    rest_lo = lo & (one_bit(j) - 1);
    half_lo = one_bit(j - 1);
  } else {
    const int s = j - 64; // 0 to 3
    q = hi >> s;
    rest_hi = hi & (one_bit(s) - 1);
    half_hi = s == 0 ? 0 : one_bit(s - 1);
    half_lo = s == 0 ? one_bit(63) : 0;
  }
  const bool above = rest_hi > half_hi || (rest_hi == half_hi && rest_lo > half_lo);
  const bool tie = rest_hi == half_hi && rest_lo == half_lo;
  const bool up = above || (tie && (q & 1) != 0);
#endif
  return up ? q + 1 : q;
}

// |value| = m / 2^k with k >= 1, so below 2^52: the integer part and the six
// decimals of the fraction, each in 64 bits.
char* put_with_fraction(char* out, std::uint64_t m, int k) {
  std::uint64_t whole = 0;
  std::uint64_t fraction = m; // the bits below the point, < 2^k
  if (k < 64) {
    whole = m >> k;
    fraction = m & (one_bit(k) - 1);
  }
  // fraction / 2^k * 10^6 = fraction * 15625 / 2^(k - 6). A tie to even at
  // the sixth decimal is a tie to even of whole * 10^6 + micro too.
  std::uint64_t micro =
      k <= 6 ? fraction * 15625 << (6 - k) : round_product(fraction, k - 6); // k <= 6: exact
  if (micro == 1'000'000) {
    ++whole;
    micro = 0;
  }
  out = put_decimal(out, whole);
  return put_decimals(out, static_cast<std::uint32_t>(micro));
}

// |value| = m * 2^e with e >= 0, so an integer of at least 2^52 and up to 309
// digits, in base 10^9 limbs on the stack. Rare, so simple rather than fast.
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
  out = put_decimal(out, limbs[used - 1]);
  for (int i = used - 1; i-- > 0;) {
    put_nine(out, limbs[i]);
    out += 9;
  }
  return put_decimals(out, 0);
}

} // namespace

char* write_fixed6(char* out, double value) {
  const binary b = decode(value);
  if (b.negative) {
    *out++ = '-'; // as printf writes -0.000000 and -nan
  }
  if (b.biased == 0x7ff) {
    return put(out, b.m == one_bit(52) ? "inf" : "nan");
  }
  if (b.e < 0) {
    return put_with_fraction(out, b.m, -b.e);
  }
  return put_integer(out, b.m, b.e);
}

} // namespace synthplan
