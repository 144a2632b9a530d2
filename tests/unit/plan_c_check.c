/* The C side of plan_c_test: compiled as C99, so plan.h is checked as C too. */
#include "tests/unit/plan_c_check.h"

#include <synthplan/plan.h>

/* Passes its arguments and result on as they are, so what a caller sees in *out, written or
   untouched, is the library's own doing. */
bool plan_from_c(int32_t desired, struct synthplan_plan* out) {
  return synthplan_make_plan(desired, out);
}

/* The pointer returned is the end of the text, which the caller uses as the upper bound of a
   range. */
char* fixed6_from_c(char* out, double value) { return synthplan_write_fixed6(out, value); }

int64_t hz_to_ftw_from_c(int32_t clock, int32_t freq) { return synthplan_hz_to_ftw(clock, freq); }

double ftw_to_hz_from_c(int32_t clock, int64_t word) { return synthplan_ftw_to_hz(clock, word); }

struct synthplan_board nominal_board_from_c(void) {
  /* The macro is a brace initializer, not an expression, so it needs a declaration and cannot be
     returned directly. */
  const struct synthplan_board board = SYNTHPLAN_NOMINAL_BOARD;
  return board;
}

bool plan_for_from_c(const struct synthplan_board* board, int32_t desired,
                     struct synthplan_plan* out) {
  return synthplan_make_plan_for(board, desired, out);
}

bool board_check_from_c(const struct synthplan_board* board) {
  return synthplan_board_check(board);
}

bool in_band_from_c(const struct synthplan_board* board, const struct synthplan_plan* plan) {
  return synthplan_in_band(board, plan);
}

int32_t lowest_desired_from_c(const struct synthplan_board* board) {
  return synthplan_lowest_desired(board);
}

const char* version_from_c(void) { return synthplan_version(); }

/* Expanded here, so the number compared is the one a C compiler makes of the macro. */
long version_number_from_c(void) { return SYNTHPLAN_VERSION_NUMBER; }
