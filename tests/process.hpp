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

// Runs program with args (argv[0] excluded) and no standard input. Standard
// output goes to out_path when given (for example /dev/full), else it is
// captured.
process_result run_process(const std::string& program, const std::vector<std::string>& args,
                           const char* out_path = nullptr);

} // namespace synthplan::testing

#endif
