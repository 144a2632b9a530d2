#include "tests/process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

extern char** environ;

namespace synthplan::testing {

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
    const std::size_t end = std::min(all.find('\037', start), all.size());
    words.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

} // namespace

process_result run_process(const std::string& program, const std::vector<std::string>& args,
                           const char* out_path) {
  process_result result;
  const int out_fd = out_path ? open(out_path, O_WRONLY) : temporary_file();
  const int err_fd = temporary_file();
  if (out_fd < 0 || err_fd < 0) {
    result.err = "cannot open the output files";
    return result;
  }

  std::vector<std::string> words = emulator();
  words.push_back(program);
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  for (const std::string& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);

  if (spawned == 0) {
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    if (!out_path) {
      result.out = read_all(out_fd);
    }
    result.err = read_all(err_fd);
  } else {
    result.err = "cannot start " + program;
  }
  close(out_fd);
  close(err_fd);
  return result;
}

} // namespace synthplan::testing
