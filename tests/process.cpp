/*
 * Starts programs for the tests with posix_spawnp and gathers their exit status, standard output
 * and standard error. The one-shot functions build a word list, with the emulator's words in front
 * where it applies, and hand it to run, which sets up the descriptors, waits, and reads the
 * captured text back. A running_process instead stays alive between calls: the constructor starts
 * it with a pipe as its input, the caller may write, signal and look at its errors so far, and
 * finish closes the input and collects the result. Its error text comes from a temporary file or,
 * on request, from a pseudo-terminal.
 */
#include "tests/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "tests/util.hpp"

extern char** environ;

namespace synthplan::testing {

process_result run_process_with_input(const std::string& program,
                                      const std::vector<std::string>& args,
                                      const std::string& input) {
  // Empty input needs no file: run then opens /dev/null as standard input, which also reads as
  // empty.
  if (input.empty()) {
    return run_process(program, args);
  }
  scratch_dir dir;
  const std::string path = dir.file("input.txt", input);
  return run_process(program, args, nullptr, path.c_str());
}

namespace {

// A fresh temporary file, removed from the directory at once; its
// descriptor stays open.
int temporary_file() {
  char name[] = "/tmp/synthplan-test-XXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) {
    unlink(name);
  }
  return fd;
}

// Reads the file from its start to its end. The program wrote through a duplicate of this
// descriptor, and duplicates share one file offset, so without the seek reading would begin where
// the writing stopped.
std::string read_all(int fd) {
  std::string text;
  char chunk[4096];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) {
    text.append(chunk, static_cast<std::size_t>(n));
  }
  return text;
}

