/* SPDX-License-Identifier: MIT */
/* synthplan's plan for C: the frequency plan of a DDS-driven PLL synthesizer.
 *
 * A direct digital synthesizer (32-bit phase accumulator) feeds a
 * phase-locked loop whose output is the DDS output times ndiv / r1. For a
 * desired PLL output in whole hertz, synthplan_make_plan chooses the feedback
 * divider ndiv and the DDS tuning word ftw for the nominal board (80 MHz
 * clock, r1 23), and synthplan_make_plan_for does so for a board of one's
 * own; both work out the frequencies that those settings really give, bit
 * for bit the plan of the C++ interface in plan.hpp, which these functions
 * call.
 *
 * C99 and C++. The library does no I/O, allocates nothing and needs no C++
 * runtime, so a C program links it with the C compiler driver, on a
 * microcontroller too. */
#ifndef SYNTHPLAN_PLAN_H
#define SYNTHPLAN_PLAN_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "export.h"
#include "version.h"

/* The smallest desired frequency with a plan (ndiv 1), Hz. */
#define SYNTHPLAN_LOWEST_DESIRED 462813
/* Longest text synthplan_write_fixed6 writes: a sign, the 309 integer digits
 * of the largest double, the point and six decimals. */
#define SYNTHPLAN_FIXED6_MAX 317

