// synthplan-sweep: the plan of every desired frequency in a band or a list,
// as CSV or as a C table on standard output. This file is the operating
// system's side of it: files, standard streams, the terminal and the clock.
#include <fcntl.h>
#if defined(__linux__)
#include <sched.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "io/stdio_sink.hpp"
#include "sweep/run.hpp"

#ifndef O_BINARY
#define O_BINARY 0 // only Windows tells text files from binary ones
#endif

namespace {

using synthplan::list_file;

// A stream the rows go to. A write goes out whole or fails; after a failed
// write to a regular file the file is cut back to its last whole write, which
// the sweep always ends at a line's end, so no row is left cut off.
struct row_file {
  std::FILE* stream = nullptr;
  bool cut_back = false;   // a regular file, which can be cut
  std::int64_t start = 0;  // its offset before the first write
  std::uint64_t whole = 0; // bytes of the writes that went out whole
  bool failed = false;
  // A file written in place, emptied only once its first rows are ready, so
  // that a run that fails before them leaves it as it was.
  bool empty_first = false;
};

// Empties a file written in place, where that is still to do.
bool empty_if_due(row_file& file) {
  if (!file.empty_first) {
    return true;
  }
  file.empty_first = false;
#ifndef _WIN32
  return ftruncate(fileno(file.stream), 0) == 0;
#else
  return true;
#endif
}

void prepare(row_file& file, std::FILE* stream) {
  file.stream = stream;
#ifndef _WIN32
  const int fd = fileno(stream);
  struct stat status = {};
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    const int flags = fcntl(fd, F_GETFL);
    const off_t offset =
        flags >= 0 && (flags & O_APPEND) != 0 ? status.st_size : lseek(fd, 0, SEEK_CUR);
    file.cut_back = offset >= 0;
    file.start = offset;
  }
#endif
}

bool write_rows(void* context, std::string_view text) {
  auto& file = *static_cast<row_file*>(context);
  if (!file.failed && !empty_if_due(file)) {
    file.failed = true;
  }
  if (file.failed) {
    return false;
  }
  // Unbuffered, so the count is what reached the file.
  const std::size_t written = std::fwrite(text.data(), 1, text.size(), file.stream);
  if (written == text.size()) {
    file.whole += text.size();
    return true;
  }
  if (file.cut_back) {
#ifndef _WIN32
    // A short write leaves part of it in the file: keep its whole rows, up
    // to the last line end that went out, and cut the rest.
    const std::size_t line_end = text.substr(0, written).rfind('\n');
    const std::uint64_t kept = file.whole + (line_end == std::string_view::npos ? 0 : line_end + 1);
    if (ftruncate(fileno(file.stream), static_cast<off_t>(file.start + kept)) != 0) {
      file.cut_back = false;
    }
#endif
  }
  file.failed = true;
  return false;
}

// The temporary file of -o FILE while it is written, for the signal
// handlers: removed before a signal that ends the process, so that only
// SIGKILL (and the synchronous faults, whose defaults the sanitizers own)
// can leave one. A fixed buffer, as a handler may only call unlink on it.
char temporary_for_signals[4096];
volatile std::sig_atomic_t temporary_live = 0;

