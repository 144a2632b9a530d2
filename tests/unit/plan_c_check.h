/* Calls into the C interface made from a C translation unit. */
#ifndef SYNTHPLAN_TESTS_PLAN_C_CHECK_H
#define SYNTHPLAN_TESTS_PLAN_C_CHECK_H

#include <synthplan/plan.h>

#ifdef __cplusplus
extern "C" {
#endif

bool plan_from_c(int32_t desired, struct synthplan_plan* out);
char* fixed6_from_c(char* out, double value);
int64_t hz_to_ftw_from_c(int32_t clock, int32_t freq);
double ftw_to_hz_from_c(int32_t clock, int64_t word);
/* A board from C: the nominal one by its initializer, then the other fields
 * as given. */
struct synthplan_board nominal_board_from_c(void);
bool plan_for_from_c(const struct synthplan_board* board, int32_t desired,
                     struct synthplan_plan* out);
bool board_check_from_c(const struct synthplan_board* board);
bool in_band_from_c(const struct synthplan_board* board, const struct synthplan_plan* plan);
int32_t lowest_desired_from_c(const struct synthplan_board* board);
const char* version_from_c(void);
long version_number_from_c(void);

#ifdef __cplusplus
}
#endif

#endif
