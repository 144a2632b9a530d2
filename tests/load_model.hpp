#ifndef SYNTHPLAN_TESTS_LOAD_MODEL_HPP
#define SYNTHPLAN_TESTS_LOAD_MODEL_HPP

// The tests' own packer of load words, written apart from the library:
// each field's value worked out bit by bit (value + offset as two's
// complement, the bits from shift up, the sign past bit 63), the word's
// bits set one at a time, and the bits sent as a stream (the pad first,
// then the word's, in the register's order) grouped into bytes.
#include <cstdint>
#include <optional>
#include <vector>

#include <synthplan/load.hpp>

namespace synthplan::testing {

struct model_field {
  load_value value;
  std::int64_t constant;
  std::int32_t offset, shift, at, bits;
  bool wrap;
};

// Bit i of v as two's complement, its sign past bit 63.
inline int bit_of(std::int64_t v, int i) {
  return i < 64 ? static_cast<int>((static_cast<std::uint64_t>(v) >> i) & 1) : (v < 0 ? 1 : 0);
}

// The field's bits, low first, or nothing where its value does not fit:
// shifted right, the value's bits from bit shift up (its sign beyond); it
// fits where it is not negative and no bit is set past the field's.
inline std::optional<std::vector<int>> model_bits(const model_field& f, std::int32_t r1,
                                                  std::int32_t ndiv, std::uint32_t ftw) {
  const std::int64_t v = (f.value == load_value::r1     ? r1
                          : f.value == load_value::ndiv ? ndiv
                          : f.value == load_value::ftw  ? static_cast<std::int64_t>(ftw)
                                                        : f.constant) +
                         f.offset;
  if (!f.wrap) {
    if (v < 0) {
      return std::nullopt;
    }
    for (int i = f.shift + f.bits; i < 64; ++i) {
      if (bit_of(v, i) != 0) {
        return std::nullopt;
      }
    }
  }
  std::vector<int> bits;
  for (int j = 0; j < f.bits; ++j) {
    bits.push_back(bit_of(v, f.shift + j));
  }
  return bits;
}

struct model_register {
  std::vector<model_field> fields;
  std::int32_t bits;
  bool lsb_first;
};

// The word's bits low first, or nothing.
inline std::optional<std::vector<int>> model_word(const model_register& reg, std::int32_t r1,
                                                  std::int32_t ndiv, std::uint32_t ftw) {
  std::vector<int> word(static_cast<std::size_t>(reg.bits), 0);
  for (const model_field& f : reg.fields) {
    const std::optional<std::vector<int>> bits = model_bits(f, r1, ndiv, ftw);
    if (!bits) {
      return std::nullopt;
    }
    for (int j = 0; j < f.bits; ++j) {
      word[static_cast<std::size_t>(f.at + j)] = (*bits)[static_cast<std::size_t>(j)];
    }
  }
  return word;
}

// The bytes as the wire carries them: the pad's zeros first, then the
// word's bits in the register's order, eight to a byte, each byte's first
// bit its top (MSB first) or its bottom (LSB first).
inline std::vector<std::uint8_t> model_bytes(const model_register& reg,
                                             const std::vector<int>& word) {
  const int count = (reg.bits + 7) / 8;
  std::vector<int> stream(static_cast<std::size_t>(8 * count - reg.bits), 0);
  for (int j = 0; j < reg.bits; ++j) {
    stream.push_back(word[static_cast<std::size_t>(reg.lsb_first ? j : reg.bits - 1 - j)]);
  }
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < count; ++i) {
    int byte = 0;
    for (int k = 0; k < 8; ++k) {
      byte |= stream[static_cast<std::size_t>(8 * i + k)] << (reg.lsb_first ? k : 7 - k);
    }
    bytes.push_back(static_cast<std::uint8_t>(byte));
  }
  return bytes;
}

// The example board's three registers (docs/board-layout.json): a PLL's
// reference latch, its divider latch with a prescaler's two counters, and
// a DDS word sent LSB first.
inline std::vector<model_register> example_registers() {
  using F = model_field;
  return {
      {{F{load_value::r1, 0, 0, 0, 2, 14, false}, F{load_value::constant, 0, 0, 0, 0, 2, false}},
       24,
       false},
      {{F{load_value::ndiv, 0, 0, 3, 8, 13, false}, F{load_value::ndiv, 0, 0, 0, 2, 3, true},
        F{load_value::constant, 1, 0, 0, 0, 2, false}},
       24,
       false},
      {{F{load_value::ftw, 0, 0, 0, 0, 32, false}, F{load_value::constant, 0, 0, 0, 32, 8, false}},
       40,
       true}};
}

// Seeded fields for a register of bits bits, next(n) giving a number below
// n: laid side by side from a random start, each of a random width, value,
// shift (below shift_below), offset and wrap; a constant at its width's
// edges (its most, one past it, 0, or between), with no offset or shift.
template <class Next>
std::vector<model_field> seeded_fields(std::int32_t bits, Next&& next, std::uint64_t shift_below) {
  std::vector<model_field> fields;
  std::int32_t at = static_cast<std::int32_t>(next(static_cast<std::uint64_t>(bits)));
  const int count = 1 + static_cast<int>(next(4));
  for (int k = 0; k < count && at < bits; ++k) {
    model_field f{};
    f.bits = static_cast<std::int32_t>(1 + next(static_cast<std::uint64_t>(bits - at)));
    f.at = at;
    at += f.bits + static_cast<std::int32_t>(next(3));
    f.value = static_cast<load_value>(next(4));
    f.shift = next(3) == 0 ? static_cast<std::int32_t>(next(shift_below)) : 0;
    f.offset = next(3) == 0 ? static_cast<std::int32_t>(next(5)) - 2 : 0;
    f.wrap = next(4) == 0;
    if (f.value == load_value::constant) {
      const std::uint64_t most =
          f.bits >= 63 ? (std::uint64_t{1} << 62) : (std::uint64_t{1} << f.bits) - 1;
      const std::uint64_t picks[] = {most, most + 1, 0, next(most + 1)};
      f.constant = static_cast<std::int64_t>(picks[next(4)]);
      f.offset = 0;
      f.shift = 0;
    }
    fields.push_back(f);
  }
  return fields;
}

} // namespace synthplan::testing

#endif
