/*
 * Serves the sweep's lists, streams and clock from the fields of one memory_system. The table
 * system() fills hands each function that needs the object its address as context, so what a run
 * reads and writes stays there to be inspected. A list found in files is read through its handle;
 * any other name reads the shared list, marked by handle 0.
 */
#include "sweep/memory_system.hpp"

#include <algorithm>

namespace synthplan {

namespace {

memory_system& self_of(void* context) { return *static_cast<memory_system*>(context); }

bool open_list(void* context, const std::string& name, list_file& file, std::string& reason) {
  memory_system& self = self_of(context);
  if (!self.unopened_list.empty() && name == self.unopened_list) {
    reason = self.list_refusal;
    return false;
  }
  if (const auto named = self.files.find(name); named != self.files.end()) {
    named->second.given = 0;
    // The handle is the map entry's own address, which stays good while other names are added but
    // not once this entry is erased.
    file.handle = reinterpret_cast<std::intptr_t>(&named->second);
    file.size = named->second.text.size();
    return true;
  }
  file.handle = 0;
  file.size = self.list_waits ? 0 : self.list.size();
  file.may_wait = self.list_waits;
  return true;
}

std::ptrdiff_t read_list(void* context, const list_file& file, char* into, std::size_t room,
                         std::string& reason) {
  memory_system& self = self_of(context);
  if (file.handle != 0) {
    auto& named = *reinterpret_cast<memory_system::named_file*>(file.handle);
    const std::size_t n = std::min(room, named.text.size() - named.given);
    named.text.copy(into, n, named.given);
    named.given += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  self.out_seen.push_back(self.out.text.size());
  const std::size_t given = self.given;
  // Tested only before a read, so the limit can be overrun: with piece 4, a limit of 6 and ten
  // bytes, two reads give 8 and the third fails.
  if (given >= self.read_fails_after) {
    reason = "Input/output error";
    return -1;
  }
  const std::size_t n = std::min({room, self.piece, self.list.size() - given});
  self.list.copy(into, n, given);
  self.given = given + n;
  return static_cast<std::ptrdiff_t>(n);
}

bool open_output(void* context, const std::string&, sink& out, std::string& reason) {
  memory_system& self = self_of(context);
  if (!self.output_refusal.empty()) {
    reason = self.output_refusal;
    return false;
  }
  out = self.output.as_sink();
  return true;
}

bool close_output(void* context, bool keep, std::string& reason) {
  memory_system& self = self_of(context);
  // Set before the refusal below, so a finished file that cannot be put in place counts as not
  // kept.
  self.output_kept = keep && !self.output_stays_aside;
  if (keep && self.output_stays_aside) {
    reason = "Permission denied";
    return false;
  }
  return true;
}

} // namespace

sweep_system memory_system::system() {
  sweep_system s;
  s.context = this;
  s.out = out.as_sink();
  s.err = err.as_sink();
  s.flush_out = [](void*) { return true; };
  s.open_list = open_list;
  s.read_list = read_list;
  s.close_list = [](void*, const list_file&) {};
  s.open_output = open_output;
  s.close_output = close_output;
  s.cpu_count = cpu_count;
  s.err_is_terminal = terminal;
  s.search_part_settings = search_part_settings;
  s.now = [](void* context) {
    memory_system& self = self_of(context);
    // The clock moves before it answers: with a tick of 250 ms the first look gives 100.25 s.
    self.time += self.tick;
    return self.time;
  };
  return s;
}

} // namespace synthplan
