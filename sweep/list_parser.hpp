#ifndef SYNTHPLAN_SWEEP_LIST_PARSER_HPP
#define SYNTHPLAN_SWEEP_LIST_PARSER_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace synthplan {

// One line of a frequency list, once it has ended.
struct list_line {
  enum class line_kind { skip, value, bad };
  line_kind kind = line_kind::skip;
  std::int64_t value = 0;   // for line_kind::value: the digits, capped past 10^15
  std::uint64_t number = 0; // the line number, from 1
  std::string_view shown;   // the line as read, shortened if long
  bool shortened = false;
};

// Reads a frequency list a piece at a time, in constant memory however long
// its lines. A line is optional spaces or tabs, plain decimal digits,
// optional spaces or tabs; blank lines and lines whose first non-blank
// character is '#' are skipped. Lines end at "\n", "\r\n" or the end of the
// input.
class list_parser {
public:
  // How much of a line is kept to be shown in a message.
  static constexpr std::size_t shown_max = 60;

  // Feeds the next piece of the input; calls on_line(const list_line&) for
  // each line that ends in it, and stops early when on_line returns false.
  // Returns whether it went through.
  template <class OnLine> bool feed(std::string_view piece, OnLine&& on_line) {
    for (const char c : piece) {
      if (c == '\n') {
        if (!on_line(end_line())) {
          return false;
        }
      } else {
        take(c);
      }
    }
    return true;
  }

  // The end of the input: calls on_line for a last line without "\n".
  template <class OnLine> bool finish(OnLine&& on_line) {
    if (length_ == 0 && !carriage_return_) {
      return true;
    }
    take_pending_return();
    return on_line(end_line());
  }

private:
  enum class phase { leading, digits, trailing, comment, bad };

  void take(char c);
  void take_pending_return();
  void step(char c);
  const list_line& end_line();

  phase phase_ = phase::leading;
  bool carriage_return_ = false; // a '\r' waiting to see whether '\n' follows
  std::int64_t value_ = 0;
  std::uint64_t length_ = 0; // characters of the line so far
  std::uint64_t number_ = 0;
  char shown_[shown_max] = {};
  list_line line_;
};

} // namespace synthplan

#endif
