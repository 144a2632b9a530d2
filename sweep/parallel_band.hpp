#ifndef SYNTHPLAN_SWEEP_PARALLEL_BAND_HPP
#define SYNTHPLAN_SWEEP_PARALLEL_BAND_HPP

// The rows of a band on several threads: the band is cut into chunks of
// rows, worker threads each plan and format a chunk into a block of their
// own, and the calling thread writes the blocks in order. The bytes are
// those of one thread's rows, for any number of threads.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "rows/formats/json_row.hpp"
#include "rows/kernels/band_plans.hpp"
#include "sweep/block_output.hpp"
#include "sweep/terminal_progress.hpp"

// Threads, unless the build says otherwise (SYNTHPLAN_SWEEP_THREADS=0) or
// has none: mingw's win32 thread model has no std::thread, and the page's
// WebAssembly module runs on the page's one thread.
#if !defined(SYNTHPLAN_SWEEP_THREADS)
#if !defined(__wasm__) && (!defined(__MINGW32__) || defined(_GLIBCXX_HAS_GTHREADS))
#define SYNTHPLAN_SWEEP_THREADS 1
#else
#define SYNTHPLAN_SWEEP_THREADS 0
#endif
#endif
#if SYNTHPLAN_SWEEP_THREADS
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace synthplan {

// How many threads format rows by default at most: past four, a sweep into a
// pipe or a file waits for the writer, not the formatting, and the threads
// only take CPU from its reader (measured on 13 cores: into a pipe to wc -c,
// 0.82 s with 4 threads, 0.99 s with 6, 1.10 s with 8).
inline constexpr unsigned sweep_jobs_max = 4;

// Rows per chunk: 16,384, about a megabyte, so that the writer's write()
// calls are large (a quarter of that made it 1.7 times slower into a file).
// There are two blocks a worker, ten at most, of which only the bytes
// really written are touched: memory stays under 16 MiB for any number of
// threads.
inline constexpr std::int64_t chunk_rows = 16'384;
inline constexpr unsigned chunk_blocks_max = 10;

// The end of a chunk's rows, and whether they stop short of its end (cut
// at a row that cannot be written, after which no row is written).
struct chunk_end {
  char* end;
  bool cut = false;
  chunk_end(char* at, bool short_of_end = false) : end(at), cut(short_of_end) {}
};

// Writes the rows of band through output with jobs > 1 worker threads,
// each writing its chunks of desired values by write_chunk(band_block,
// char* out), which returns the end of their rows (a chunk_end, or the
// char* of one that is whole); a desired value takes
// at most rows_per_desired rows of at most row_bytes each. The caller has put the format's start
// into output, and adds its end. A failed write stops the workers at their
// next chunk, and so does a chunk cut short, after its rows. Returns
// whether all went out.
template <class Chunk>
bool write_band_parallel(band_block band, unsigned jobs, block_output& output,
                         terminal_progress& progress, std::int64_t rows_per_desired,
                         std::size_t row_bytes, Chunk write_chunk) {
#if SYNTHPLAN_SWEEP_THREADS
  // A chunk holds about chunk_rows rows, however many a desired value takes.
  const std::int64_t chunk_desired = std::max<std::int64_t>(1, chunk_rows / rows_per_desired);
  const std::int64_t chunks = (band.count + chunk_desired - 1) / chunk_desired;
  const auto chunk_bytes = static_cast<std::size_t>(chunk_desired * rows_per_desired) * row_bytes;
  struct slot {
    std::unique_ptr<char[]> text; // untouched until written
    std::size_t size = 0;
    std::int64_t free_for = 0; // the chunk it may take next
    std::int64_t ready = -1;   // the chunk it holds, once formatted
    bool cut = false;          // its rows stop short of the chunk's end
  };
  std::vector<slot> slots(std::min(2 * std::size_t{jobs}, std::size_t{chunk_blocks_max}));
  const auto slot_count = static_cast<std::int64_t>(slots.size());
  for (std::int64_t i = 0; i < slot_count; ++i) {
    slots[static_cast<std::size_t>(i)].free_for = i;
    slots[static_cast<std::size_t>(i)].text.reset(new char[chunk_bytes]);
  }
  std::mutex lock;
  std::condition_variable chunk_ready; // the writer waits on it
  std::condition_variable slot_freed;  // the workers wait on it
  std::int64_t next_chunk = 0;
  bool stopped = false;

  const auto work = [&] {
    for (;;) {
      std::unique_lock<std::mutex> hold(lock);
      if (stopped) {
        return;
      }
      const std::int64_t chunk = next_chunk++;
      if (chunk >= chunks) {
        return;
      }
      slot& s = slots[static_cast<std::size_t>(chunk % slot_count)];
      slot_freed.wait(hold, [&] { return stopped || s.free_for == chunk; });
      if (stopped) {
        return;
      }
      hold.unlock();
      // The chunk's rows, planned as on one thread.
      const std::int64_t first = chunk * chunk_desired;
      const std::int64_t last = std::min(first + chunk_desired, band.count);
      const chunk_end out = write_chunk(
          band_block{band.from + first * band.step, band.step, last - first}, s.text.get());
      hold.lock();
      s.size = static_cast<std::size_t>(out.end - s.text.get());
      s.cut = out.cut;
      s.ready = chunk;
      chunk_ready.notify_one();
    }
  };
  std::vector<std::thread> workers;
  for (unsigned j = 0; j < jobs; ++j) {
    workers.emplace_back(work);
  }
  bool written = true;
  bool cut = false;
  std::uint64_t rows = 0;
  for (std::int64_t chunk = 0; chunk < chunks && written && !cut; ++chunk) {
    slot& s = slots[static_cast<std::size_t>(chunk % slot_count)];
    {
      std::unique_lock<std::mutex> hold(lock);
      chunk_ready.wait(hold, [&] { return s.ready == chunk; });
    }
    written = output.write_through({s.text.get(), s.size});
    cut = s.cut;
    rows += static_cast<std::uint64_t>(chunk + 1 < chunks ? chunk_desired
                                                          : band.count - chunk * chunk_desired);
    progress.tick(rows, 0);
    const std::lock_guard<std::mutex> hold(lock);
    s.free_for = chunk + slot_count;
    stopped = !written || cut;
    slot_freed.notify_all();
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  return written && !cut;
#else
  (void)band, (void)jobs, (void)output, (void)progress, (void)rows_per_desired, (void)row_bytes,
      (void)write_chunk;
  return false; // not called where threads are missing: jobs is 1 there
#endif
}

} // namespace synthplan

#endif
