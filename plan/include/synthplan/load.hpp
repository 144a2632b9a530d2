// SPDX-License-Identifier: MIT
// The words a board's chips are loaded with: each register a list of
// fields that place r1, ndiv, ftw or a constant at their bits, packed into
// one word and sent as bytes in the order the chip takes them.
//
// A field places value + offset, shifted right by shift, into bits bits
// from bit at up. The result must fit and not be negative, unless the
// field wraps, which keeps its low bits (a dual-modulus prescaler's low
// counter). Bits no field covers are 0.
//
// A register of bits bits is sent as ceil(bits / 8) bytes, each byte's bits
// in the register's order (an SPI set to MSB-first or LSB-first to match),
// the pad bits first, so that a shift register that keeps its last bits
// bits holds the word: MSB first, the word right-aligned and the most
// significant byte first (the first byte's high bits 0); LSB first, the
// word shifted up by the pad and the least significant byte first (the
// first byte's low bits 0).
#ifndef SYNTHPLAN_LOAD_HPP
#define SYNTHPLAN_LOAD_HPP

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace synthplan {

// What a field places: a constant of its own, or a value of the plan.
enum class load_value : std::int32_t { constant = 0, r1 = 1, ndiv = 2, ftw = 3 };

struct load_field {
  load_value value = load_value::constant;
  std::int64_t constant = 0; // the value, for load_value::constant
  std::int32_t offset = 0;   // added first, for a counter loaded with N - 1
  std::int32_t shift = 0;    // 0 to 63, then shifted right
  std::int32_t at = 0;       // the field's lowest bit in the word
  std::int32_t bits = 1;     // 1 to 64
  bool wrap = false;         // keep the low bits of what does not fit
};

struct load_register {
  const load_field* fields = nullptr;
  std::size_t count = 0;
  std::int32_t bits = 8; // 1 to 64
  bool lsb_first = false;
  bool latch = false; // written after any other register is, as an update register
};

// A board's registers, in write order.
struct load_layout {
  const load_register* registers = nullptr;
  std::size_t count = 0;
};

// The most bytes a register takes.
inline constexpr std::size_t load_bytes_max = 8;

// Whether register reg can be packed: 1 to 64 bits, at least one field,
// each of 1 to 64 bits within the register, no two overlapping, a shift of
// 0 to 63, a known value, and a constant that is not negative and fits its
// field (or wraps).
constexpr bool load_register_check(const load_register& reg);

// The field's bits for a plan's r1, ndiv and ftw, not yet placed: nothing
// where the value does not fit and the field does not wrap.
constexpr std::optional<std::uint64_t> load_field_bits(const load_field& field, std::int32_t r1,
                                                       std::int32_t ndiv, std::uint32_t ftw);

// The register's word for a plan's r1, ndiv and ftw: nothing for a
// register that load_register_check refuses or a value that does not fit
// its field.
constexpr std::optional<std::uint64_t> pack(const load_register& reg, std::int32_t r1,
                                            std::int32_t ndiv, std::uint32_t ftw);

// The bytes of word in send order into out: their count, ceil(bits / 8),
// or 0 where out has fewer than that or bits is outside 1 to 64.
constexpr std::size_t load_bytes(const load_register& reg, std::uint64_t word, std::uint8_t* out,
                                 std::size_t size);

// Definitions.

namespace detail {

constexpr std::uint64_t low_bits(std::int32_t bits) {
  return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
}

} // namespace detail

constexpr std::optional<std::uint64_t> load_field_bits(const load_field& field, std::int32_t r1,
                                                       std::int32_t ndiv, std::uint32_t ftw) {
  // By index, not a switch: a jump table would call on a Cortex-M0+ helper
  // from outside the C library.
  const auto kind = static_cast<std::int32_t>(field.value);
  if (kind < 0 || kind > 3) {
    return std::nullopt;
  }
  const std::int64_t values[] = {field.constant, r1, ndiv, static_cast<std::int64_t>(ftw)};
  const std::int64_t value = values[kind];
  if (field.shift < 0 || field.shift > 63 || field.bits < 1 || field.bits > 64 ||
      (field.offset > 0 && value > std::numeric_limits<std::int64_t>::max() - field.offset) ||
      (field.offset < 0 && value < std::numeric_limits<std::int64_t>::min() - field.offset)) {
    return std::nullopt;
  }
  const std::int64_t offset = value + field.offset;
  // An arithmetic shift of a value below 0: floor(offset / 2^shift).
  const std::int64_t shifted =
      offset >= 0 ? offset >> field.shift : -((-(offset + 1)) >> field.shift) - 1;
  const std::uint64_t mask = detail::low_bits(field.bits);
  const auto as_bits = static_cast<std::uint64_t>(shifted); // two's complement where below 0
  if (field.wrap) {
    return as_bits & mask;
  }
  if (shifted < 0 || (as_bits & ~mask) != 0) {
    return std::nullopt;
  }
  return as_bits;
}

namespace detail {

// The checks of load_register_check over count fields of a register of
// bits bits, field(i) giving field i (nothing for one that is not a field
// at all): any record a caller keeps its fields in, read one at a time.
template <class FieldAt>
constexpr bool load_fields_check(std::size_t count, std::int32_t bits, const FieldAt& field) {
  if (bits < 1 || bits > 64 || count == 0) {
    return false;
  }
  std::uint64_t taken = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<load_field> f = field(i);
    if (!f || f->bits < 1 || f->bits > 64 || f->at < 0 || f->at > bits - f->bits || f->shift < 0 ||
        f->shift > 63 || f->value < load_value::constant || f->value > load_value::ftw) {
      return false;
    }
    const std::uint64_t mask = low_bits(f->bits) << f->at;
    if ((taken & mask) != 0) {
      return false;
    }
    taken |= mask;
    if (f->value == load_value::constant &&
        (f->constant < 0 || !load_field_bits(*f, 0, 0, 0).has_value())) {
      return false;
    }
  }
  return true;
}

// pack over such fields.
template <class FieldAt>
constexpr std::optional<std::uint64_t> load_fields_pack(std::size_t count, std::int32_t bits,
                                                        const FieldAt& field, std::int32_t r1,
                                                        std::int32_t ndiv, std::uint32_t ftw) {
  if (!load_fields_check(count, bits, field)) {
    return std::nullopt;
  }
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const load_field f = *field(i);
    const std::optional<std::uint64_t> placed = load_field_bits(f, r1, ndiv, ftw);
    if (!placed) {
      return std::nullopt;
    }
    word |= *placed << f.at;
  }
  return word;
}

} // namespace detail

