/* Plans a fixed set of inputs and writes one CSV row each, the same rows on
 * every target: the first desired of every divider from 1 to 4640 and the
 * value below it, a few edge values, then seeded inputs across the range;
 * then boards: the nominal one, a calibrated 80 MHz and two other clocks, at
 * each board's lowest, below it, the largest and seeded inputs, by the
 * ordinary rule and by the nearest.
 * Then, for each board, the worst phase-truncation spur of seeded words at
 * several phase widths, at any offset and within 20 kHz, as the bits of its
 * two doubles: the spur model's levels are the same on every CPU.
 * Built for a microcontroller it writes over semihosting; built for the host,
 * to standard output, and the two outputs must match byte for byte. It does
 * no double arithmetic of its own (the spur model does, in software there).
 * Rows: desired,ndiv,ftw,ddsout,pllout, or desired,none;
 * each board's start with "board,CLOCK_MHZ,DDSBASE,R1,LOWEST", and its rows
 * end in ",IN_BAND"; then its nearest plans, "nearest,DESIRED,..."; then its
 * spurs, "spur,FTW,P,W,...". */
#include <stdint.h>

#include <synthplan/plan.h>

#include "example_layout.h"
#include "semihost.h"

/* Rows are sent a block at a time: one semihosting call is slow. */
static char block[1024];
static size_t used;

static void flush(void) {
  semihost_write(block, used);
  used = 0;
}

static void put_text(const char* text, size_t size) {
  if (used + size > sizeof block) {
    flush();
  }
  for (size_t i = 0; i < size; ++i) {
    block[used++] = text[i];
  }
}

static void put_integer(int64_t value) {
  char digits[24];
  int n = 0;
  uint64_t magnitude = value < 0 ? 0 - (uint64_t)value : (uint64_t)value;
  do {
    digits[sizeof digits - 1 - n++] = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) {
    digits[sizeof digits - 1 - n++] = '-';
  }
  put_text(digits + sizeof digits - n, (size_t)n);
}

static void put_fixed6(double value) {
  char text[SYNTHPLAN_FIXED6_MAX];
  put_text(text, (size_t)(synthplan_write_fixed6(text, value) - text));
}

static void put_plan(const struct synthplan_plan* plan) {
  const struct synthplan_plan p = *plan;
  put_text(",", 1);
  put_integer(p.ndiv);
  put_text(",", 1);
  put_integer(p.ftw);
  put_text(",", 1);
  put_fixed6(p.ddsout);
  put_text(",", 1);
  put_fixed6(p.pllout);
}

static void put_row(int32_t desired) {
  struct synthplan_plan p;
  put_integer(desired);
  if (!synthplan_make_plan(desired, &p)) {
    put_text(",none\n", 6);
    return;
  }
  put_plan(&p);
  put_text("\n", 1);
}

/* A board's row by either rule; the nearest rule's rows start "nearest,". */
typedef bool (*board_rule)(const struct synthplan_board*, int32_t, struct synthplan_plan*);

static void put_rule_row(const char* prefix, size_t prefix_size, board_rule make,
                         const struct synthplan_board* board, int32_t desired) {
  struct synthplan_plan p;
  put_text(prefix, prefix_size);
  put_integer(desired);
  if (!make(board, desired, &p)) {
    put_text(",none\n", 6);
    return;
  }
  put_plan(&p);
  put_text(synthplan_in_band(board, &p) ? ",1\n" : ",0\n", 3);
}

static void put_board_row(const struct synthplan_board* board, int32_t desired) {
  put_rule_row("", 0, synthplan_make_plan_for, board, desired);
}

static void put_nearest_row(const struct synthplan_board* board, int32_t desired) {
  put_rule_row("nearest,", 8, synthplan_make_nearest_plan, board, desired);
}

/* A double's 64 bits in hex: a spur's numbers compared to the last bit. */
static void put_bits(double value) {
  union {
    double value;
    uint64_t bits;
  } u;
  char digits[16];
  u.value = value;
  for (int i = 15; i >= 0; --i) {
    digits[i] = "0123456789abcdef"[u.bits & 15];
    u.bits >>= 4;
  }
  put_text(digits, sizeof digits);
}

/* "spur,FTW,P,W,OFFSET_BITS,DBC_BITS", or "spur,FTW,P,W,none". */
static void put_spur_row(const struct synthplan_board* board, int64_t ftw, int32_t phase_bits,
                         int32_t within_hz) {
  struct synthplan_spur s;
  put_text("spur,", 5);
  put_integer(ftw);
  put_text(",", 1);
  put_integer(phase_bits);
  put_text(",", 1);
  put_integer(within_hz);
  if (!synthplan_worst_spur(board, ftw, phase_bits, within_hz, &s)) {
    put_text(",none\n", 6);
    return;
  }
  put_text(",", 1);
  put_bits(s.offset_hz);
  put_text(",", 1);
  put_bits(s.dbc);
  put_text("\n", 1);
}

