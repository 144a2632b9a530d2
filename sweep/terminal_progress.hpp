#ifndef SYNTHPLAN_SWEEP_TERMINAL_PROGRESS_HPP
#define SYNTHPLAN_SWEEP_TERMINAL_PROGRESS_HPP

#include <cstdint>

#include "sweep/progress.hpp"
#include "sweep/sweep_system.hpp"

namespace synthplan {

// The progress line on standard error, drawn only when it is a terminal
// and the user has not asked for quiet; cleared when the sweep ends.
class terminal_progress {
public:
  terminal_progress(const sweep_system& system, bool wanted, std::uint64_t total_rows,
                    std::uint64_t total_bytes, const char* unit = "rows")
      : system_(system), on_(wanted && system.err_is_terminal),
        meter_(on_ ? system.now(system.context) : progress_meter::clock::time_point{}, total_rows,
               total_bytes, unit) {}

  void tick(std::uint64_t rows, std::uint64_t bytes) {
    if (on_) {
      system_.err.write(system_.err.stream,
                        meter_.update(system_.now(system_.context), rows, bytes));
    }
  }

  ~terminal_progress() {
    if (on_) {
      system_.err.write(system_.err.stream, meter_.clear());
    }
  }

  terminal_progress(const terminal_progress&) = delete;
  terminal_progress& operator=(const terminal_progress&) = delete;

private:
  const sweep_system& system_;
  bool on_;
  progress_meter meter_;
};

} // namespace synthplan

#endif
