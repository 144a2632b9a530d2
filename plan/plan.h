/* SPDX-License-Identifier: MIT */
/* synthplan's plan for C: the frequency plan of a DDS-driven PLL synthesizer.
 *
 * A direct digital synthesizer (32-bit phase accumulator, 80 MHz clock) feeds
 * a phase-locked loop whose output is the DDS output times ndiv / 23. For a
 * desired PLL output in whole hertz, synthplan_make_plan chooses the feedback
 * divider ndiv and the DDS tuning word ftw, and works out the frequencies that
 * those settings really give: bit for bit the plan of the C++ interface in
 * plan.hpp, which these functions call.
 *
 * C99 and C++. The library does no I/O, allocates nothing and needs no C++
 * runtime, so a C program links it with the C compiler driver, on a
 * microcontroller too. */
#ifndef SYNTHPLAN_PLAN_H
#define SYNTHPLAN_PLAN_H

#include <stdbool.h>
#include <stdint.h>

#include "version.h"

/* The smallest desired frequency with a plan (ndiv 1), Hz. */
#define SYNTHPLAN_LOWEST_DESIRED 462813
/* Longest text synthplan_write_fixed6 writes: a sign, the 309 integer digits
 * of the largest double, the point and six decimals. */
#define SYNTHPLAN_FIXED6_MAX 317

#ifdef __cplusplus
extern "C" {
#endif

/* One plan: the input, how the settings were reached, the settings and the
 * frequencies they give. */
struct synthplan_plan {
  int32_t desired;   /* desired PLL output, Hz */
  int64_t ftwbase;   /* tuning word of the 10644691 Hz floor */
  int64_t ftwwant;   /* tuning word of desired */
  int64_t ftwscaled; /* ftwwant * 23 */
  int32_t ndiv;      /* chosen PLL feedback divider */
  int64_t ftw;       /* chosen DDS tuning word */
  double ddsout;     /* DDS output at ftw, Hz */
  double pllout;     /* PLL output, Hz */
};

/* The plan for desired: true with *out filled, or false with *out untouched
 * where no divider of at least 1 exists (every desired below
 * SYNTHPLAN_LOWEST_DESIRED, negative ones included). */
bool synthplan_make_plan(int32_t desired, struct synthplan_plan* out);

/* Tuning word of freq at clock: (freq * 2^32) / clock, truncated toward
 * zero. Requires clock > 0. */
int64_t synthplan_hz_to_ftw(int32_t clock, int32_t freq);

/* Frequency of a tuning word at clock, Hz: (clock * word) / 2^32, the
 * product rounded once to double. */
double synthplan_ftw_to_hz(int32_t clock, int64_t word);

/* Writes value with exactly six decimals, as "%.6f" does in the C locale:
 * correctly rounded, an exact tie to even. out must have room for
 * SYNTHPLAN_FIXED6_MAX characters; no NUL is written. Returns the end of the
 * text. */
char* synthplan_write_fixed6(char* out, double value);

/* The version of the library linked, as "1.1.0". A program built against
 * these headers can compare it with SYNTHPLAN_VERSION to find a library of
 * another version than its headers. */
const char* synthplan_version(void);

#ifdef __cplusplus
}
#endif

#endif
