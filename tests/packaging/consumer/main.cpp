/*
 * Plans 60 MHz through the C++ header and prints ddsout as text, or exits with 1 when the optional
 * is empty.
 */
#include <cstdio>
#include <optional>

#include <synthplan/plan.hpp>

int main() {
  const std::optional<synthplan::plan> p = synthplan::make_plan(60'000'000);
  if (!p) {
    return 1;
  }
  char ddsout[synthplan::fixed6_max + 1];
  *synthplan::write_fixed6(ddsout, p->ddsout) = '\0';
  std::printf("ndiv %d ftw %lld ddsout %s synthplan %s\n", static_cast<int>(p->ndiv),
              static_cast<long long>(p->ftw), ddsout, SYNTHPLAN_VERSION);
  return 0;
}
