// The load words against a packer of the tests' own, bit by bit: each
// field's value worked out in wide integers (value + offset, floor-divided
// by 2^shift, its low bits where it wraps), the word's bits set one at a
// time, and the bits sent as a stream (the pad first, then the word's, in
// the register's order) grouped into bytes; for seeded registers of 1 to
// 64 bits, both orders, shifts and wraps and constants at their widths'
// edges, through C++ and C alike. And what a register refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include <synthplan/load.hpp>
#include <synthplan/plan.h>

#include "tests/load_model.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

using testing::model_bits;
using testing::model_bytes;
using testing::model_field;
using testing::model_register;
using testing::model_word;

TEST(Load, SeededRegistersAgainstTheModel) {
  std::uint64_t state = 47;
  const auto next = [&state](std::uint64_t below) { // a 64-bit linear congruential generator
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 11) % below;
  };
  int packed = 0, refused = 0;
  for (int i = 0, count = testing::model_cases(3000, 30000); i < count; ++i) {
    model_register reg;
    reg.bits = i % 7 == 0 ? (i % 2 == 0 ? 1 : 64) : static_cast<std::int32_t>(1 + next(64));
    reg.lsb_first = next(2) == 1;
    reg.fields = testing::seeded_fields(reg.bits, next, 64);
    std::vector<load_field> fields_made;
    std::vector<synthplan_load_field> c_fields;
    for (const model_field& f : reg.fields) {
      fields_made.push_back({f.value, f.constant, f.offset, f.shift, f.at, f.bits, f.wrap});
      c_fields.push_back({static_cast<std::int32_t>(f.value), f.constant, f.offset, f.shift, f.at,
                          f.bits, f.wrap ? 1 : 0});
    }
    const load_register made{fields_made.data(), fields_made.size(), reg.bits, reg.lsb_first,
                             false};
    const synthplan_load_register c_made{c_fields.data(), c_fields.size(), reg.bits,
                                         reg.lsb_first ? 1 : 0, 0};
    // Values of the plan near their ranges' ends too.
    const std::int32_t r1s[] = {1, 23, 65'535};
    const std::int32_t ndivs[] = {1, 129, 2'147'483'647};
    const std::uint32_t ftws[] = {0, 574'327'022, 4'294'967'295u};
    const std::int32_t r1 = r1s[next(3)], ndiv = ndivs[next(3)];
    const std::uint32_t ftw =
        next(2) == 0 ? ftws[next(3)] : static_cast<std::uint32_t>(next(1ull << 32));
    // A constant that does not fit refuses the register, whatever the plan.
    bool constant_fits = true;
    for (const model_field& f : reg.fields) {
      if (f.value == load_value::constant && !model_bits(f, 0, 0, 0)) {
        constant_fits = false;
      }
    }
    EXPECT_EQ(load_register_check(made), constant_fits) << i;
    const std::optional<std::vector<int>> word = model_word(reg, r1, ndiv, ftw);
    const std::optional<std::uint64_t> got = pack(made, r1, ndiv, ftw);
    std::uint8_t bytes[load_bytes_max + 1] = {};
    const std::size_t c_count =
        synthplan_pack_register(&c_made, r1, ndiv, ftw, bytes, sizeof bytes);
    ASSERT_EQ(got.has_value(), word.has_value()) << i;
    if (!word) {
      EXPECT_EQ(c_count, 0u) << i;
      ++refused;
      continue;
    }
    ++packed;
    std::uint64_t expected = 0;
    for (int j = 0; j < reg.bits; ++j) {
      expected |= static_cast<std::uint64_t>((*word)[static_cast<std::size_t>(j)]) << j;
    }
    ASSERT_EQ(*got, expected) << i;
    const std::vector<std::uint8_t> want = model_bytes(reg, *word);
    ASSERT_EQ(c_count, want.size()) << i;
    std::uint8_t cpp_bytes[load_bytes_max] = {};
    ASSERT_EQ(load_bytes(made, *got, cpp_bytes, sizeof cpp_bytes), want.size()) << i;
    for (std::size_t k = 0; k < want.size(); ++k) {
      ASSERT_EQ(bytes[k], want[k]) << i << " byte " << k;
      ASSERT_EQ(cpp_bytes[k], want[k]) << i << " byte " << k;
    }
  }
  // Both outcomes met often.
  EXPECT_GT(packed, 100);
  EXPECT_GT(refused, 100);
}

// A board of three registers: a PLL's reference latch, its divider latch
// with a dual-modulus prescaler's two counters (ndiv / 8 and ndiv mod 8,
// the low one wrapped), and a DDS word sent LSB first.
TEST(Load, ThePrescalersTwoCountersAndTheDdsWord) {
  const load_field ref[] = {{load_value::r1, 0, 0, 0, 2, 14, false},
                            {load_value::constant, 0, 0, 0, 0, 2, false}};
  const load_field n[] = {{load_value::ndiv, 0, 0, 3, 8, 13, false},
                          {load_value::ndiv, 0, 0, 0, 2, 3, true},
                          {load_value::constant, 1, 0, 0, 0, 2, false}};
  const load_field dds[] = {{load_value::ftw, 0, 0, 0, 0, 32, false},
                            {load_value::constant, 0, 0, 0, 32, 8, false}};
  const load_register pll_ref{ref, 2, 24, false, false}, pll_n{n, 3, 24, false, false},
      dds_word{dds, 2, 40, true, false};
  // ndiv 118 = 14 * 8 + 6: B = 14 in bits 8 to 20, A = 6 in 2 to 4, 01.
  EXPECT_EQ(pack(pll_ref, 23, 118, 0), std::uint64_t{23} << 2);
  EXPECT_EQ(pack(pll_n, 23, 118, 0), (std::uint64_t{14} << 8) | (6u << 2) | 1u);
  std::uint8_t bytes[load_bytes_max];
  ASSERT_EQ(load_bytes(pll_n, *pack(pll_n, 23, 118, 0), bytes, sizeof bytes), 3u);
  EXPECT_EQ(bytes[0], 0x00);
  EXPECT_EQ(bytes[1], 0x0e);
  EXPECT_EQ(bytes[2], 0x19);
  // 40 bits LSB first: no pad, the word's low byte first.
  ASSERT_EQ(load_bytes(dds_word, *pack(dds_word, 23, 118, 0x12345678u), bytes, sizeof bytes), 5u);
  EXPECT_EQ(bytes[0], 0x78);
  EXPECT_EQ(bytes[3], 0x12);
  EXPECT_EQ(bytes[4], 0x00);
  // An ndiv past the high counter's 13 bits does not fit: never wrapped.
  EXPECT_FALSE(pack(pll_n, 23, 8 << 13, 0).has_value());
  // A value below 0 shifts as two's complement does, toward minus
  // infinity, and a wrapping field keeps its low bits: (0 - 1) >> 4 is -1,
  // all ones; unwrapped it does not fit.
  const load_field below[] = {{load_value::ftw, 0, -1, 4, 0, 8, true}};
  EXPECT_EQ(pack({below, 1, 8, false, false}, 23, 129, 0), 0xffu);
  EXPECT_EQ(pack({below, 1, 8, false, false}, 23, 129, 32), 0x01u);
  const load_field unwrapped[] = {{load_value::ftw, 0, -1, 4, 0, 8, false}};
  EXPECT_FALSE(pack({unwrapped, 1, 8, false, false}, 23, 129, 0).has_value());
}

TEST(Load, WhatARegisterRefuses) {
  const load_field one{load_value::ftw, 0, 0, 0, 0, 8, false};
  const struct {
    std::vector<load_field> fields;
    std::int32_t bits;
    const char* why;
  } cases[] = {
      {{}, 8, "no field"},
      {{one}, 0, "a register of 0 bits"},
      {{one}, 65, "a register of 65 bits"},
      {{{load_value::r1, 0, 0, 0, 4, 8, false}}, 8, "a field past the register"},
      {{{load_value::r1, 0, 0, 0, 0, 0, false}}, 8, "a field of 0 bits"},
      {{{load_value::r1, 0, 0, 0, -1, 4, false}}, 8, "a field below bit 0"},
      {{{load_value::r1, 0, 0, 64, 0, 4, false}}, 8, "a shift of 64"},
      {{{load_value::r1, 0, 0, 0, 0, 4, false}, {load_value::ndiv, 0, 0, 0, 3, 4, false}},
       8,
       "two fields that overlap"},
      {{{load_value::constant, 16, 0, 0, 0, 4, false}}, 8, "a constant that does not fit"},
      {{{load_value::constant, -1, 0, 0, 0, 4, true}}, 8, "a constant below 0"},
      {{{static_cast<load_value>(4), 0, 0, 0, 0, 4, false}}, 8, "a value of no kind"},
  };
  for (const auto& c : cases) {
    const load_register reg{c.fields.data(), c.fields.size(), c.bits, false, false};
    EXPECT_FALSE(load_register_check(reg)) << c.why;
    EXPECT_FALSE(pack(reg, 23, 129, 1).has_value()) << c.why;
    std::vector<synthplan_load_field> c_fields;
    for (const load_field& f : c.fields) {
      c_fields.push_back({static_cast<std::int32_t>(f.value), f.constant, f.offset, f.shift, f.at,
                          f.bits, f.wrap ? 1 : 0});
    }
    const synthplan_load_register c_reg{c_fields.data(), c_fields.size(), c.bits, 0, 0};
    std::uint8_t bytes[load_bytes_max] = {0xaa};
    EXPECT_EQ(synthplan_pack_register(&c_reg, 23, 129, 1, bytes, sizeof bytes), 0u) << c.why;
    EXPECT_EQ(bytes[0], 0xaa) << c.why; // nothing written
  }
  // NULLs, and too few bytes, refused with nothing written.
  const synthplan_load_field field{SYNTHPLAN_LOAD_FTW, 0, 0, 0, 0, 32, 0};
  const synthplan_load_register reg{&field, 1, 32, 0, 0};
  std::uint8_t bytes[4] = {0xaa, 0xaa, 0xaa, 0xaa};
  EXPECT_EQ(synthplan_pack_register(nullptr, 23, 129, 1, bytes, 4), 0u);
  EXPECT_EQ(synthplan_pack_register(&reg, 23, 129, 1, nullptr, 4), 0u);
  EXPECT_EQ(synthplan_pack_register(&reg, 23, 129, 1, bytes, 3), 0u);
  EXPECT_EQ(bytes[0], 0xaa);
  EXPECT_EQ(synthplan_pack_register(&reg, 23, 129, 0x01020304u, bytes, 4), 4u);
  EXPECT_EQ(bytes[0], 0x01);
  EXPECT_EQ(bytes[3], 0x04);
}

} // namespace
} // namespace synthplan
