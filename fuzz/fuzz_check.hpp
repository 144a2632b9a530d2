// What the fuzzers share: a property that must hold, and the next value
// taken from the fuzzer's bytes.
#ifndef SYNTHPLAN_FUZZ_FUZZ_CHECK_HPP
#define SYNTHPLAN_FUZZ_FUZZ_CHECK_HPP

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace synthplan_fuzz {

// Aborts, so that the fuzzer keeps the input, where the property fails.
inline void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
  }
}

// The next sizeof(T) bytes as a T; the caller has checked that they are there.
template <class T> T take(const std::uint8_t*& data) {
  T value;
  std::memcpy(&value, data, sizeof value);
  data += sizeof value;
  return value;
}

} // namespace synthplan_fuzz

#endif
