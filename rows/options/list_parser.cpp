/*
 * Reads a list of numbers one character at a time, holding the state of one line. step() moves a
 * phase machine through leading blanks, digits, fraction and trailing blanks or comment, building
 * the value as it goes; end_line() turns the phase reached into the line's verdict and resets the
 * state for the next. The caller feeds take() the characters of a line and calls end_line() at its
 * end, in place of passing the newline.
 */
#include "rows/options/list_parser.hpp"

#include <algorithm>

namespace synthplan {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

bool digit(char c) { return c >= '0' && c <= '9'; }

} // namespace

void list_parser::take(char c) {
  take_pending_return();
  if (c == '\r') {
    carriage_return_ = true; // a line end if '\n' follows, else a bad character
    return;
  }
  step(c);
}

void list_parser::take_pending_return() {
  if (carriage_return_) {
    carriage_return_ = false;
    step('\r');
  }
}

void list_parser::step(char c) {
  // Only the first shown_max characters are kept, but length_ counts on, which is how end_line()
  // knows the line was cut.
  if (length_ < shown_max) {
    shown_[length_] = c;
  }
  ++length_;
  switch (phase_) {
  case phase::leading:
    if (c == '#') {
      phase_ = phase::comment;
    } else if (digit(c)) {
      phase_ = phase::digits;
      value_ = c - '0';
      digits_ = 1;
    } else if (!blank(c)) {
      phase_ = phase::bad;
    }
    break;
  case phase::digits:
    if (digit(c)) {
      // Past value_max the line is known to be too large; leading zeros
      // never get there.
      value_ = value_ * 10 + (c - '0');
      // Checked at each digit, so value_ stops growing once past the bound, however long the line.
      if (value_ > whole_max_) {
        phase_ = phase::too_large;
      } else if (++digits_ > digits_max) {
        phase_ = phase::too_long;
      }
    } else if (c == '#') {
      phase_ = phase::value_comment;
    } else if (c == '.' && decimals_ > 0) {
      phase_ = phase::point;
    } else {
      phase_ = blank(c) ? phase::trailing : phase::bad;
    }
    break;
  case phase::point:
  case phase::fraction:
    if (digit(c) && fraction_digits_ < decimals_) {
      // The fraction goes on in the same integer: with 6 decimals "12.5" is 125 here, and
      // end_line() adds the five missing zeros for 12500000.
      value_ = value_ * 10 + (c - '0');
      ++fraction_digits_;
      phase_ = phase::fraction;
    } else if (phase_ == phase::fraction && c == '#') {
      phase_ = phase::value_comment;
    } else if (phase_ == phase::fraction && blank(c)) {
      phase_ = phase::trailing;
    } else {
      phase_ = phase::bad; // a point with no decimal, or too many of them
    }
    break;
  case phase::trailing:
    if (c == '#') {
      phase_ = phase::value_comment;
    } else if (!blank(c)) {
      phase_ = phase::bad;
    }
    break;
  case phase::comment:
  case phase::value_comment:
  case phase::bad:
  case phase::too_large:
  case phase::too_long:
    break;
  }
}

// The result is reused and its shown text views shown_, so both hold only until the next line is
// read.
const list_line& list_parser::end_line() {
  carriage_return_ = false; // "\r\n" is one line end
  line_ = list_line{};
  line_.number = ++number_;
  line_.shown = std::string_view(
      shown_, static_cast<std::size_t>(std::min<std::uint64_t>(length_, shown_max)));
  line_.shortened = length_ > shown_max;
  switch (phase_) {
  case phase::leading:
  case phase::comment:
    line_.kind = list_line::line_kind::skip;
    break;
  case phase::digits:
  case phase::fraction:
  case phase::trailing:
  case phase::value_comment:
    line_.kind = list_line::line_kind::value;
    line_.value = value_;
    // In units of 10^-decimals: the decimals not written are zeros.
    for (int i = fraction_digits_; i < decimals_; ++i) {
      line_.value *= 10;
    }
    // whole_max_ bounded the whole part alone; the fraction can still carry the value past
    // value_max_.
    if (line_.value > value_max_) {
      line_.kind = list_line::line_kind::too_large;
    }
    break;
  case phase::point:
    line_.kind = list_line::line_kind::bad;
    break;
  case phase::bad:
    line_.kind = list_line::line_kind::bad;
    break;
  case phase::too_large:
    line_.kind = list_line::line_kind::too_large;
    break;
  case phase::too_long:
    line_.kind = list_line::line_kind::too_long;
    break;
  }
  phase_ = phase::leading;
  value_ = 0;
  digits_ = 0;
  fraction_digits_ = 0;
  length_ = 0;
  return line_;
}

} // namespace synthplan
