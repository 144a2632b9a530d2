#ifndef SYNTHPLAN_SWEEP_BLOCK_OUTPUT_HPP
#define SYNTHPLAN_SWEEP_BLOCK_OUTPUT_HPP

#include <cstddef>
#include <cstring>
#include <string_view>

#include "io/sink.hpp"
#include "rows/formats/json_row.hpp"

namespace synthplan {

// Rows are gathered in one block and written a block at a time, so the
// memory stays the same however long the sweep.
class block_output {
public:
  static constexpr std::size_t size = 1 << 17;
  static constexpr std::size_t row_room = loaded_row_max;

  explicit block_output(sink to) : to_(to) {}

  // Where the next row goes; it has room for row_room characters.
  char* cursor() const { return out_; }

  // Takes the text up to end, and writes the block once it is nearly full.
  void advance(char* end) {
    out_ = end;
    if (out_ >= flush_at_) {
      flush();
    }
  }

  // Takes whole lines of text (a table's start or end). A block is always
  // written out at the end of a line, so a failed write leaves whole lines.
  void append(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(block_ + size - out_)) {
      flush();
      if (text.size() > size) {
        all_written_ = all_written_ && to_.write(to_.stream, text);
        return;
      }
    }
    std::memcpy(out_, text.data(), text.size());
    advance(out_ + text.size());
  }

  // Writes what is gathered; false once any write has failed.
  bool flush() {
    all_written_ =
        all_written_ && (out_ == block_ ||
                         to_.write(to_.stream, {block_, static_cast<std::size_t>(out_ - block_)}));
    out_ = block_;
    return all_written_;
  }

  // Writes what is gathered, then text of whole lines as it is, with no copy
  // (a block another thread has filled); false once any write has failed.
  bool write_through(std::string_view text) {
    if (flush() && !text.empty()) {
      all_written_ = to_.write(to_.stream, text);
    }
    return all_written_;
  }

  // Whether every block so far went out whole.
  bool all_written() const { return all_written_; }

  // Drops what is gathered and not yet written.
  void discard() { out_ = block_; }

  block_output(const block_output&) = delete;
  block_output& operator=(const block_output&) = delete;

private:
  sink to_;
  char block_[size];
  char* out_ = block_;
  char* const flush_at_ = block_ + size - row_room;
  bool all_written_ = true;
};

} // namespace synthplan

#endif
