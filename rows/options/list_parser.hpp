#ifndef SYNTHPLAN_ROWS_LIST_PARSER_HPP
#define SYNTHPLAN_ROWS_LIST_PARSER_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace synthplan {

// One line of a frequency list, once it has ended or is known to be bad.
struct list_line {
  enum class line_kind {
    skip,      // blank, or a comment
    value,     // a frequency, in value
    bad,       // a character that no frequency may hold
    too_large, // digits worth more than the parser's value_max
    too_long   // more than digits_max digits, leading zeros and all
  };
  line_kind kind = line_kind::skip;
  std::int64_t value = 0;   // for line_kind::value
  std::uint64_t number = 0; // the line number, from 1
  std::string_view shown;   // the line as read, its first shown_max characters
  bool shortened = false;   // whether the line is longer than shown
};

// Reads a frequency list a piece at a time, in constant memory and bounded
// work however long its lines. A line holds optional spaces or tabs, plain
// decimal digits, optional spaces or tabs, and a comment from '#' to its
// end; a line of blanks or of only a comment is skipped. Lines end at "\n",
// "\r\n" or the end of the input, where a last "\r" ends the line too (a
// file saved on an old Mac ends so); a UTF-8 byte-order mark at the start
// of the input is passed over.
//
// A bad line is reported as soon as it is known to be bad and its first
// shown_max characters are read (or it has ended), so input without line
// ends cannot keep the parser busy; the rest of that line is passed over.
class list_parser {
public:
  // How much of a line is kept to be shown in a message.
  static constexpr std::size_t shown_max = 60;
  // The most digits a value may have.
  static constexpr int digits_max = 20;

  // value_max is below 10^17. With decimals (0 to 6), a value may have a
  // point and up to that many digits after it (at least one), and is read
  // in units of 10^-decimals: value_max then counts those units.
  explicit list_parser(std::int64_t value_max = 2'147'483'647, int decimals = 0)
      : value_max_(value_max), decimals_(decimals), whole_max_(whole_max_of(value_max, decimals)) {}

  // Feeds the next piece of the input; calls on_line(const list_line&) for
  // each line that ends or turns out bad in it, and stops early when on_line
  // returns false. Returns whether it went through.
  template <class OnLine> bool feed(std::string_view piece, OnLine&& on_line) {
    for (const char c : piece) {
      if (!accept(c, on_line)) {
        return false;
      }
    }
    return true;
  }

  // The end of the input: calls on_line for a last line without "\n".
  template <class OnLine> bool finish(OnLine&& on_line) {
    replay_mark(on_line);
    if (skipping_ || (length_ == 0 && !carriage_return_)) {
      return true;
    }
    return on_line(end_line()); // a '\r' still waiting is the line's end
  }

private:
  enum class phase {
    leading,
    digits,
    point, // a point after digits, waiting for its first decimal
    fraction,
    trailing,
    comment,
    value_comment,
    bad,
    too_large,
    too_long
  };

  template <class OnLine> bool accept(char c, OnLine& on_line) {
    if (mark_matched_ < mark_done) {
      if (c == byte_order_mark[mark_matched_]) {
        ++mark_matched_;
        return true;
      }
      if (!replay_mark(on_line)) {
        return false;
      }
    }
    if (skipping_) {
      skipping_ = c != '\n';
      return true;
    }
    if (c == '\n') {
      return on_line(end_line());
    }
    take(c);
    if (known_bad() && length_ > shown_max) {
      skipping_ = true;
      return on_line(end_line());
    }
    return true;
  }

  // The bytes of a mark that turned out not to be one are the line's.
  template <class OnLine> bool replay_mark(OnLine& on_line) {
    const int matched = mark_matched_ < mark_done ? mark_matched_ : 0;
    mark_matched_ = mark_done;
    for (int i = 0; i < matched; ++i) {
      if (!accept(byte_order_mark[i], on_line)) {
        return false;
      }
    }
    return true;
  }

  bool known_bad() const {
    return phase_ == phase::bad || phase_ == phase::too_large || phase_ == phase::too_long;
  }
  void take(char c);
  void take_pending_return();
  void step(char c);
  const list_line& end_line();

  static constexpr char byte_order_mark[] = "\xef\xbb\xbf";
  static constexpr int mark_done = 3;

  static constexpr std::int64_t whole_max_of(std::int64_t value_max, int decimals) {
    for (int i = 0; i < decimals; ++i) {
      value_max /= 10;
    }
    return value_max;
  }

  std::int64_t value_max_;
  int decimals_;
  std::int64_t whole_max_;  // the most the digits before a point may be worth
  int fraction_digits_ = 0; // of the value so far, after its point
  int mark_matched_ = 0;    // bytes of the mark seen at the start, mark_done after it
  phase phase_ = phase::leading;
  bool carriage_return_ = false; // a '\r' waiting to see whether '\n' follows
  bool skipping_ = false;        // the rest of a line already reported
  std::int64_t value_ = 0;
  int digits_ = 0;           // of the value so far
  std::uint64_t length_ = 0; // characters of the line so far
  std::uint64_t number_ = 0;
  char shown_[shown_max] = {};
  list_line line_;
};

} // namespace synthplan

#endif
