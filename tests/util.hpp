#ifndef SYNTHPLAN_TESTS_UTIL_HPP
#define SYNTHPLAN_TESTS_UTIL_HPP

// Helpers that several test programs share.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace synthplan::testing {

// How many cases a model's test weighs: small in every build, which reaches
// the same branches, and large where CTest runs the case once more labelled
// large (synthplan_large_cases, which sets SYNTHPLAN_LARGE_CASES=1).
inline int model_cases(int small, int large) {
  const char* const chosen = getenv("SYNTHPLAN_LARGE_CASES");
  return chosen != nullptr && std::strcmp(chosen, "1") == 0 ? large : small;
}

// The bits of a double, so that a failure shows which bit differs and
// -0.0 is not taken for 0.0.
inline std::uint64_t bits_of(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The first desired frequency whose divider, by divider_of (0 where there
// is no plan), reaches ndiv; the divider never falls as desired grows.
// Searches from low up, so a caller walking ndiv upwards passes the last
// answer.
template <class DividerOf>
std::int32_t first_desired_of(std::int32_t ndiv, DividerOf divider_of, std::int64_t low = 0) {
  std::int64_t high = std::numeric_limits<std::int32_t>::max();
  while (low < high) {
    const std::int64_t mid = (low + high) / 2;
    if (divider_of(static_cast<std::int32_t>(mid)) >= ndiv) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return static_cast<std::int32_t>(low);
}

// A scratch directory, removed with the files made in it.
class scratch_dir {
public:
  scratch_dir() {
    char name[] = "/tmp/synthplan-test-XXXXXX";
    path_ = mkdtemp(name) ? name : "";
  }
  ~scratch_dir() {
    for (const std::string& file : files_) {
      std::remove(file.c_str());
    }
    rmdir(path_.c_str());
  }
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;

  // The path of a file in the directory, holding text; removed with it.
  std::string file(const std::string& name, const std::string& text = {}) {
    const std::string path = path_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    files_.push_back(path);
    return path;
  }
  const std::string& path() const { return path_; }

private:
  std::string path_;
  std::vector<std::string> files_;
};

} // namespace synthplan::testing

#endif
