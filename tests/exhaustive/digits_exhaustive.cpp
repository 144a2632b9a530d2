// Checks the fixed-width digit writers on every value they take, against
// digits found one at a time by division: their fixed-point fractions are
// exact by an error bound, and this proves the bound right. Also the
// variable-width writer at the ends of each width. The arithmetic is integer
// only, the same on every CPU.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <synthplan/detail/decimal_digits.hpp>

namespace {

// The last width digits of value, leading zeros included.
void reference(char* out, std::uint64_t value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

int width_of(std::uint64_t value) {
  int width = 1;
  while (value >= 10) {
    value /= 10;
    ++width;
  }
  return width;
}

template <class Writer>
bool check_fixed(const char* name, Writer write, int width, std::uint32_t end) {
  char got[16], want[16];
  for (std::uint32_t value = 0; value < end; ++value) {
    write(got, value);
    reference(want, value, width);
    if (std::memcmp(got, want, static_cast<std::size_t>(width)) != 0) {
      std::printf("%s(%" PRIu32 ") wrote %.*s\n", name, value, width, got);
      return false;
    }
  }
  std::printf("%s: every value below %" PRIu32 "\n", name, end);
  return true;
}

bool check_decimal32(std::uint32_t value) {
  char got[16], want[16];
  const int width = width_of(value);
  const char* end = synthplan::detail::digits::put_decimal32(got, value);
  reference(want, value, width);
  if (end - got != width || std::memcmp(got, want, static_cast<std::size_t>(width)) != 0) {
    std::printf("put_decimal32(%" PRIu32 ") wrote %.*s\n", value, static_cast<int>(end - got), got);
    return false;
  }
  return true;
}

} // namespace

int main() {
  using namespace synthplan::detail::digits;
  bool good = check_fixed("put_eight", put_eight, 8, 100'000'000) &&
              check_fixed("put_six", put_six, 6, 1'000'000) &&
              check_fixed("put_four", put_four, 4, 10'000);
  // put_decimal32 picks its way by width: each width at both of its ends,
  // a million values either side of each power of ten, and the top.
  for (std::uint64_t power = 10; good && power <= 10'000'000'000; power *= 10) {
    const std::uint64_t first = power > 1'000'000 ? power - 1'000'000 : 0;
    for (std::uint64_t value = first; good && value < power + 1'000'000 && value <= 0xffffffff;
         ++value) {
      good = check_decimal32(static_cast<std::uint32_t>(value));
    }
  }
  for (std::uint64_t value = 0xffffffff - 1'000'000; good && value <= 0xffffffff; ++value) {
    good = check_decimal32(static_cast<std::uint32_t>(value));
  }
  if (!good) {
    return 1;
  }
  std::puts("put_decimal32: around every power of ten, and the top");
  return 0;
}