#ifdef __cplusplus
extern "C" {
#endif

/* One plan for a board: the input, how the settings were reached, the
 * settings and the frequencies they give. */
struct synthplan_plan {
  int32_t desired;   /* desired PLL output, Hz */
  int64_t ftwbase;   /* tuning word of the board's floor, ddsbase */
  int64_t ftwwant;   /* tuning word of desired */
  int64_t ftwscaled; /* ftwwant * r1 */
  int32_t ndiv;      /* chosen PLL feedback divider */
  int64_t ftw;       /* chosen DDS tuning word */
  double ddsout;     /* DDS output at ftw, Hz */
  double pllout;     /* PLL output, Hz */
};

/* A board as it really is: its DDS clock as measured, and its own PLL
 * reference divider, divider floor and DDS band. */
struct synthplan_board {
  int64_t ddsclk_millihertz; /* DDS clock in millihertz: 80000000000 for 80 MHz */
  int32_t ddsbase;           /* floor of the divider choice, Hz */
  int32_t r1;                /* PLL reference divider */
  int32_t ddscenter;         /* DDS band centre, kHz */
  int32_t ddsbw;             /* DDS band width, kHz */
};

/* The synthesizer that synthplan_make_plan plans for, as an initializer:
 * struct synthplan_board board = SYNTHPLAN_NOMINAL_BOARD; */
#define SYNTHPLAN_NOMINAL_BOARD                                                                    \
  { 80000000000, 10644691, 23, 10700, 110 }

/* A NULL for any pointer argument is refused as any bad input is: the
 * function returns false, 0 or NULL, as it says for its other failures, and
 * writes nothing. */

/* Whether a plan can be made for board: a clock C = ddsclk_millihertz / 1000 Hz
 * with 1000000 <= C <= 4294967295.999, 1 <= r1 <= 65535,
 * r1 < ddsbase < C / 2, ddscenter >= 0 and ddsbw >= 0. */
SYNTHPLAN_API bool synthplan_board_check(const struct synthplan_board* board);

/* The plan for desired on board, made with the clock as an exact rational:
 * true with *out filled, or false with *out untouched for a board that
 * synthplan_board_check refuses or a desired below
 * synthplan_lowest_desired(board). The same plan on every CPU; for
 * SYNTHPLAN_NOMINAL_BOARD, the plan of synthplan_make_plan. */
SYNTHPLAN_API bool synthplan_make_plan_for(const struct synthplan_board* board, int32_t desired,
                                           struct synthplan_plan* out);

/* The nearest plan for desired on board: of the settings the board can make
 * with its DDS in band, the one closest to desired, exactly (see
 * make_nearest_plan in plan.hpp for the rule); where none is in band, the
 * plan of synthplan_make_plan_for. True with *out filled, or false with
 * *out untouched for a board that synthplan_board_check refuses or a
 * desired below synthplan_lowest_desired(board). */
SYNTHPLAN_API bool synthplan_make_nearest_plan(const struct synthplan_board* board, int32_t desired,
                                               struct synthplan_plan* out);

/* The board's clock fitted to counter readings, in millihertz: reading i is
 * desired[i], planned on board by synthplan_make_plan_for, and the output
 * measured for it, measured_microhertz[i] (> 0). The fit is least squares
 * over the exact outputs of the plans, exactly, rounded to the nearest
 * millihertz (a tie to even); see calibrated_clock in plan.hpp. 0 where the
 * board is refused, count is 0, a desired value has no plan, a measured
 * value is 0 or below, or the fitted clock fails synthplan_board_check. */
SYNTHPLAN_API int64_t synthplan_calibrated_clock(const struct synthplan_board* board,
                                                 const int32_t* desired,
                                                 const int64_t* measured_microhertz, size_t count);

/* The same for readings planned by synthplan_make_nearest_plan. */
SYNTHPLAN_API int64_t synthplan_calibrated_clock_nearest(const struct synthplan_board* board,
                                                         const int32_t* desired,
                                                         const int64_t* measured_microhertz,
                                                         size_t count);

/* Whether the plan's DDS output lies in the board's band, edges included:
 * 1000 * ddscenter - 500 * ddsbw <= ddsout <= 1000 * ddscenter + 500 * ddsbw
 * (Hz). */
SYNTHPLAN_API bool synthplan_in_band(const struct synthplan_board* board,
                                     const struct synthplan_plan* plan);

/* One phase-truncation spur of the DDS: its offset from the carrier (Hz,
 * negative below it) and its level over the carrier (dBc). */
struct synthplan_spur {
  double offset_hz;
  double dbc;
};

/* The worst phase-truncation spur of tuning word ftw on board when the DDS's
 * sine table takes the top phase_bits bits of its 32-bit phase: of the lines
 * whose |offset_hz| is at most within_hz (0: any offset), the largest, as an
 * ideal table and DAC give it (no amplitude quantisation, harmonics or
 * images). Its offset is a multiple of the clock over the error's period,
 * correctly rounded; its level has the same digits on every CPU. At the DDS:
 * for the PLL output add 20 * log10(ndiv / r1) (loop_spur in spur.hpp does).
 * See spur.hpp for the model. True with *out filled, or false with *out
 * untouched where there is no such spur (ftw's dropped bits are all 0, or
 * no line is within within_hz), for a board that synthplan_board_check
 * refuses, ftw outside 0 ... 2^32 - 1, phase_bits outside 1 ... 32, or a
 * within_hz below 0 or not a number. */
SYNTHPLAN_API bool synthplan_worst_spur(const struct synthplan_board* board, int64_t ftw,
                                        int32_t phase_bits, double within_hz,
                                        struct synthplan_spur* out);

/* A harmonic's alias beside the carrier: the DAC's harmonic m of the DDS
 * output, folded by the sampling into the first Nyquist zone, and its
 * offset from the carrier (Hz, negative below it). */
struct synthplan_alias {
  int32_t harmonic;
  double offset_hz;
};

/* The most harmonics the alias model weighs. */
#define SYNTHPLAN_HARMONICS_MAX 64

/* The nearest alias of tuning word ftw on board among the harmonics 2 to
 * harmonics: with c = min(ftw, 2^32 - ftw) and a_m = min(t, 2^32 - t), t =
 * m * ftw mod 2^32, the m with the least |a_m - c| (on a tie the smaller
 * m), and its offset (a_m - c) * clock / 2^32, the nearest double. See
 * alias.hpp for the model. True with *out filled, or false with *out
 * untouched for a board that synthplan_board_check refuses, ftw outside 1
 * ... 2^32 - 1, harmonics outside 2 ... SYNTHPLAN_HARMONICS_MAX, or a NULL. */
SYNTHPLAN_API bool synthplan_nearest_alias(const struct synthplan_board* board, int64_t ftw,
                                           int32_t harmonics, struct synthplan_alias* out);

/* A search over the PLL's reference divider, as search.hpp's search: every
 * r1 from r1_low to r1_high (1 <= r1_low <= r1_high <= 65535, each a board
 * that synthplan_board_check takes), the dividers from ndiv_low to
 * ndiv_high (1 <= ndiv_low <= ndiv_high <= 2^31 - 1), and where has_pfd is
 * nonzero a phase-detector range of pfd_low_millihertz to
 * pfd_high_millihertz (0 < low <= high), and where has_spur_limit is
 * nonzero a limit on the in-loop spur at phase_bits (1 to 32) within
 * loop_bw_hz (0: any offset) of max_loop_spur_dbc, and where
 * has_alias_limit is nonzero a limit on the DAC's harmonic aliases: every
 * alias of order 2 to harmonics (at most SYNTHPLAN_HARMONICS_MAX) more than
 * min_alias_offset_hz (0 or more) from the carrier. */
struct synthplan_search {
  int32_t r1_low, r1_high;
  int32_t ndiv_low, ndiv_high;
  int32_t has_pfd;
  int32_t has_spur_limit;
  int64_t pfd_low_millihertz, pfd_high_millihertz;
  int32_t phase_bits;
  double loop_bw_hz;
  double max_loop_spur_dbc;
  int32_t has_alias_limit;
  int32_t harmonics;
  double min_alias_offset_hz;
};

/* Why a search kept no setting (struct synthplan_choice's reason; 0 where
 * one was kept): the first limit after which none was left. */
#define SYNTHPLAN_NO_IN_BAND 1 /* no setting puts the DDS in band */
#define SYNTHPLAN_NO_NDIV 2    /* no in-band setting has its ndiv in range */
#define SYNTHPLAN_NO_PFD 3     /* no setting in band and range has its PFD in range */
#define SYNTHPLAN_NO_SPUR 4    /* every setting left has an in-loop spur above the limit */
#define SYNTHPLAN_NO_ALIAS 5   /* every setting left has a harmonic alias within the minimum */

/* The most settings synthplan_search_plans ranks. */
#define SYNTHPLAN_SEARCH_PLANS_MAX 100

/* A search's result: the r1 its plan is made with, why no setting was kept
 * (0 where one was), and the plan. */
struct synthplan_choice {
  int32_t r1;
  int32_t reason;
  struct synthplan_plan plan;
};

/* The search's plan of desired on board (search.hpp's search_plan): true
 * with *out filled, the fallback (the board's ordinary plan, with its
 * reason) included; false with *out untouched for a board or search
 * refused, a desired below the board's lowest, or a NULL. */
SYNTHPLAN_API bool synthplan_search_plan(const struct synthplan_board* board,
                                         const struct synthplan_search* search, int32_t desired,
                                         struct synthplan_choice* out);

/* The k best settings of the search (search_plans), 1 <= k <=
 * SYNTHPLAN_SEARCH_PLANS_MAX, into out[0] to out[n - 1]; returns n, or 0 with
 * nothing written where synthplan_search_plan gives false or k is out of
 * range. */
SYNTHPLAN_API size_t synthplan_search_plans(const struct synthplan_board* board,
                                            const struct synthplan_search* search, int32_t desired,
                                            struct synthplan_choice* out, size_t k);

/* A hop table's divider: r1 and ndiv for the whole set, and its worst
 * exact error (pllout - desired of the value it misses most, Hz, the double
 * nearest it). */
struct synthplan_hop {
  int32_t r1;
  int32_t ndiv;
  double worst_error_hz;
};

/* The most values a hop table holds. */
#define SYNTHPLAN_HOP_VALUES_MAX 1048576

/* A table with one divider for the count values desired_microhertz (hop.hpp's
 * make_hop_table): of every r1 of the board (search NULL) or of the search's
 * r1 range, and every ndiv that could hold the whole set in band (within
 * the search's ndiv range), the one whose nearest words put every value in
 * band and within the search's limits with the least worst exact error; on
 * a tie the smaller r1, then the larger ndiv. Returns 0 with *out_head and
 * out_words[0] ... out_words[count - 1] written; 1 for a board or search
 * refused, count 0 or above SYNTHPLAN_HOP_VALUES_MAX, a NULL, or a value
 * below the board's lowest desired frequency or above 2^31 - 1 Hz; where
 * no divider holds the set, why (the first in the search's order):
 *   SYNTHPLAN_HOP_TOO_WIDE (2): some divider puts each value in band on its
 *     own, none all;
 *   SYNTHPLAN_HOP_NOT_IN_BAND (3): no divider puts even one value in band;
 *   SYNTHPLAN_HOP_NDIV_RANGE (4): none of the search's ndiv range does,
 *     though a divider outside it would;
 *   SYNTHPLAN_HOP_PFD_RANGE (5), SYNTHPLAN_HOP_SPUR_LIMIT (6),
 *   SYNTHPLAN_HOP_ALIAS_LIMIT (7): dividers hold the set in band, but none
 *     is left within the PFD range, then under the spur limit, then under
 *     the alias limit.
 * Writes nothing but on 0. */
#define SYNTHPLAN_HOP_TOO_WIDE 2
#define SYNTHPLAN_HOP_NOT_IN_BAND 3
#define SYNTHPLAN_HOP_NDIV_RANGE 4
#define SYNTHPLAN_HOP_PFD_RANGE 5
#define SYNTHPLAN_HOP_SPUR_LIMIT 6
#define SYNTHPLAN_HOP_ALIAS_LIMIT 7
SYNTHPLAN_API int synthplan_make_hop_table(const struct synthplan_board* board,
                                           const struct synthplan_search* search,
                                           const int64_t* desired_microhertz, size_t count,
                                           struct synthplan_hop* out_head, uint32_t* out_words);

/* A step's settling through the PLL's loop (settle.hpp's settle): the time
 * in seconds after which the output stays within the tolerance of its new
 * target, and how far it overshoots the target, Hz. */
struct synthplan_settling {
  double settle_s;
  double overshoot_hz;
};

/* The settling of a step of step_hz through the type-2, third-order loop of
 * bandwidth loop_bw_hz (its open-loop unity-gain frequency) and phase
 * margin phase_margin_deg (20 to 80 degrees), for tolerance_hz: true with
 * *out written; false for a bandwidth or tolerance not above 0, a margin
 * outside 20 to 80, a NaN or an infinity, or out NULL. A linear model: a
 * step that reloads r1 or ndiv may slip cycles, which it does not show. */
SYNTHPLAN_API bool synthplan_settle(double loop_bw_hz, double phase_margin_deg, double step_hz,
                                    double tolerance_hz, struct synthplan_settling* out);

/* A field of a chip's register: value (SYNTHPLAN_LOAD_CONSTANT, _R1,
 * _NDIV or _FTW; constant for the first) plus offset, shifted right by
 * shift (0 to 63), in bits bits (1 to 64) from bit at up; it must fit and
 * not be negative unless wrap is nonzero, which keeps its low bits. */
#define SYNTHPLAN_LOAD_CONSTANT 0
#define SYNTHPLAN_LOAD_R1 1
#define SYNTHPLAN_LOAD_NDIV 2
#define SYNTHPLAN_LOAD_FTW 3
struct synthplan_load_field {
  int32_t value;
  int64_t constant;
  int32_t offset;
  int32_t shift;
  int32_t at;
  int32_t bits;
  int32_t wrap;
};

/* A register of bits bits (1 to 64) made of count fields, none
 * overlapping, each within the register; lsb_first nonzero where its bits
 * are sent least significant first; latch nonzero for a register written
 * after any other is (an update register). */
struct synthplan_load_register {
  const struct synthplan_load_field* fields;
  size_t count;
  int32_t bits;
  int32_t lsb_first;
  int32_t latch;
};

/* The most bytes a register takes. */
#define SYNTHPLAN_LOAD_BYTES_MAX 8

/* Packs the register for r1, ndiv and ftw and writes its bytes in the
 * order they are sent into bytes (size of them): ceil(bits / 8) bytes, the
 * pad bits first (MSB first: the word right-aligned, its most significant
 * byte first; LSB first: the word shifted up by the pad, its least
 * significant byte first). Returns the count, or 0 with nothing written
 * for a register refused (no field, fields that overlap or pass its bits,
 * a constant that does not fit), a value that does not fit its field,
 * fewer than ceil(bits / 8) bytes, or a NULL pointer. */
SYNTHPLAN_API size_t synthplan_pack_register(const struct synthplan_load_register* reg, int32_t r1,
                                             int32_t ndiv, uint32_t ftw, uint8_t* bytes,
                                             size_t size);

/* The smallest desired frequency with a plan on board, Hz; 0 for a board
 * that synthplan_board_check refuses. */
SYNTHPLAN_API int32_t synthplan_lowest_desired(const struct synthplan_board* board);

/* The plan for desired: true with *out filled, or false with *out untouched
 * where no divider of at least 1 exists (every desired below
 * SYNTHPLAN_LOWEST_DESIRED, negative ones included). */
SYNTHPLAN_API bool synthplan_make_plan(int32_t desired, struct synthplan_plan* out);

/* Tuning word of freq at clock: (freq * 2^32) / clock, truncated toward
 * zero; 0 for a clock of 0 or below. */
SYNTHPLAN_API int64_t synthplan_hz_to_ftw(int32_t clock, int32_t freq);

/* Frequency of a tuning word at clock, Hz: (clock * word) / 2^32, the
 * product rounded once to double. */
SYNTHPLAN_API double synthplan_ftw_to_hz(int32_t clock, int64_t word);

/* Writes value with exactly six decimals, as "%.6f" does in the C locale:
 * correctly rounded, an exact tie to even. out must have room for
 * SYNTHPLAN_FIXED6_MAX characters; no NUL is written. Returns the end of the
 * text. */
SYNTHPLAN_API char* synthplan_write_fixed6(char* out, double value);

/* The version of the library linked, as "1.1.0". A program built against
 * these headers can compare it with SYNTHPLAN_VERSION to find a library of
 * another version than its headers. */
SYNTHPLAN_API const char* synthplan_version(void);

#ifdef __cplusplus
}
#endif

#endif