extern "C" void remove_temporary_and_die(int signal_number) {
  if (temporary_live != 0) {
    unlink(temporary_for_signals);
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// The signals whose default ends the process, and after which the sweep
// removes its temporary file first. A signal the caller ignores stays
// ignored: a closed pipe's then makes a write fail as any other.
void remove_temporary_on_signals() {
  for (const int signal_number :
       {SIGTERM, SIGINT
#ifndef _WIN32
        ,
        SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF
#endif
       }) {
    if (std::signal(signal_number, remove_temporary_and_die) == SIG_IGN) {
      std::signal(signal_number, SIG_IGN);
    }
  }
#ifndef _WIN32
  // A file-size limit is a full disk: the write fails with EFBIG, which
  // the sweep reports, and the file keeps its whole rows.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

// What the run works with: standard output, or the --output file.
struct sweep_state {
  row_file standard_output;
  row_file output;
  std::string target;         // the file the rows end in: FILE, or where its links lead
  std::string temporary_path; // "" where the rows go to the target itself
  row_file* current = &standard_output;
  bool input_closed = false; // standard input was closed when the sweep started
};

// Which of standard input and output were closed at the start; a closed
// standard error is held as they are, and changes nothing else.
struct standard_closed {
  bool input = false, output = false;
};

standard_closed hold_standard_descriptors() {
  standard_closed closed;
#ifndef _WIN32
  bool error_closed = false;
  bool* const flags[] = {&closed.input, &closed.output, &error_closed};
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      *flags[fd] = true;
      // The lowest free descriptor: this one, since those below are taken.
      const int held = open("/dev/null", O_RDWR);
      if (held >= 0 && held != fd) {
        close(held);
      }
    }
  }
#endif
  return closed;
}

bool flush_out(void* context) {
  auto& state = *static_cast<sweep_state*>(context);
  row_file& file = *state.current;
  return !file.failed && std::fflush(file.stream) == 0 && !std::ferror(file.stream);
}

#ifndef _WIN32
// Where the symbolic links of a path that names no file lead, all the way:
// the file to make, in its own folder, so that the links stay.
bool follow_links(const std::string& path, std::string& target, std::string& reason) {
  target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat status = {};
    if (lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      return true;
    }
    std::string link(4096, '\0');
    const ssize_t size = readlink(target.c_str(), &link[0], link.size());
    if (size < 0 || static_cast<std::size_t>(size) >= link.size()) {
      reason = std::strerror(size < 0 ? errno : ENAMETOOLONG);
      return false;
    }
    link.resize(static_cast<std::size_t>(size));
    const std::size_t slash = target.rfind('/');
    target =
        link[0] == '/' || slash == std::string::npos ? link : target.substr(0, slash + 1) + link;
  }
  reason = std::strerror(ELOOP);
  return false;
}
#endif

#ifndef _WIN32
// The file the rows end in: an existing file where it really is, so that
// links to it stay links; a new one where its links lead.
bool target_of(const std::string& path, bool exists, std::string& target, std::string& reason) {
  if (!exists) {
    return follow_links(path, target, reason);
  }
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) {
    reason = std::strerror(errno);
    return false;
  }
  target = real;
  std::free(real);
  return true;
}

// Whether a new file can be renamed onto target: not in a sticky folder
// (as /tmp is) where neither the file nor the folder is the process's own,
// unless the process is root.
bool replaceable(const std::string& target, const struct stat& file) {
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : target.substr(0, slash);
  struct stat status = {};
  if (stat(folder.c_str(), &status) != 0 || (status.st_mode & S_ISVTX) == 0) {
    return true;
  }
  const uid_t user = geteuid();
  return user == 0 || file.st_uid == user || status.st_uid == user;
}

// The new file's mode: an existing file's, with its owner and group where
// the process may give them; else what any new file would get (mkstemp's
// is its owner's alone).
void give_mode(int fd, bool exists, const struct stat& status) {
  if (exists) {
    fchmod(fd, status.st_mode & 07777);
    if (fchown(fd, status.st_uid, status.st_gid) != 0) {
      // Only its owner's: the mode still holds.
    }
    return;
  }
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
}
#endif

bool take_stream(sweep_state& state, int fd, const char* mode, synthplan::sink& out,
                 std::string& reason) {
  std::FILE* stream = fdopen(fd, mode);
  if (stream == nullptr) {
    reason = std::strerror(errno);
    close(fd);
    return false;
  }
  std::setvbuf(stream, nullptr, _IONBF, 0); // the sweep gathers its own blocks
  state.output = row_file{};
  prepare(state.output, stream);
  state.current = &state.output;
  out = {&state.output, write_rows};
  return true;
}