constexpr bool load_register_check(const load_register& reg) {
  return reg.fields != nullptr &&
         detail::load_fields_check(reg.count, reg.bits, [&reg](std::size_t i) {
           return std::optional<load_field>(reg.fields[i]);
         });
}

constexpr std::optional<std::uint64_t> pack(const load_register& reg, std::int32_t r1,
                                            std::int32_t ndiv, std::uint32_t ftw) {
  if (reg.fields == nullptr) {
    return std::nullopt;
  }
  return detail::load_fields_pack(
      reg.count, reg.bits,
      [&reg](std::size_t i) { return std::optional<load_field>(reg.fields[i]); }, r1, ndiv, ftw);
}

constexpr std::size_t load_bytes(const load_register& reg, std::uint64_t word, std::uint8_t* out,
                                 std::size_t size) {
  if (reg.bits < 1 || reg.bits > 64 || out == nullptr) {
    return 0;
  }
  const auto count = static_cast<std::size_t>((reg.bits + 7) / 8);
  if (size < count) {
    return 0;
  }
  word &= detail::low_bits(reg.bits);
  if (reg.lsb_first) {
    // Shifted up by the pad, the least significant byte first.
    const std::uint64_t padded = word << (8 * static_cast<std::int32_t>(count) - reg.bits);
    for (std::size_t i = 0; i < count; ++i) {
      out[i] = static_cast<std::uint8_t>(padded >> (8 * i));
    }
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      out[i] = static_cast<std::uint8_t>(word >> (8 * (count - 1 - i)));
    }
  }
  return count;
}

} // namespace synthplan

#endif
