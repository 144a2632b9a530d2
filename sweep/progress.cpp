#include "sweep/progress.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace synthplan {

progress_meter::progress_meter(clock::time_point start, std::uint64_t total_rows,
                               std::uint64_t total_bytes, const char* unit)
    : start_(start), drawn_at_(start), total_rows_(total_rows), total_bytes_(total_bytes),
      unit_(unit) {}

std::string_view progress_meter::update(clock::time_point now, std::uint64_t rows,
                                        std::uint64_t bytes) {
  if (now - start_ < quiet_start || (drawn_length_ != 0 && now - drawn_at_ < redraw_every)) {
    return {};
  }
  drawn_at_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = rows / seconds;
  // The line goes after the carriage return, with room behind it for the
  // padding over a longer line before; snprintf cuts what would not fit.
  char* const line = text_ + 1;
  std::size_t n = 0;
  const auto append = [&](const char* format, auto... values) {
    const int wrote = std::snprintf(line + n, line_max + 1 - n, format, values...);
    n = std::min(line_max, n + static_cast<std::size_t>(std::max(wrote, 0)));
  };
  // The share done: of the rows of a band, or of the bytes of a list file.
  double done = -1;
  if (total_rows_ != 0) {
    done = static_cast<double>(rows) / static_cast<double>(total_rows_);
    append("%" PRIu64 " of %" PRIu64 " %s, %.1f%%", rows, total_rows_, unit_, 100 * done);
  } else if (total_bytes_ != 0) {
    done = std::min(1.0, static_cast<double>(bytes) / static_cast<double>(total_bytes_));
    append("%" PRIu64 " %s, %.1f%% of the list", rows, unit_, 100 * done);
  } else {
    append("%" PRIu64 " %s", rows, unit_);
  }
  append(", %.0f %s/s", rate, unit_);
  if (done > 0) {
    const auto left = static_cast<std::uint64_t>(std::max(0.0, seconds / done - seconds) + 0.5);
    if (left >= 3600) {
      append(", %" PRIu64 ":%02u:%02u left", left / 3600, unsigned(left / 60 % 60),
             unsigned(left % 60));
    } else {
      append(", %u:%02u left", unsigned(left / 60), unsigned(left % 60));
    }
  }
  const std::size_t length = n;
  text_[0] = '\r';
  // Blank what is left of a longer line before, so no old digits remain.
  const std::size_t padding = drawn_length_ > length ? drawn_length_ - length : 0;
  std::memset(line + length, ' ', padding);
  drawn_length_ = length;
  return {text_, 1 + length + padding};
}

std::string_view progress_meter::clear() {
  if (drawn_length_ == 0) {
    return {};
  }
  text_[0] = '\r';
  std::memset(text_ + 1, ' ', drawn_length_);
  text_[1 + drawn_length_] = '\r';
  const std::size_t length = drawn_length_ + 2;
  drawn_length_ = 0;
  return {text_, length};
}

} // namespace synthplan
