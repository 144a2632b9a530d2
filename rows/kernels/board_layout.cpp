/*
 * Checks a plan's r1, ndiv and ftw against a board's register layout, packs them into one word per
 * register, and words the reason where they do not fit. words_or_message is the whole path:
 * pack_words tries first, and only where it fails does misfit_of search for the culprit, which
 * misfit_text then describes. fitting_range answers the reverse question, which values would pass,
 * by intersecting the ranges of the fields with the layout's limits. Nothing is kept between
 * calls.
 */
#include "rows/kernels/board_layout.hpp"

#include <algorithm>
#include <limits>

namespace synthplan {

namespace {

// The values a field of value's kind takes: value + offset, shifted right
// by shift, from 0 to 2^bits - 1, so value from -offset to
// 2^(bits + shift) - 1 - offset; any where it wraps.
counter_range field_range(const load_field& f) {
  constexpr std::int64_t widest = std::numeric_limits<std::int64_t>::max();
  if (f.wrap) {
    return {std::numeric_limits<std::int64_t>::min(), widest};
  }
  const std::int32_t width = f.bits + f.shift;
  // A width of 63 or more is capped, since shifting a signed 64-bit 1 that far would overflow.
  // With 13 bits, shift 3 and offset 0, width is 16 and top 65535; an offset of -1 makes the range
  // 1 to 65536.
  const std::int64_t top = width >= 63 ? widest : (std::int64_t{1} << width) - 1;
  // top - offset, held below the widest value where offset is below 0.
  const std::int64_t high = f.offset < 0 && top > widest + f.offset ? widest : top - f.offset;
  return {-std::int64_t{f.offset}, high};
}

const std::optional<counter_range>& limits_of(const board_layout& layout, load_value value) {
  // Static because the function returns a reference: ftw and constants, which have no limits, need
  // an empty optional that outlives the call.
  static const std::optional<counter_range> none;
  return value == load_value::r1     ? layout.r1_limits
         : value == load_value::ndiv ? layout.ndiv_limits
                                     : none;
}

bool within(const counter_range& range, std::int64_t v) {
  return v >= range.low && v <= range.high;
}

} // namespace

bool layout_register::holds(load_value value) const {
  return std::any_of(fields.begin(), fields.end(),
                     [value](const load_field& f) { return f.value == value; });
}

counter_range fitting_range(const board_layout& layout, load_value value) {
  // Starts from every 64-bit value and only ever shrinks, so a value with neither limits nor
  // fields keeps the full range. Limits of 56 to 65535 and a 13-bit field shifted by 3 (0 to
  // 65535) leave 56 to 65535.
  counter_range range{std::numeric_limits<std::int64_t>::min(),
                      std::numeric_limits<std::int64_t>::max()};
  const auto narrow = [&range](const counter_range& by) {
    range.low = std::max(range.low, by.low);
    range.high = std::min(range.high, by.high);
  };
  if (const std::optional<counter_range>& limits = limits_of(layout, value)) {
    narrow(*limits);
  }
  for (const layout_register& reg : layout.registers) {
    for (const load_field& f : reg.fields) {
      if (f.value == value) {
        narrow(field_range(f));
      }
    }
  }
  return range;
}

const char* load_value_name(load_value value) {
  // A constant would also come out as "ftw"; misfit_of passes over constants, so its misfits do
  // not bring one here.
  return value == load_value::r1 ? "r1" : value == load_value::ndiv ? "ndiv" : "ftw";
}

std::optional<load_misfit> misfit_of(const board_layout& layout, std::int32_t r1, std::int32_t ndiv,
                                     std::uint32_t ftw) {
  const auto given = [&](load_value value) -> std::int64_t {
    return value == load_value::r1 ? r1 : value == load_value::ndiv ? ndiv : std::int64_t{ftw};
  };
  // Fields are tried before limits, so a value failing both is reported by its field: ndiv 70000
  // shifted right by 3 is 8750, above the 8191 that 13 bits hold, whatever the limits say.
  for (std::size_t i = 0; i < layout.registers.size(); ++i) {
    const layout_register& reg = layout.registers[i];
    for (std::size_t j = 0; j < reg.fields.size(); ++j) {
      const load_field& f = reg.fields[j];
      if (f.value != load_value::constant && !load_field_bits(f, r1, ndiv, ftw)) {
        return load_misfit{i, j, f.value, given(f.value)};
      }
    }
  }
  for (const load_value value : {load_value::r1, load_value::ndiv}) {
    const std::optional<counter_range>& limits = limits_of(layout, value);
    if (limits && !within(*limits, given(value))) {
      // The register index 0 is only a filler here; the empty field tells misfit_text not to read
      // it.
      return load_misfit{0, std::nullopt, value, given(value)};
    }
  }
  return std::nullopt;
}

std::string misfit_text(const board_layout& layout, const load_misfit& misfit,
                        std::int64_t desired_hz) {
  std::string text = std::string(load_value_name(misfit.value)) + " " +
                     std::to_string(misfit.given) + " of the plan for " +
                     std::to_string(desired_hz) + " Hz ";
  if (!misfit.field) {
    // Dereferenced unchecked: the misfit must come from misfit_of on this same layout, which
    // leaves field empty only where limits exist. The indices below rest on the same condition.
    const counter_range& limits = *limits_of(layout, misfit.value);
    return text + "is outside the layout's limits." + load_value_name(misfit.value) + ", " +
           std::to_string(limits.low) + " to " + std::to_string(limits.high);
  }
  const layout_register& reg = layout.registers[misfit.reg];
  const load_field& f = reg.fields[*misfit.field];
  text += "does not fit registers[" + std::to_string(misfit.reg) + "].fields[" +
          std::to_string(*misfit.field) + "] (" + reg.name + ": " + std::to_string(f.bits) +
          " bits";
  if (f.offset != 0) {
    text += ", offset " + std::to_string(f.offset);
  }
  if (f.shift != 0) {
    text += ", shifted right by " + std::to_string(f.shift);
  }
  return text + ")";
}

bool pack_words(const board_layout& layout, std::int32_t r1, std::int32_t ndiv, std::uint32_t ftw,
                std::uint64_t* words) {
  // Limits come first, so a value outside them leaves words untouched. A register failing later
  // leaves the earlier registers' words already written, so words means nothing after false.
  if ((layout.r1_limits && !within(*layout.r1_limits, r1)) ||
      (layout.ndiv_limits && !within(*layout.ndiv_limits, ndiv))) {
    return false;
  }
  for (std::size_t i = 0; i < layout.registers.size(); ++i) {
    const std::optional<std::uint64_t> word = pack(layout.registers[i].record(), r1, ndiv, ftw);
    if (!word) {
      return false;
    }
    words[i] = *word;
  }
  return true;
}

std::string words_or_message(const board_layout& layout, std::int32_t r1, std::int32_t ndiv,
                             std::int64_t ftw, std::int64_t desired_hz, std::uint64_t* words) {
  // Checked before the cast, which would wrap silently: 2^32 would become word 0 and could pack as
  // if valid.
  if (ftw < 0 || ftw > 0xffffffff) {
    return "ftw " + std::to_string(ftw) + " of the plan for " + std::to_string(desired_hz) +
           " Hz is not a 32-bit word";
  }
  const auto w = static_cast<std::uint32_t>(ftw);
  if (pack_words(layout, r1, ndiv, w, words)) {
    return {};
  }
  const std::optional<load_misfit> misfit = misfit_of(layout, r1, ndiv, w);
  // misfit_of skips constant fields, so it may find no culprit for a failed pack; the general
  // message keeps the result from being empty, which would mean success.
  return misfit ? misfit_text(layout, *misfit, desired_hz) : std::string("the words do not pack");
}

} // namespace synthplan
