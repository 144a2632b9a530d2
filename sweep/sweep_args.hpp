#ifndef SYNTHPLAN_SWEEP_SWEEP_ARGS_HPP
#define SYNTHPLAN_SWEEP_SWEEP_ARGS_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <synthplan/plan.hpp>
#include <synthplan/search.hpp>

#include "rows/kernels/board_layout.hpp"
#include "rows/options/spur_options.hpp"

namespace synthplan {

inline constexpr std::string_view sweep_usage =
    "usage: synthplan-sweep [OPTION]... FROM TO [STEP]\n"
    "       synthplan-sweep [OPTION]... --list FILE\n"
    "       synthplan-sweep [OPTION]... --calibrate FILE\n"
    "       synthplan-sweep --help | --version\n";

// The help after the usage, for --help.
inline constexpr std::string_view sweep_help =
    "Plans every desired PLL output from FROM to TO hertz, both included, STEP\n"
    "hertz apart (default 1), or each one in a list, and writes one row per plan:\n"
    "desired_hz,ndiv,ftw,ddsout_hz,pllout_hz,error_hz\n"
    "FROM is at least 462813, TO at most 2147483647.\n"
    "\n"
    "  --list FILE        plan the frequencies in FILE, one per line, in its\n"
    "                     order; - is standard input; # starts a comment\n"
    "  --calibrate FILE   fit the DDS clock to counter readings, one a line:\n"
    "                     the desired frequency planned and the output measured\n"
    "  --max-offset-ppm X with --calibrate: refuse a fitted clock more than X ppm\n"
    "                     from the board's\n"
    "  --format csv|c|jsonl|hex  write CSV rows (the default), a C99 header with\n"
    "                     a table of desired_hz, ndiv and ftw, JSON Lines, or\n"
    "                     with --layout one register's words, a line each, as\n"
    "                     Verilog's $readmemh reads them\n"
    "  --name NAME        the C table's name (default synthplan_rows)\n"
    "  --clock HZ         the DDS clock as measured, up to 3 decimals (80000000)\n"
    "  --ppb N            or the clock's error, parts per billion (+ is fast)\n"
    "  --r1 N             the PLL reference divider (23)\n"
    "  --base HZ          the floor of the divider choice (10644691)\n"
    "  --center KHZ       the DDS band's centre (10700)\n"
    "  --bw KHZ           the DDS band's width (110)\n"
    "  --in-band          a last CSV column, in_band: 1 where ddsout is in the band\n"
    "  --nearest          plan each frequency by the nearest rule: the in-band\n"
    "                     setting closest to it, exactly\n"
    "  --phase-bits P     four more CSV columns: the worst phase-truncation spur\n"
    "                     of a DDS whose sine table takes P phase bits (1 to\n"
    "                     32), spur_offset_hz and spur_dbc, and the worst that\n"
    "                     reaches the PLL output, loop_spur_offset_hz and\n"
    "                     loop_spur_dbc (empty where none)\n"
    "  --loop-bw HZ       the PLL's loop bandwidth, for loop columns and --settle\n"
    "  --max-loop-spur DBC  with --nearest or --hop: weigh only settings whose\n"
    "                     in-loop spur is at most DBC\n"
    "  --harmonics M      two more CSV columns: the nearest alias of the DAC's\n"
    "                     harmonics 2 to M (2 to 64), alias_harmonic and\n"
    "                     alias_offset_hz\n"
    "  --harmonic-dbc L   the DAC's harmonic level (-200 < L < 0), for a last\n"
    "                     column, loop_alias_dbc: the alias's level at the\n"
    "                     output where it lies inside --loop-bw (empty where not)\n"
    "  --min-alias-offset HZ  with --nearest or --hop: weigh only settings whose\n"
    "                     aliases of every order up to M lie more than HZ from\n"
    "                     the carrier\n"
    "  --r1-range A:B     with --nearest or --hop: search every reference divider\n"
    "                     from A to B, and name each row's in an r1 column\n"
    "  --ndiv-range A:B   with --nearest or --hop: weigh only dividers from A to B\n"
    "  --pfd-range MIN:MAX  with --nearest or --hop: weigh only settings whose\n"
    "                     phase detector runs at MIN to MAX Hz, up to 3 decimals\n"
    "  --alternatives K   with --nearest: the K best settings of each frequency,\n"
    "                     ranked in a rank column\n"
    "  --hop              one divider for the whole set, so that only the word\n"
    "                     changes: a list may hold up to 6 decimals, and a\n"
    "                     last column, step_error_hz, says how far each step\n"
    "                     misses its own (up to 1048576 frequencies)\n"
    "  --tones BASE:STEP:COUNT  with --hop: COUNT tones from BASE Hz, STEP Hz\n"
    "                     apart, each with up to 6 decimals\n"
    "  --settle HZ        with --loop-bw: three more columns, settle_us (how long\n"
    "                     the step from the row before takes to stay within HZ\n"
    "                     of its target), overshoot_hz and relock (1 where r1\n"
    "                     or ndiv changes)\n"
    "  --phase-margin DEG  the loop's phase margin for --settle, 20 to 80 (45)\n"
    "  --layout FILE      the board's registers, as JSON: a last column per\n"
    "                     register, its word in hexadecimal, then writes (the\n"
    "                     registers whose word differs from the row before's)\n"
    "  --register NAME    the register --format hex writes (default: the one\n"
    "                     that holds ftw)\n"
    "  -o, --output FILE  write to FILE, and only once every row is written\n"
    "  -j, --jobs N       format a band's rows on N threads (default: the CPUs,\n"
    "                     at most 4); lists take one\n"
    "  -q, --quiet        no progress line on a terminal\n"
    "  -h, --help         write this help and exit\n"
    "  --version          write the version and exit\n";

static_assert(detail::names_number(sweep_help, lowest_desired),
              "the help names the lowest frequency with a plan");

// How the rows are written: CSV, a C99 header holding a table, JSON
// Lines, or one register's words for Verilog's $readmemh.
enum class sweep_format { csv, c, jsonl, hex };

// What the command line asks of synthplan-sweep.
enum class sweep_action { band, list, tones, calibrate, help, version, error };

// --tones BASE:STEP:COUNT: COUNT tones from BASE, STEP apart, in microhertz.
struct tone_set {
  std::int64_t base_microhertz = 0, step_microhertz = 0, count = 0;
};

struct sweep_args {
  sweep_action action = sweep_action::error;
  std::int32_t from = 0; // the band, for sweep_action::band
  std::int32_t to = 0;
  std::int64_t step = 1;
  std::string list; // the list or readings file, for sweep_action::list and
                    // sweep_action::calibrate; "-" is standard input
  sweep_format format = sweep_format::csv;
  std::string name = "synthplan_rows";              // the C table's array
  std::string output;                               // the file to write, or "" for standard output
  board plan_board = nominal_board;                 // the synthesizer planned for
  bool in_band = false;                             // the in_band column
  bool nearest = false;                             // plans by the nearest rule
  bool hop = false;                                 // one divider for the whole set
  tone_set tones;                                   // for sweep_action::tones
  spur_choice spurs;                                // the spur and alias columns and limits given
  std::optional<search> searched;                   // the search's ranges, where one is asked for
  bool r1_column = false;                           // --r1-range: rows name their r1
  std::size_t alternatives = 0;                     // --alternatives K, 0 for the best alone
  std::optional<std::int64_t> max_offset_milli_ppm; // --max-offset-ppm, in 0.001 ppm
  std::optional<double> settle_hz;                  // --settle: the tolerance of a step, if given
  double phase_margin_deg = 45;                     // --phase-margin, the loop's for --settle
  std::string layout;                               // --layout: the board's registers, or ""
  std::optional<board_layout> registers;            // the layout, once the run has read it
  std::string register_name;                        // --register: --format hex's, or "" for ftw's
  std::size_t hex_register = 0;                     // and its index, once the layout is read
  unsigned jobs = 0;                                // formatting threads, 0 for as many as the CPUs
  bool quiet = false;                               // no progress line
  std::string error;                                // one line, for sweep_action::error
};

// Reads the options, then FROM TO [STEP] strictly: each must be plain
// decimal digits, FROM at least the lowest frequency with a plan and not
// above TO, TO within the 32-bit range, STEP at least 1. An option is a word
// that starts with "-" (but "-" alone) before "--"; it takes its value as
// the next argument, whatever that looks like, or after "=" (a long one) or
// joined ("-oFILE"). "--help" or "-h" given as an option asks for the help,
// else "--version" for the version, whatever else is wrong.
sweep_args parse_sweep_args(const std::vector<std::string_view>& args);

// The arguments that a C table's first line records: all but those that
// leave the table as it is (-j, -q, -o and their values), so that the same
// table has the same bytes however it was written.
std::vector<std::string_view> table_words(const std::vector<std::string_view>& args);

} // namespace synthplan

#endif