static uint32_t next_random(uint32_t* state) {
  *state ^= *state << 13; /* xorshift32: the same inputs everywhere */
  *state ^= *state >> 17;
  *state ^= *state << 5;
  return *state;
}

/* The first desired whose plan has a divider of at least ndiv: its tuning
 * word times 23 must reach ndiv times that of the 10644691 Hz floor. */
static int32_t first_of_divider(int32_t ndiv) {
  const int64_t ftwbase = synthplan_hz_to_ftw(80000000, 10644691);
  const int64_t want = (ndiv * ftwbase + 22) / 23;                 /* ceil */
  return (int32_t)((want * 78125 + (INT64_C(1) << 22) - 1) >> 22); /* ceil(want * 80e6 / 2^32) */
}

int main(void) {
  for (int32_t ndiv = 1; ndiv <= 4640; ++ndiv) {
    const int32_t first = first_of_divider(ndiv);
    put_row(first - 1);
    put_row(first);
  }
  static const int32_t edges[] = {INT32_MIN, -1,       0,        1000000,
                                  11278660,  50003388, 50004424, INT32_MAX};
  for (size_t i = 0; i < sizeof edges / sizeof edges[0]; ++i) {
    put_row(edges[i]);
  }
  uint32_t state = 20261222;
  for (int i = 0; i < 4000; ++i) {
    put_row((int32_t)(next_random(&state) >> 1));
  }
  static const struct synthplan_board boards[] = {
      SYNTHPLAN_NOMINAL_BOARD,
      {80000000160, 10644691, 23, 10700, 110},  /* 80 MHz, 2 ppb fast */
      {100000000000, 12000000, 25, 12500, 500}, /* 100 MHz */
      {79999987654, 10650000, 46, 10700, 110},  /* a clock read off a counter */
      {2000000000, 500000, 1, 600, 200},        /* 2 MHz, r1 1 */
  };
  for (size_t b = 0; b < sizeof boards / sizeof boards[0]; ++b) {
    const int32_t lowest = synthplan_lowest_desired(&boards[b]);
    put_text("board,", 6);
    put_integer(boards[b].ddsclk_millihertz);
    put_text(",", 1);
    put_integer(boards[b].ddsbase);
    put_text(",", 1);
    put_integer(boards[b].r1);
    put_text(",", 1);
    put_integer(lowest);
    put_text("\n", 1);
    put_board_row(&boards[b], lowest - 1);
    put_board_row(&boards[b], lowest);
    put_board_row(&boards[b], INT32_MAX);
    put_board_row(&boards[b], 55000002); /* what plan_board plans */
    for (int i = 0; i < 500; ++i) {
      put_board_row(&boards[b], (int32_t)(next_random(&state) >> 1));
    }
    put_nearest_row(&boards[b], lowest - 1);
    put_nearest_row(&boards[b], lowest);
    put_nearest_row(&boards[b], INT32_MAX);
    put_nearest_row(&boards[b], 2147483000); /* what plan_nearest plans */
    for (int i = 0; i < 60; ++i) {
      put_nearest_row(&boards[b], (int32_t)(next_random(&state) >> 1));
    }
    static const int32_t phase_widths[] = {1, 3, 8, 14, 20, 31, 32};
    for (int i = 0; i < 30; ++i) {
      const int64_t ftw = next_random(&state);
      for (size_t w = 0; w < sizeof phase_widths / sizeof phase_widths[0]; ++w) {
        put_spur_row(&boards[b], ftw, phase_widths[w], 0);
        put_spur_row(&boards[b], ftw, phase_widths[w], 20000);
      }
    }
  }
  /* What spur_nearest writes: the spur of the 2 ppb board's nearest plan. */
  struct synthplan_plan p;
  struct synthplan_spur s;
  if (synthplan_make_nearest_plan(&boards[1], 2147483000, &p) &&
      synthplan_worst_spur(&boards[1], p.ftw, 14, 20000, &s)) {
    put_text("spur_nearest,", 13);
    put_fixed6(s.offset_hz);
    put_text(",", 1);
    put_fixed6(s.dbc);
    put_text("\n", 1);
  }
  /* What load_nearest writes: the example board's registers for the same
   * plan, each one's bytes in send order. */
  if (synthplan_make_nearest_plan(&boards[1], 2147483000, &p)) {
    put_text("load", 4);
    for (size_t i = 0; i < EXAMPLE_REGISTER_COUNT; ++i) {
      uint8_t bytes[SYNTHPLAN_LOAD_BYTES_MAX];
      const size_t count = synthplan_pack_register(&example_registers[i], boards[1].r1, p.ndiv,
                                                   (uint32_t)p.ftw, bytes, sizeof bytes);
      put_text(",", 1);
      for (size_t k = 0; k < count; ++k) {
        put_text(&"0123456789abcdef"[bytes[k] >> 4], 1);
        put_text(&"0123456789abcdef"[bytes[k] & 15], 1);
      }
    }
    put_text("\n", 1);
  }
  flush();
  return 0;
}