#ifdef _WIN32
// A new file beside the target, so that the rename at the end stays on its
// file system; in text mode, as standard output is: the same lines either
// way.
bool open_beside(sweep_state& state, const std::string& path, synthplan::sink& out,
                 std::string& reason) {
  std::string temporary = path + ".XXXXXX";
  const int fd = _mktemp_s(&temporary[0], temporary.size() + 1) == 0
                     ? open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666)
                     : -1;
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  state.target = path;
  state.temporary_path = temporary;
  if (!take_stream(state, fd, "w", out, reason)) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}
#else
// A device, a FIFO, a socket or anything under /dev and /proc, written to
// as it is.
bool open_as_it_is(sweep_state& state, const std::string& path, synthplan::sink& out,
                   std::string& reason) {
  const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  state.target = path;
  state.temporary_path.clear();
  return take_stream(state, fd, "wb", out, reason);
}

// The target written in place through existing, its open descriptor,
// emptied at the first write.
bool open_in_place(sweep_state& state, int existing, synthplan::sink& out, std::string& reason) {
  state.temporary_path.clear();
  if (!take_stream(state, existing, "wb", out, reason)) {
    return false;
  }
  state.output.empty_first = true;
  return true;
}

// A new file beside the target, under a short hidden name (any name that
// fits the folder fits it), which replaces the target at the end; the
// target in place, through existing, where the folder takes no new file.
// status is the target's where it exists.
bool open_beside(sweep_state& state, bool exists, const struct stat& status, int existing,
                 synthplan::sink& out, std::string& reason) {
  const std::size_t slash = state.target.rfind('/');
  std::string temporary =
      (slash == std::string::npos ? std::string() : state.target.substr(0, slash + 1)) +
      ".synthplan-XXXXXX";
  if (temporary.size() >= sizeof temporary_for_signals) {
    reason = std::strerror(ENAMETOOLONG);
    if (existing >= 0) {
      close(existing);
    }
    return false;
  }
  const int fd = mkstemp(&temporary[0]);
  if (fd < 0) {
    if (!exists) {
      reason = std::strerror(errno);
      return false;
    }
    return open_in_place(state, existing, out, reason);
  }
  if (existing >= 0) {
    close(existing);
  }
  std::memcpy(temporary_for_signals, temporary.c_str(), temporary.size() + 1);
  temporary_live = 1;
  give_mode(fd, exists, status);
  state.temporary_path = temporary;
  if (!take_stream(state, fd, "wb", out, reason)) {
    unlink(temporary.c_str());
    temporary_live = 0;
    return false;
  }
  return true;
}
#endif

bool open_output(void* context, const std::string& path, synthplan::sink& out,
                 std::string& reason) {
  auto& state = *static_cast<sweep_state*>(context);
#ifdef _WIN32
  return open_beside(state, path, out, reason);
#else
  struct stat status = {};
  const bool exists = stat(path.c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) {
    reason = std::strerror(EISDIR);
    return false;
  }
  // A device, a FIFO or a socket is written to as it is, as "> FILE"
  // would: /dev/null stays a device and a FIFO's reader gets the rows. So
  // is anything under /dev and /proc, where /dev/stdout leads to standard
  // output whatever it is.
  const bool special = path.compare(0, 5, "/dev/") == 0 || path.compare(0, 6, "/proc/") == 0;
  if (exists && (!S_ISREG(status.st_mode) || special)) {
    return open_as_it_is(state, path, out, reason);
  }
  if (!target_of(path, exists, state.target, reason)) {
    return false;
  }
  // A file that "> FILE" could not write is not replaced either: opened as
  // ">" would open it, without emptying it, or refused now, before any
  // planning. The same descriptor writes it in place where it cannot be
  // replaced.
  const int existing = exists ? open(state.target.c_str(), O_WRONLY | O_NOCTTY) : -1;
  if (exists && existing < 0) {
    reason = std::strerror(errno);
    return false;
  }
  if (exists && !replaceable(state.target, status)) {
    return open_in_place(state, existing, out, reason);
  }
  return open_beside(state, exists, status, existing, out, reason);
#endif
}

