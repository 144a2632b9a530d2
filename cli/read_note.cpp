#include "cli/read_note.hpp"

#include <cstddef>
#include <optional>

#include "rows/text/quote.hpp"

namespace synthplan {

namespace {

constexpr bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The argument as a number of hertz in the forms people write them, exactly:
// DIGITS[.DIGITS][e[+-]DIGITS][ ][Hz|kHz|MHz|GHz] (the unit in any case),
// where that is whole hertz from 0 to 2^31 - 1; else nothing.
std::optional<std::int64_t> whole_hertz(std::string_view text) {
  std::size_t i = 0;
  std::int64_t digits = 0; // the mantissa's digits, at most 18 significant
  int scale = 0;           // a power of ten the mantissa is multiplied by
  int count = 0;
  const auto take = [&](bool fraction) {
    for (; i < text.size() && is_digit(text[i]); ++i) {
      if (digits < 100'000'000'000'000'000) {
        digits = digits * 10 + (text[i] - '0');
        scale -= fraction ? 1 : 0;
      } else {
        scale += fraction ? 0 : 1; // a digit past what is kept is a zero
      }
      ++count;
    }
  };
  take(false);
  if (i < text.size() && text[i] == '.') {
    ++i;
    take(true);
  }
  if (count == 0) {
    return std::nullopt;
  }
  if (i < text.size() && lower(text[i]) == 'e') {
    ++i;
    const bool negative = i < text.size() && text[i] == '-';
    i += i < text.size() && (text[i] == '-' || text[i] == '+') ? 1 : 0;
    int exponent = 0;
    const std::size_t start = i;
    for (; i < text.size() && is_digit(text[i]) && exponent < 100; ++i) {
      exponent = exponent * 10 + (text[i] - '0');
    }
    if (i == start || (i < text.size() && is_digit(text[i]))) {
      return std::nullopt;
    }
    scale += negative ? -exponent : exponent;
  }
  i += i < text.size() && text[i] == ' ' ? 1 : 0;
  const std::string_view unit = text.substr(i);
  const auto unit_is = [&unit](std::string_view name) {
    if (unit.size() != name.size()) {
      return false;
    }
    for (std::size_t j = 0; j < unit.size(); ++j) {
      if (lower(unit[j]) != name[j]) {
        return false;
      }
    }
    return true;
  };
  if (unit_is("khz")) {
    scale += 3;
  } else if (unit_is("mhz")) {
    scale += 6;
  } else if (unit_is("ghz")) {
    scale += 9;
  } else if (!unit.empty() && !unit_is("hz")) {
    return std::nullopt;
  }
  for (; scale < 0; ++scale) {
    if (digits % 10 != 0) {
      return std::nullopt; // not whole hertz
    }
    digits /= 10;
  }
  for (; scale > 0; --scale) {
    if (digits > 2'147'483'647) {
      return std::nullopt;
    }
    digits *= 10;
  }
  if (digits > 2'147'483'647) {
    return std::nullopt;
  }
  return digits;
}

} // namespace

std::string read_note(std::string_view argument, std::int32_t desired) {
  std::size_t i = 0;
  while (i < argument.size() && is_space(argument[i])) {
    ++i;
  }
  i += i < argument.size() && (argument[i] == '+' || argument[i] == '-') ? 1 : 0;
  const std::size_t digits_from = i;
  while (i < argument.size() && is_digit(argument[i])) {
    ++i;
  }
  const bool digits = i > digits_from;
  if (argument.empty() || (digits && i == argument.size())) {
    return {};
  }
  // Long arguments are shown by their start.
  constexpr std::size_t shown_most = 40;
  std::string note = " (read " +
                     quoted(argument.substr(0, shown_most), argument.size() > shown_most) + " as " +
                     std::to_string(desired) + " Hz; ";
  if (argument == "-h") {
    return note + "for help, give --help)";
  }
  // The number after the blanks and sign, as it was meant.
  const std::optional<std::int64_t> hertz = whole_hertz(argument.substr(digits_from));
  note += "give whole hertz";
  if (hertz) {
    note += ", as " + std::to_string(*hertz);
  }
  return note + ")";
}

} // namespace synthplan
