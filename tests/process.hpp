#ifndef SYNTHPLAN_TESTS_PROCESS_HPP
#define SYNTHPLAN_TESTS_PROCESS_HPP

#include <string>
#include <vector>

namespace synthplan::testing {

// What a finished program left behind.
struct process_result {
  std::string out; // bytes on standard output
  std::string err; // bytes on standard error
  int status = -1; // exit status, or 128 + the signal that ended it
};

// Runs program with args (argv[0] excluded), through the build's emulator
// when it has one. Standard input is in_path when given, else empty.
// Standard output goes to out_path when given (for example /dev/full), else
// it is captured.
process_result run_process(const std::string& program, const std::vector<std::string>& args,
                           const char* out_path = nullptr, const char* in_path = nullptr);

// The same with standard output on the descriptor out_fd, which the caller
// keeps (a pseudo-terminal, say).
process_result run_process_to_fd(const std::string& program, const std::vector<std::string>& args,
                                 int out_fd);

// The same, started by /bin/sh after the shell commands in setup (ulimit,
// trap, or redirections, which apply to the program): for limits and
// closed descriptors that a program cannot be given otherwise.
process_result run_process_after(const std::string& setup, const std::string& program,
                                 const std::vector<std::string>& args,
                                 const char* out_path = nullptr);

// The same as a user of no privilege (nobody, through setpriv) where the
// tests run as root, so that permissions hold; as the user itself otherwise.
// A status of -1 where setpriv is missing.
process_result run_process_unprivileged(const std::string& program,
                                        const std::vector<std::string>& args);

// The same with input, where not empty, as its standard input (through a
// scratch file).
process_result run_process_with_input(const std::string& program,
                                      const std::vector<std::string>& args,
                                      const std::string& input);

#ifdef SYNTHPLAN_SWEEP_EXE
// synthplan-sweep, in a test program that STARTS it, with args and input
// as its standard input where given.
inline process_result sweep(const std::vector<std::string>& args, const std::string& input = "") {
  return run_process_with_input(SYNTHPLAN_SWEEP_EXE, args, input);
}
#endif

// The same for a program of the build machine (a compiler): no emulator.
process_result run_host_process(const std::string& program, const std::vector<std::string>& args);

// A program of the build that is still running: its standard input is a
// pipe the test writes to, its standard output is discarded, and its
// standard error is a pseudo-terminal or a file the test reads.
class running_process {
public:
  running_process(const std::string& program, const std::vector<std::string>& args,
                  bool error_on_terminal);
  ~running_process();
  running_process(const running_process&) = delete;
  running_process& operator=(const running_process&) = delete;

  bool started() const { return pid_ > 0; }
  // Sends the program a signal.
  void signal(int number) const;
  void write_input(const std::string& text);
  // What standard error has shown so far, waiting up to wait_ms for more
  // when it is a terminal.
  const std::string& error_so_far(int wait_ms);
  // Closes standard input and waits for the end; standard error in full.
  process_result finish();

private:
  int pid_ = -1;
  int input_ = -1; // the pipe's write end
  int error_ = -1; // the terminal's master side, or the file
  bool terminal_ = false;
  std::string error_text_;
};

} // namespace synthplan::testing

#endif
