// The page's WebAssembly module: synthplan's own plan, six-decimal text and
// command run, compiled from the library's and the command's sources, so the
// page shows the digits the command and the firmware show.
//
// The module imports nothing and keeps no state: the page owns the memory it
// grows past the module's data and passes every buffer in.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <synthplan/plan.h>

#include "cli/parse_desired.hpp"
#include "cli/run.hpp"

// The page reads struct synthplan_plan through a DataView at these offsets
// (page.js, its function plan); they hold for any C ABI with 8-byte aligned
// 64-bit fields, as wasm32 has.
static_assert(offsetof(synthplan_plan, desired) == 0 && offsetof(synthplan_plan, ftwbase) == 8 &&
                  offsetof(synthplan_plan, ftwwant) == 16 &&
                  offsetof(synthplan_plan, ftwscaled) == 24 &&
                  offsetof(synthplan_plan, ndiv) == 32 && offsetof(synthplan_plan, ftw) == 40 &&
                  offsetof(synthplan_plan, ddsout) == 48 &&
                  offsetof(synthplan_plan, pllout) == 56 && sizeof(synthplan_plan) == 64,
              "the page's view of the plan record");

namespace {

// A caller's buffer that text is appended to; a write that would not fit
// fails, as a full disk fails the command's write.
struct text_buffer {
  char* next;
  char* end;
};

bool append(void* stream, std::string_view text) {
  auto* buffer = static_cast<text_buffer*>(stream);
  if (text.size() > static_cast<std::size_t>(buffer->end - buffer->next)) {
    return false;
  }
  for (const char c : text) {
    *buffer->next++ = c;
  }
  return true;
}

std::optional<std::string_view> argument_of(const char* argument, std::uint32_t size,
                                            std::int32_t given) {
  if (given == 0) {
    return std::nullopt;
  }
  return std::string_view{argument, size};
}

} // namespace

extern "C" {

// synthplan with one argument of size bytes (given != 0), or with none: its
// standard output goes to out and its standard error to err, each of the
// given room. sizes[0] and sizes[1] receive the bytes written to each.
// Returns the command's exit status.
std::int32_t web_run(const char* argument, std::uint32_t size, std::int32_t given, char* out,
                     std::uint32_t out_room, char* err, std::uint32_t err_room,
                     std::uint32_t* sizes) {
  text_buffer out_text{out, out + out_room};
  text_buffer err_text{err, err + err_room};
  const int status =
      synthplan::run(argument_of(argument, size, given), {&out_text, append}, {&err_text, append});
  sizes[0] = static_cast<std::uint32_t>(out_text.next - out);
  sizes[1] = static_cast<std::uint32_t>(err_text.next - err);
  return status;
}

// The desired frequency that the command plans for an argument of size
// bytes (given != 0), or for none.
std::int32_t web_desired(const char* argument, std::uint32_t size, std::int32_t given) {
  return given != 0 ? synthplan::parse_desired({argument, size}) : synthplan::default_desired;
}

} // extern "C"
