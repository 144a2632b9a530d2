/*
 * Plans 60 MHz through the C header and prints the result, or exits with 1 without a plan.
 */
#include <stdio.h>

#include <synthplan/plan.h>

int main(void) {
  struct synthplan_plan p;
  char pllout[SYNTHPLAN_FIXED6_MAX + 1];
  if (!synthplan_make_plan(60000000, &p)) {
    return 1;
  }
  *synthplan_write_fixed6(pllout, p.pllout) = '\0';
  printf("ndiv %d ftw %lld pllout %s synthplan %s\n", (int)p.ndiv, (long long)p.ftw, pllout,
         SYNTHPLAN_VERSION);
  return 0;
}