// The emulator that runs the build's programs (a cross build's qemu), as its
// words, or none. CMake hands it over with the words split by \037.
std::vector<std::string> emulator() {
  std::vector<std::string> words;
  const std::string all = SYNTHPLAN_EMULATOR;
  for (std::size_t start = 0; start < all.size();) {
    // With no further separator find gives npos, which min cuts to the string's length. For
    // "a\037b" the first word ends at 1 and the next starts at 2; that one ends at 3, so start
    // becomes 4 and the loop stops. An empty string gives no words.
    const std::size_t end = std::min(all.find('\037', start), all.size());
    words.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// program's words: the emulator's, if used, then program and args.
std::vector<std::string> command(const std::string& program, const std::vector<std::string>& args,
                                 bool emulated) {
  std::vector<std::string> words = emulated ? emulator() : std::vector<std::string>{};
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

// Folds both ways of ending into one number, as a shell does: exit code 3 gives 3, and death by
// signal 9 gives 128 + 9 = 137.
int exit_status(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

// Starts words[0] with the descriptors that actions sets up.
pid_t spawn(std::vector<std::string> words, posix_spawn_file_actions_t& actions) {
  // The pointers lead into words, which is taken by value so that its strings can be handed over
  // as mutable char* and outlive the call. The list must end in a null pointer.
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  // Destroyed here whether or not the start succeeded, so callers must not use or destroy actions
  // afterwards.
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

// Runs words with standard output to out_fd (kept open), to out_path, or
// captured.
process_result run(const std::vector<std::string>& words, const char* out_path, const char* in_path,
                   int given_out_fd = -1) {
  process_result result;
  const bool captured = !out_path && given_out_fd < 0;
  // A given descriptor is duplicated so that the close at the end leaves the caller's own open. An
  // out_path is opened without O_CREAT, so it must exist already.
  const int out_fd = given_out_fd >= 0 ? dup(given_out_fd)
                     : out_path        ? open(out_path, O_WRONLY)
                                       : temporary_file();
  const int err_fd = temporary_file();
  if (out_fd < 0 || err_fd < 0) {
    result.err = "cannot open the output files";
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in_path ? in_path : "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  const pid_t pid = spawn(words, actions);
  if (pid > 0) {
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    result.status = exit_status(wait_status);
    if (captured) {
      result.out = read_all(out_fd);
    }
    result.err = read_all(err_fd);
  } else {
    result.err = "cannot start " + words[0];
  }
  close(out_fd);
  close(err_fd);
  return result;
}

} // namespace

process_result run_process(const std::string& program, const std::vector<std::string>& args,
                           const char* out_path, const char* in_path) {
  return run(command(program, args, true), out_path, in_path);
}

process_result run_process_to_fd(const std::string& program, const std::vector<std::string>& args,
                                 int out_fd) {
  return run(command(program, args, true), nullptr, nullptr, out_fd);
}

process_result run_process_after(const std::string& setup, const std::string& program,
                                 const std::vector<std::string>& args, const char* out_path) {
  // The word after the script becomes $0, so "$@" is exactly the program and its arguments, with
  // no quoting needed. What setup changes in the shell, such as its limits or directory, carries
  // over to the program, and exec keeps the process id, so the status waited for is the program's.
  std::vector<std::string> words = {"/bin/sh", "-c", setup + "\nexec \"$@\"", "sh"};
  const std::vector<std::string> started = command(program, args, true);
  words.insert(words.end(), started.begin(), started.end());
  return run(words, out_path, nullptr);
}

process_result run_process_unprivileged(const std::string& program,
                                        const std::vector<std::string>& args) {
  std::vector<std::string> words;
  // Only root has privileges to drop; any other user runs the program directly. Root without
  // setpriv gets a default result and nothing is started.
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0) {
      return {};
    }
    words = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  const std::vector<std::string> started = command(program, args, true);
  words.insert(words.end(), started.begin(), started.end());
  return run(words, nullptr, nullptr);
}

process_result run_host_process(const std::string& program, const std::vector<std::string>& args) {
  return run(command(program, args, false), nullptr, nullptr);
}

running_process::running_process(const std::string& program, const std::vector<std::string>& args,
                                 bool error_on_terminal)
    : terminal_(error_on_terminal) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    return;
  }
  input_ = pipe_fds[1];
  // The child must not inherit the writing end: while it held a copy, closing input_ here would
  // never give it end of file.
  fcntl(input_, F_SETFD, FD_CLOEXEC);
  std::string terminal_name;
  if (terminal_) {
    error_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (error_ < 0 || grantpt(error_) != 0 || unlockpt(error_) != 0 || !ptsname(error_)) {
      close(pipe_fds[0]);
      return;
    }
    // Copied because ptsname returns storage that a later call may overwrite.
    terminal_name = ptsname(error_);
    // Raw: the bytes arrive as the program wrote them.
    termios mode{};
    tcgetattr(error_, &mode);
    cfmakeraw(&mode);
    tcsetattr(error_, TCSANOW, &mode);
  } else {
    error_ = temporary_file();
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (terminal_) {
    posix_spawn_file_actions_addopen(&actions, 2, terminal_name.c_str(), O_RDWR | O_NOCTTY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, error_, 2);
  }
  pid_ = spawn(command(program, args, true), actions);
  close(pipe_fds[0]);
}

running_process::~running_process() {
  // finish sets pid_ to -1, so only a program not yet waited for is killed here; the wait then
  // reaps it.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (input_ >= 0) {
    close(input_);
  }
  if (error_ >= 0) {
    close(error_);
  }
}

void running_process::signal(int number) const {
  // The check matters after finish: kill with a pid of -1 would signal every process the caller
  // may signal.
  if (pid_ > 0) {
    kill(pid_, number);
  }
}

void running_process::write_input(const std::string& text) {
  // A failed or short write closes the input, and later calls then do nothing.
  if (input_ >= 0 && write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    close(input_);
    input_ = -1;
  }
}

const std::string& running_process::error_so_far(int wait_ms) {
  if (terminal_) {
    pollfd ready{error_, POLLIN, 0};
    while (poll(&ready, 1, wait_ms) > 0 && (ready.revents & POLLIN) != 0) {
      char chunk[4096];
      const ssize_t n = read(error_, chunk, sizeof chunk);
      if (n <= 0) {
        break; // EIO once the program has closed the terminal
      }
      error_text_.append(chunk, static_cast<std::size_t>(n));
      // Only the first poll waits up to wait_ms; later ones take just what has already arrived.
      wait_ms = 0;
    }
  } else {
    // The file is reread whole, so the text is replaced, whereas terminal bytes can be read only
    // once and must be appended.
    error_text_ = read_all(error_);
  }
  return error_text_;
}

process_result running_process::finish() {
  process_result result;
  // Closed before waiting, since a program that reads its input to the end would otherwise never
  // exit.
  if (input_ >= 0) {
    close(input_);
    input_ = -1;
  }
  if (pid_ > 0) {
    if (terminal_) {
      // Drain the terminal until the program has closed it, so that it
      // never blocks on a full terminal before it exits.
      for (char chunk[4096];;) {
        const ssize_t n = read(error_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
          continue;
        }
        if (n <= 0) {
          break;
        }
        error_text_.append(chunk, static_cast<std::size_t>(n));
      }
    }
    int wait_status = 0;
    waitpid(pid_, &wait_status, 0);
    pid_ = -1;
    result.status = exit_status(wait_status);
  }
  result.err = terminal_ ? error_text_ : read_all(error_);
  return result;
}

} // namespace synthplan::testing
