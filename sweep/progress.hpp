#ifndef SYNTHPLAN_SWEEP_PROGRESS_HPP
#define SYNTHPLAN_SWEEP_PROGRESS_HPP

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace synthplan {

// The progress line of a long sweep, for a terminal: nothing in the first
// second, then a line redrawn in place at most four times a second, and a
// clear when the sweep ends. It only makes text; the caller writes it, so
// the times are the caller's too.
class progress_meter {
public:
  using clock = std::chrono::steady_clock;

  // total_rows: the rows of a band, or 0 for a list. total_bytes: the size
  // of a list file where it is known, else 0. unit: what is counted, the
  // rows, or the settings a table's search weighs before its rows.
  progress_meter(clock::time_point start, std::uint64_t total_rows, std::uint64_t total_bytes,
                 const char* unit = "rows");

  // The text to write now (a carriage return and the line, padded over the
  // one before), or nothing when it is too early or too soon again.
  std::string_view update(clock::time_point now, std::uint64_t rows, std::uint64_t bytes);

  // The text that blanks the line, or nothing when none was drawn.
  std::string_view clear();

  static constexpr clock::duration quiet_start = std::chrono::seconds(1);
  static constexpr clock::duration redraw_every = std::chrono::milliseconds(250);

private:
  clock::time_point start_;
  clock::time_point drawn_at_;
  std::uint64_t total_rows_;
  std::uint64_t total_bytes_;
  const char* unit_;
  // The longest line: a longer one would wrap on an 80-column terminal, and
  // a carriage return would no longer redraw it.
  static constexpr std::size_t line_max = 79;
  std::size_t drawn_length_ = 0; // of the line on the terminal, 0 for none
  // A carriage return, the line, and padding or a second carriage return.
  char text_[1 + 2 * line_max + 1] = {};
};

} // namespace synthplan

#endif