bool close_output(void* context, bool keep, std::string& reason) {
  auto& state = *static_cast<sweep_state*>(context);
  // A finished run that wrote no byte (an empty list as JSON Lines) leaves
  // a file written in place empty, as it would any other.
  const bool emptied = !keep || empty_if_due(state.output);
  const bool closed = std::fclose(state.output.stream) == 0 && emptied;
  const int close_error = errno;
  state.current = &state.standard_output;
  if (state.temporary_path.empty()) {
    // Written to the target itself: nothing to rename or remove.
    if (!closed) {
      reason = std::strerror(close_error);
    }
    return closed;
  }
  if (keep && closed) {
#ifdef _WIN32
    std::remove(state.target.c_str()); // Windows renames onto no file
#endif
    if (std::rename(state.temporary_path.c_str(), state.target.c_str()) == 0) {
      temporary_live = 0;
      return true;
    }
    reason = std::strerror(errno);
  } else if (keep) {
    reason = std::strerror(close_error);
  }
  std::remove(state.temporary_path.c_str());
  temporary_live = 0;
  return false;
}

bool open_list(void*, const std::string& name, list_file& file, std::string& reason) {
  const bool standard_input = name == "-";
  const int fd = standard_input ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_BINARY);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  struct stat status = {};
  const bool known = fstat(fd, &status) == 0;
  if (known && S_ISDIR(status.st_mode)) {
    reason = std::strerror(EISDIR);
    if (!standard_input) {
      close(fd);
    }
    return false;
  }
  file.handle = fd;
  file.size = known && S_ISREG(status.st_mode) && status.st_size > 0
                  ? static_cast<std::uint64_t>(status.st_size)
                  : 0;
  // Pipes, terminals and sockets wait for their writer; files and devices
  // such as /dev/zero answer at once.
  file.may_wait = !known || S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode) ||
#ifdef S_ISSOCK
                  S_ISSOCK(status.st_mode) ||
#endif
                  false;
  return true;
}

std::ptrdiff_t read_list(void* context, const list_file& file, char* into, std::size_t room,
                         std::string& reason) {
  if (file.handle == STDIN_FILENO && static_cast<sweep_state*>(context)->input_closed) {
    reason = std::strerror(EBADF);
    return -1;
  }
  for (;;) {
    const auto n = read(static_cast<int>(file.handle), into, static_cast<unsigned>(room));
    if (n >= 0 || errno != EINTR) {
      if (n < 0) {
        reason = std::strerror(errno);
      }
      return n;
    }
  }
}

void close_list(void*, const list_file& file) {
  if (file.handle != STDIN_FILENO) {
    close(static_cast<int>(file.handle));
  }
}

// The CPUs the process may run on, as its affinity mask says.
unsigned cpu_count() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
#endif
  return 1;
}

synthplan::progress_meter::clock::time_point now(void*) {
  return synthplan::progress_meter::clock::now();
}

} // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The sweep gathers its own blocks, and a write must reach the file whole
  // or fail whole, so standard output holds nothing back.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  // A standard descriptor the caller closed is kept from being reused (by
  // the temporary file, say, which would then be read as the list): it is
  // /dev/null from here on, and its closing is remembered.
  const standard_closed closed = hold_standard_descriptors();
  sweep_state state;
  state.input_closed = closed.input;
  prepare(state.standard_output, stdout);
  // Rows for a closed standard output fail as any failed write.
  state.standard_output.failed = closed.output;
  remove_temporary_on_signals();
  synthplan::sweep_system system;
  system.context = &state;
  system.out = {&state.standard_output, write_rows};
  system.err = synthplan::stderr_sink();
  system.flush_out = flush_out;
  system.open_list = open_list;
  system.read_list = read_list;
  system.close_list = close_list;
  system.open_output = open_output;
  system.close_output = close_output;
  system.cpu_count = cpu_count();
  system.err_is_terminal = isatty(STDERR_FILENO) == 1;
  system.now = now;
  return synthplan::run_sweep(args, system);
}
