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

#ifdef __cplusplus
}
#endif

#endif
