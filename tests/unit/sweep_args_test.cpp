// synthplan-sweep's command line: each error's message, the options and
// the ranges.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "rows/formats/c_table.hpp"
#include "sweep/sweep_args.hpp"

namespace synthplan {
namespace {

// One refused command line and the message it must give. The words are those after the program's
// name, so an empty list is the program run with no arguments.
struct args_case {
  // Views into string literals, which live for the whole run, so a row can be copied or extended
  // without its text going away.
  std::vector<std::string_view> args;
  // The message without its "synthplan-sweep: " prefix and final newline, which expect_errors
  // adds. It also labels a failed row.
  const char* error;
};

// Takes the array by reference so that n is deduced and the range-for can walk it; passed as a
// pointer it would lose its length. The checks are EXPECT and not ASSERT, so one bad row does not
// hide the rows after it.
template <std::size_t n> void expect_errors(const args_case (&cases)[n]) {
  for (const args_case& c : cases) {
    const sweep_args parsed = parse_sweep_args(c.args);
    // Each row fails at this same source line, so the expected message is streamed to tell which
    // row it was.
    EXPECT_EQ(parsed.action, sweep_action::error) << c.error;
    // Compares the whole text, so a changed word, a missing prefix or a second newline fails. The
    // prefix has to be a std::string for + to join it to a const char*.
    EXPECT_EQ(parsed.error, std::string("synthplan-sweep: ") + c.error + "\n");
  }
}

// Plain FROM, TO and STEP with no options. The rows fix the order of the checks as well as the
// wording: first how many words there are, then whether each is digits, then the limits.
TEST(SweepArgs, Errors) {
  // Zero, one and four words give the count message, and so does "50000000,60000000": it is a
  // single word, and the count is judged before its comma is. Bytes that could disturb a terminal
  // are quoted as \x and two hex digits, so "\a1" prints as \x071, byte 07 and then the digit 1.
  // The very long TO is reported as above the limit, so a number too big to store must not wrap
  // round into the range.
  const args_case cases[] = {
      {{},
       "expected FROM and TO, and STEP if any; a list of frequencies is given with --list FILE"},
      {{"462813"},
       "expected FROM and TO, and STEP if any; a list of frequencies is given with --list FILE"},
      {{"462813", "462814", "1", "1"},
       "expected FROM and TO, and STEP if any; a list of frequencies is given with --list FILE"},
      {{"50000000,60000000"},
       "expected FROM and TO, and STEP if any; a list of frequencies is given with --list FILE"},
      {{"+462813", "462814"}, "FROM is not plain decimal digits: \"+462813\""},
      {{"462813", " 462814"}, "TO is not plain decimal digits: \" 462814\""},
      {{"462813", "462814", "1k"}, "STEP is not plain decimal digits: \"1k\""},
      {{"462813", ""}, "TO is not plain decimal digits: \"\""},
      {{"462813", "462814\n"}, "TO is not plain decimal digits: \"462814\\x0a\""},
      {{"\x1b]0;x\a1", "462814"}, "FROM is not plain decimal digits: \"\\x1b]0;x\\x071\""},
      {{"462812", "462814"}, "no plan exists below 462813 Hz"},
      {{"0", "0"}, "no plan exists below 462813 Hz"},
      {{"462813", "2147483648"}, "TO is above 2147483647 Hz"},
      {{"462813", "99999999999999999999999"}, "TO is above 2147483647 Hz"},
      {{"462814", "462813"}, "FROM is above TO"},
      {{"462813", "462814", "0"}, "STEP is below 1"},
  };
  expect_errors(cases);
}

// How options are recognised, how they take values, and which of them need or exclude each other.
// A value may be the next word or follow "=", and both forms must lead to the same messages.
TEST(SweepArgs, OptionErrors) {
  // Names match whole, so "--lists" is unknown and not "--list" with something extra. A word with
  // a leading dash is read as an option, which makes "-5" an unknown option where FROM is
  // expected, yet "-5" after --max-offset-ppm is that option's value and is judged as a number.
  // Short forms are reported under their long names: "-q5" gives the --quiet message and "-jx" the
  // --jobs one with "x" as the value. The --jobs rows sit just outside both ends of 1 to 64.
  const args_case cases[] = {
      {{"--format", "xml", "462813", "462814"}, "unknown format \"xml\" (csv, c, jsonl or hex)"},
      {{"--format=", "462813", "462814"}, "unknown format \"\" (csv, c, jsonl or hex)"},
      // A layout's words and the formats that take them.
      {{"--format", "hex", "462813", "462814"},
       "--format hex writes a register's words: give --layout"},
      {{"--register", "dds", "--layout", "l.json", "462813", "462814"},
       "--register names the register --format hex writes: give --format hex"},
      {{"--format", "hex", "--register=", "--layout", "l.json", "462813", "462814"},
       "--register needs a register's name"},
      {{"--format", "hex", "--layout", "l.json", "--in-band", "462813", "462814"},
       "--format hex writes one register's words, and has no columns for --in-band, --phase-bits, "
       "--harmonics or --settle"},
      {{"--format", "hex", "--layout", "l.json", "--nearest", "--alternatives", "2", "462813",
        "462814"},
       "--format hex writes a word a frequency, and --alternatives several: give one of them"},
      {{"--layout", "", "462813", "462814"}, "--layout needs a file name, or - for standard input"},
      {{"--layout", "l.json", "--calibrate", "r.txt"},
       "--calibrate writes rows of its own: no --layout"},
      {{"462813", "462814", "--format"}, "--format needs a value"},
      {{"--list"}, "--list needs a value"},
      {{"--list="}, "--list needs a file name, or - for standard input"},
      {{"--format", "c", "--format=csv", "462813", "462814"}, "--format is given twice"},
      {{"--list", "a", "--list", "b"}, "--list is given twice"},
      {{"--quiet", "--quiet", "462813", "462814"}, "--quiet is given twice"},
      {{"--quiet=yes", "462813", "462814"}, "--quiet takes no value"},
      {{"--lists", "a"}, "unknown option \"--lists\""},
      {{"-\x01", "462813", "462814"}, "unknown option \"-\\x01\""},
      {{"-\xff", "462813", "462814"}, "unknown option \"-\\xff\""},
      {{"\x1f", "462814"}, "FROM is not plain decimal digits: \"\\x1f\""},
      {{"-5", "462814"}, "unknown option \"-5\""},
      {{"-x", "462813", "462814"}, "unknown option \"-x\""},
      {{"--bad\nname"}, "unknown option \"--bad\\x0aname\""},
      {{"-q5", "462813", "462814"}, "--quiet takes no value"},
      {{"-j", "0", "462813", "462814"}, "--jobs is not a number of threads from 1 to 64: \"0\""},
      {{"--jobs=65", "462813", "462814"}, "--jobs is not a number of threads from 1 to 64: \"65\""},
      {{"-jx", "462813", "462814"}, "--jobs is not a number of threads from 1 to 64: \"x\""},
      {{"-o"}, "--output needs a value"},
      {{"--output=", "462813", "462814"}, "--output needs a file name"},
      {{"--name", "rows", "462813", "462814"}, "--name names a C table: give --format c"},
      {{"--format=c", "--name", "int", "462813", "462814"},
       "--name is not a C identifier, or is a keyword: \"int\""},
      {{"--format=c", "--name=9lives", "462813", "462814"},
       "--name is not a C identifier, or is a keyword: \"9lives\""},
      {{"--max-offset-ppm", "5", "462813", "462814"},
       "--max-offset-ppm bounds a fitted clock: give --calibrate"},
      {{"--max-offset-ppm", "0", "--calibrate", "-"},
       "--max-offset-ppm is not a number of ppm above 0, up to 3 decimals: \"0\""},
      {{"--max-offset-ppm", "0.0001", "--calibrate", "-"},
       "--max-offset-ppm is not a number of ppm above 0, up to 3 decimals: \"0.0001\""},
      {{"--max-offset-ppm", "-5", "--calibrate", "-"},
       "--max-offset-ppm is not a number of ppm above 0, up to 3 decimals: \"-5\""},
      {{"--max-offset-ppm", "1000000000", "--calibrate", "-"},
       "--max-offset-ppm has too many digits, the most is 999999999.999 ppm: \"1000000000\""},
      {{"--format=c", "--name=0abc", "462813", "462814"},
       "--name is not a C identifier, or is a keyword: \"0abc\""},
      {{"--list", "a", "462813"}, "--list takes no FROM, TO or STEP"},
      // After "--", everything is FROM TO STEP.
      {{"--", "--quiet", "462814"}, "FROM is not plain decimal digits: \"--quiet\""},
  };
  // One message comes back for each command line, so a row with two faults also fixes which is
  // reported. {"--bad\nname"} has no FROM or TO either, but the unknown option is what gets named.
  // Moving the word count ahead of the options would break such rows.
  expect_errors(cases);
}

// Accepted values of --settle and --phase-margin first, then the refusals around the same limits,
// so the two halves together pin down each range.
TEST(SweepArgs, SettleOptions) {
  // The words that complete a hop command, shared by the accepted cases below.
  const std::vector<std::string_view> tones = {"--hop", "--tones", "144489000:1.464844:4"};
  // Takes its words by value because it appends to them, and holds tones by reference, which is
  // fine as both live until the test ends.
  const auto with = [&tones](std::vector<std::string_view> more) {
    // The shared words go last, after complete pairs of option and value. If a pair lacked its
    // value, the option would swallow "--hop" instead.
    more.insert(more.end(), tones.begin(), tones.end());
    return parse_sweep_args(more);
  };
  // A bandwidth serves --settle alone; the margin defaults to 45 degrees.
  const sweep_args settled = with({"--loop-bw", "10000", "--settle", "0.01"});
  // Comparing the error with "" stops the test before the fields are read, and a failure prints
  // the message that was given.
  ASSERT_EQ(settled.error, "");
  // EXPECT_EQ on doubles is exact, so the parser must arrive at the same double the compiler makes
  // of 0.01, not one close to it.
  EXPECT_EQ(settled.settle_hz, 0.01);
  // The bandwidth is an optional, and an empty one never equals a number, so this checks that it
  // was set as well as its value.
  EXPECT_EQ(settled.spurs.loop_bw_hz, 10000.0);
  EXPECT_EQ(settled.phase_margin_deg, 45);
  // 0.000001 is the smallest tolerance six decimals can write. One more decimal is refused below.
  EXPECT_EQ(with({"--loop-bw", "10000", "--settle", "0.000001", "--phase-margin", "53.13"})
                .phase_margin_deg,
            53.13);
  // 20 is accepted here and 19.99 refused below, so the lower end belongs to the range.
  EXPECT_EQ(with({"--loop-bw", "10000", "--settle", "1", "--phase-margin", "20"}).phase_margin_deg,
            20);
  // The upper end belongs to it too, and trailing zeros are allowed as long as there are no more
  // than two decimals.
  EXPECT_EQ(
      with({"--loop-bw", "10000", "--settle", "1", "--phase-margin", "80.00"}).phase_margin_deg,
      80);
  // A malformed value and a value with too many digits have separate messages: "0.0000001" has
  // seven decimals and is refused as malformed, not rounded to zero, while "12345678901" has
  // eleven digits before the point where ten are the most. "45.125" lies within 20 to 80 but has
  // three decimals, and gets the same message as a margin out of range. With --phase-margin but no
  // --settle, the complaint is about --loop-bw if that was given, and about --phase-margin if not.
  const args_case cases[] = {
      {{"--hop", "--settle", "0.01", "--tones", "144489000:1:2"},
       "--settle needs --loop-bw, the loop's bandwidth"},
      {{"--nearest", "--alternatives", "2", "--loop-bw", "10000", "--settle", "0.01", "462813",
        "462814"},
       "--settle times each row's step from the row before, and alternatives are not a step: "
       "no --alternatives"},
      {{"--hop", "--loop-bw", "10000", "--settle", "0", "--tones", "144489000:1:2"},
       "--settle is not a tolerance above 0 Hz, up to 6 decimals: \"0\""},
      {{"--hop", "--loop-bw", "10000", "--settle", "0.0000001", "--tones", "144489000:1:2"},
       "--settle is not a tolerance above 0 Hz, up to 6 decimals: \"0.0000001\""},
      {{"--hop", "--loop-bw", "10000", "--settle", "-1", "--tones", "144489000:1:2"},
       "--settle is not a tolerance above 0 Hz, up to 6 decimals: \"-1\""},
      {{"--hop", "--loop-bw", "10000", "--settle", "12345678901", "--tones", "144489000:1:2"},
       "--settle has too many digits, the most is 9999999999.999999 Hz: \"12345678901\""},
      {{"--hop", "--loop-bw", "10000", "--phase-margin", "45", "--tones", "144489000:1:2"},
       "--loop-bw needs --phase-bits, --harmonics or --settle"},
      {{"--hop", "--phase-margin", "45", "--tones", "144489000:1:2"},
       "--phase-margin is the loop's for --settle: give --settle"},
      {{"--hop", "--loop-bw", "10000", "--settle", "0.01", "--phase-margin", "19.99", "--tones",
        "144489000:1:2"},
       "--phase-margin is not a phase margin from 20 to 80 degrees, up to 2 decimals: \"19.99\""},
      {{"--hop", "--loop-bw", "10000", "--settle", "0.01", "--phase-margin", "80.01", "--tones",
        "144489000:1:2"},
       "--phase-margin is not a phase margin from 20 to 80 degrees, up to 2 decimals: \"80.01\""},
      {{"--hop", "--loop-bw", "10000", "--settle", "0.01", "--phase-margin", "45.125", "--tones",
        "144489000:1:2"},
       "--phase-margin is not a phase margin from 20 to 80 degrees, up to 2 decimals: \"45.125\""},
      // A hop table's C header takes it, as a comment; no other C table.
      {{"--format", "c", "--loop-bw", "10000", "--settle", "0.01", "144489000", "144489001"},
       "--settle adds CSV columns, and a C table has none for them"},
  };
  expect_errors(cases);
}

// The options for phase spurs: the number formats they accept, then the companions each needs.
TEST(SweepArgs, SpurOptionErrors) {
  // A decimal needs a digit on both sides of its point, so "1." and ".5" fail, as do exponents, a
  // plus sign and a leading space. The last character of "-8O" is the letter O. Leading zeros are
  // not counted as digits, so the row of eleven zeros is refused for being zero and not for its
  // length, while 1000000000 has ten real digits and is refused for having too many.
  const args_case cases[] = {
      {{"--phase-bits", "0", "462813", "462814"},
       "--phase-bits is not a phase width from 1 to 32 bits: \"0\""},
      {{"--phase-bits=33", "462813", "462814"},
       "--phase-bits is not a phase width from 1 to 32 bits: \"33\""},
      {{"--phase-bits", "14.0", "462813", "462814"},
       "--phase-bits is not a phase width from 1 to 32 bits: \"14.0\""},
      {{"--loop-bw", "20000", "462813", "462814"},
       "--loop-bw needs --phase-bits, --harmonics or --settle"},
      {{"--phase-bits=14", "--loop-bw", "0", "462813", "462814"},
       "--loop-bw is not a bandwidth above 0 Hz, up to 6 decimals: \"0\""},
      {{"--phase-bits=14", "--loop-bw", "-5", "462813", "462814"},
       "--loop-bw is not a bandwidth above 0 Hz, up to 6 decimals: \"-5\""},
      {{"--phase-bits=14", "--loop-bw", "1.", "462813", "462814"},
       "--loop-bw is not a bandwidth above 0 Hz, up to 6 decimals: \"1.\""},
      {{"--phase-bits=14", "--loop-bw", ".5", "462813", "462814"},
       "--loop-bw is not a bandwidth above 0 Hz, up to 6 decimals: \".5\""},
      {{"--phase-bits=14", "--loop-bw", "1.0000001", "462813", "462814"},
       "--loop-bw is not a bandwidth above 0 Hz, up to 6 decimals: \"1.0000001\""},
      {{"--phase-bits=14", "--loop-bw", "1e4", "462813", "462814"},
       "--loop-bw is not a bandwidth above 0 Hz, up to 6 decimals: \"1e4\""},
      {{"--phase-bits=14", "--loop-bw", "1000000000", "462813", "462814"},
       "--loop-bw has too many digits, the most is 999999999.999999 Hz: \"1000000000\""},
      {{"--phase-bits=14", "--loop-bw", "9999999999", "462813", "462814"},
       "--loop-bw has too many digits, the most is 999999999.999999 Hz: \"9999999999\""},
      {{"--phase-bits=14", "--loop-bw", "00000000000", "462813", "462814"},
       "--loop-bw is not a bandwidth above 0 Hz, up to 6 decimals: \"00000000000\""},
      {{"--nearest", "--phase-bits=14", "--loop-bw=1", "--max-loop-spur", "-1000000000", "462813",
        "462814"},
       "--max-loop-spur has too many digits, the most is -999999999.999999 to 999999999.999999 "
       "dBc: \"-1000000000\""},
      {{"--nearest", "--phase-bits=14", "--loop-bw=1", "--max-loop-spur", "+5", "462813", "462814"},
       "--max-loop-spur is not a level in dBc, up to 6 decimals: \"+5\""},
      {{"--nearest", "--phase-bits=14", "--loop-bw=1", "--max-loop-spur", " 5", "462813", "462814"},
       "--max-loop-spur is not a level in dBc, up to 6 decimals: \" 5\""},
      {{"--nearest", "--phase-bits=14", "--loop-bw=1", "--max-loop-spur", "-8O", "462813",
        "462814"},
       "--max-loop-spur is not a level in dBc, up to 6 decimals: \"-8O\""},
      {{"--nearest", "--phase-bits=14", "--max-loop-spur", "-80", "462813", "462814"},
       "--max-loop-spur limits the nearest rule's in-loop spur: give --nearest or --hop, "
       "--phase-bits and --loop-bw"},
      {{"--phase-bits=14", "--loop-bw=1", "--max-loop-spur", "-80", "462813", "462814"},
       "--max-loop-spur limits the nearest rule's in-loop spur: give --nearest or --hop, "
       "--phase-bits and --loop-bw"},
      {{"--format=c", "--phase-bits=14", "462813", "462814"},
       "--phase-bits adds CSV columns, and a C table has none for them"},
      {{"--phase-bits=14", "--calibrate", "-"},
       "--calibrate writes rows of its own: no --phase-bits"},
      {{"--nearest", "--phase-bits=14", "--loop-bw=20000", "--max-loop-spur=-80", "--calibrate",
        "-"},
       "--calibrate fits the plans of the rule alone: readings planned under --max-loop-spur "
       "cannot be fitted"},
  };
  // --max-loop-spur needs three things at once, so the row without --loop-bw and the row without
  // --nearest share a message. The last row breaks two rules, as --calibrate excludes --phase-bits
  // as well as the limit, and the limit is the one reported.
  expect_errors(cases);
}

// The options for harmonic aliases. They share --loop-bw with the phase spur options, so several
// rows are about which of the two groups makes use of it.
TEST(SweepArgs, AliasOptionErrors) {
  // The ends of --harmonic-dbc are outside its range: 0 and -200 are both refused, unlike the ends
  // of --harmonics, 2 to 64, which the message includes. "-60.001" is in range but has three
  // decimals where two are the most.
  const args_case cases[] = {
      {{"--harmonics", "1", "462813", "462814"},
       "--harmonics is not a number of harmonics from 2 to 64: \"1\""},
      {{"--harmonics=65", "462813", "462814"},
       "--harmonics is not a number of harmonics from 2 to 64: \"65\""},
      {{"--harmonics=16.0", "462813", "462814"},
       "--harmonics is not a number of harmonics from 2 to 64: \"16.0\""},
      {{"--harmonics=16", "--harmonic-dbc=-60", "462813", "462814"},
       "--harmonic-dbc is the level of the aliases in the loop: give --harmonics and --loop-bw"},
      {{"--phase-bits=14", "--loop-bw=1", "--harmonic-dbc=-60", "462813", "462814"},
       "--harmonic-dbc is the level of the aliases in the loop: give --harmonics and --loop-bw"},
      {{"--harmonics=16", "--loop-bw=1", "--harmonic-dbc=0", "462813", "462814"},
       "--harmonic-dbc is not a harmonic level above -200 and below 0 dBc, up to 2 decimals: "
       "\"0\""},
      {{"--harmonics=16", "--loop-bw=1", "--harmonic-dbc=-200", "462813", "462814"},
       "--harmonic-dbc is not a harmonic level above -200 and below 0 dBc, up to 2 decimals: "
       "\"-200\""},
      {{"--harmonics=16", "--loop-bw=1", "--harmonic-dbc=-60.001", "462813", "462814"},
       "--harmonic-dbc is not a harmonic level above -200 and below 0 dBc, up to 2 decimals: "
       "\"-60.001\""},
      {{"--harmonics=16", "--min-alias-offset=1000", "462813", "462814"},
       "--min-alias-offset limits the nearest rule's harmonic aliases: give --nearest or --hop and "
       "--harmonics"},
      {{"--nearest", "--min-alias-offset=1000", "462813", "462814"},
       "--min-alias-offset limits the nearest rule's harmonic aliases: give --nearest or --hop and "
       "--harmonics"},
      {{"--nearest", "--harmonics=16", "--min-alias-offset=-1", "462813", "462814"},
       "--min-alias-offset is not an offset of 0 Hz or more, up to 6 decimals: \"-1\""},
      {{"--nearest", "--harmonics=16", "--min-alias-offset=1.0000001", "462813", "462814"},
       "--min-alias-offset is not an offset of 0 Hz or more, up to 6 decimals: \"1.0000001\""},
      {{"--nearest", "--harmonics=16", "--loop-bw=1", "--max-loop-spur=-80", "462813", "462814"},
       "--max-loop-spur limits the nearest rule's in-loop spur: give --nearest or --hop, "
       "--phase-bits and --loop-bw"},
      {{"--format=c", "--harmonics=16", "462813", "462814"},
       "--harmonics adds CSV columns, and a C table has none for them"},
      {{"--harmonics=16", "--calibrate", "-"},
       "--calibrate writes rows of its own: no --harmonics"},
      {{"--harmonics=16", "--loop-bw=10000", "462813", "462814"},
       "--loop-bw is used by --phase-bits, --harmonic-dbc or --settle: give one, or no --loop-bw"},
      {{"--nearest", "--harmonics=16", "--min-alias-offset=100", "--loop-bw=10000", "462813",
        "462814"},
       "--loop-bw is used by --phase-bits, --harmonic-dbc or --settle: give one, or no --loop-bw"},
      {{"--nearest", "--harmonics=16", "--min-alias-offset=100", "--calibrate", "-"},
       "--calibrate fits the plans of the rule alone: readings planned under --min-alias-offset "
       "cannot be fitted"},
  };
  // --harmonics alone makes no use of the bandwidth, and neither does --min-alias-offset, so a
  // --loop-bw given with just these is refused and not silently ignored. That message differs from
  // the one for --loop-bw with none of its companions. --max-loop-spur is refused with --harmonics
  // in place of --phase-bits: aliases do not stand in for a phase width.
  expect_errors(cases);
}

// A full set of alias options, accepted without --phase-bits.
TEST(SweepArgs, AliasOptions) {
  // -60.25 and 20000.5 are exact in binary, so the equality checks below involve no rounding.
  const sweep_args aliases =
      parse_sweep_args({"--nearest", "--harmonics=16", "--loop-bw=10000", "--harmonic-dbc=-60.25",
                        "--min-alias-offset=20000.5", "462813", "462814"});
  // Streams the parser's message, since a wrong action alone would not say what was refused.
  ASSERT_EQ(aliases.action, sweep_action::band) << aliases.error;
  EXPECT_EQ(aliases.spurs.harmonics, 16);
  // 0 means no phase width was given. It cannot be mistaken for a width, as --phase-bits starts at
  // 1.
  EXPECT_EQ(aliases.spurs.phase_bits, 0);
  EXPECT_EQ(aliases.spurs.loop_bw_hz, 10000.0);
  EXPECT_EQ(aliases.spurs.harmonic_dbc, -60.25);
  EXPECT_EQ(aliases.spurs.min_alias_offset_hz, 20000.5);
  // A C table takes them where the limit changes its rows.
  EXPECT_EQ(parse_sweep_args({"--format=c", "--nearest", "--harmonics=64", "--min-alias-offset=0",
                              "462813", "462814"})
                .action,
            sweep_action::band);
}

// Accepted phase spur options: what an absent option leaves behind, then the largest and smallest
// values and leading zeros.
TEST(SweepArgs, SpurOptions) {
  // The baseline, a band with no spur options.
  const sweep_args none = parse_sweep_args({"462813", "462814"});
  EXPECT_EQ(none.spurs.phase_bits, 0);
  EXPECT_FALSE(none.spurs.loop_bw_hz.has_value());
  const sweep_args spurs =
      parse_sweep_args({"--phase-bits", "14", "--loop-bw=20000.5", "462813", "462814"});
  ASSERT_EQ(spurs.action, sweep_action::band);
  EXPECT_EQ(spurs.spurs.phase_bits, 14);
  EXPECT_EQ(spurs.spurs.loop_bw_hz, 20000.5);
  // Absence is an empty optional and not a number, because a level may be negative or positive, as
  // the last check of this test shows.
  EXPECT_FALSE(spurs.spurs.max_loop_spur.has_value());
  // Six decimals, correctly rounded: one division of exact doubles.
  EXPECT_EQ(parse_sweep_args({"--phase-bits=1", "--loop-bw=0.000001", "462813", "462814"})
                .spurs.loop_bw_hz,
            1e-6);
  // The largest bandwidth, nine digits before the point and six after. Scaled by a million it is
  // 999999999999999, below 2 to the 53rd, so a double still holds it exactly before the division.
  EXPECT_EQ(parse_sweep_args({"--phase-bits=32", "--loop-bw=999999999.999999", "462813", "462814"})
                .spurs.loop_bw_hz,
            999999999.999999);
  // Leading zeros count as nothing, as in any number.
  EXPECT_EQ(parse_sweep_args({"--phase-bits=14", "--loop-bw=0000000001", "462813", "462814"})
                .spurs.loop_bw_hz,
            1.0);
  // Twelve digits before the point, but three are leading zeros, which leaves the nine that are
  // allowed.
  EXPECT_EQ(
      parse_sweep_args({"--phase-bits=14", "--loop-bw=000999999999.999999", "462813", "462814"})
          .spurs.loop_bw_hz,
      999999999.999999);
  // The minus sign is read first and the zeros after it are skipped, so the value is -100.5. Its
  // dash does not make it an option, because --max-loop-spur has already claimed the next word.
  EXPECT_EQ(parse_sweep_args({"--nearest", "--phase-bits=14", "--loop-bw=20000", "--max-loop-spur",
                              "-00000000000100.5", "462813", "462814"})
                .spurs.max_loop_spur,
            -100.5);
  // A C table accepts the spur options here, though "--format=c --phase-bits=14" alone is refused:
  // the limit changes which plans are chosen and not just the columns.
  const sweep_args limited =
      parse_sweep_args({"--nearest", "--phase-bits=14", "--loop-bw=20000", "--max-loop-spur=-92.25",
                        "--format=c", "--list", "-"});
  ASSERT_EQ(limited.action, sweep_action::list);
  EXPECT_EQ(limited.spurs.max_loop_spur, -92.25);
  // A level above zero is written without a sign. "+5" is refused in SpurOptionErrors.
  EXPECT_EQ(parse_sweep_args({"--nearest", "--phase-bits=14", "--loop-bw=20000", "--max-loop-spur",
                              "3", "462813", "462814"})
                .spurs.max_loop_spur,
            3.0);
}

// The rest of the accepted grammar: order of words, short forms, defaults, and how --help and
// --version outrank other words.
TEST(SweepArgs, Options) {
  const sweep_args list = parse_sweep_args({"--quiet", "--format", "c", "--list", "-"});
  ASSERT_EQ(list.action, sweep_action::list);
  EXPECT_EQ(list.list, "-");
  EXPECT_EQ(list.format, sweep_format::c);
  EXPECT_TRUE(list.quiet);
  // Options may stand between FROM and TO. The words before and after "--" form one sequence, so
  // 462813, 462814 and 2 become FROM, TO and STEP.
  const sweep_args band = parse_sweep_args({"462813", "--format=csv", "462814", "--", "2"});
  ASSERT_EQ(band.action, sweep_action::band);
  EXPECT_EQ(band.format, sweep_format::csv);
  EXPECT_FALSE(band.quiet);
  EXPECT_EQ(band.step, 2);
  const sweep_args dashed = parse_sweep_args({"--list", "--quiet"}); // a file named --quiet
  ASSERT_EQ(dashed.action, sweep_action::list);
  EXPECT_EQ(dashed.list, "--quiet");
  // A word used up as a value is not read again as an option.
  EXPECT_FALSE(dashed.quiet);
  // An option's value is the next argument, whatever it looks like.
  for (const char* word : {"--help", "--version", "-h", "-"}) {
    const sweep_args named = parse_sweep_args({"--list", word});
    // --help is a request for help only where an option is expected. As the value of --list it is
    // a file name.
    ASSERT_EQ(named.action, sweep_action::list) << word;
    EXPECT_EQ(named.list, word);
  }
  // A short option's value may be joined to it with no "=", so "-ofile.csv" names file.csv.
  const sweep_args short_forms = parse_sweep_args({"-q", "-ofile.csv", "462813", "462814"});
  ASSERT_EQ(short_forms.action, sweep_action::band);
  EXPECT_TRUE(short_forms.quiet);
  EXPECT_EQ(short_forms.output, "file.csv");
  EXPECT_EQ(parse_sweep_args({"-o", "-", "462813", "462814"}).output, "-");
  // What follows "=" is taken whole, space included.
  EXPECT_EQ(parse_sweep_args({"--output=a b", "462813", "462814"}).output, "a b");
  const sweep_args named = parse_sweep_args({"--format=c", "--name", "hop_table", "--list", "-"});
  EXPECT_EQ(named.name, "hop_table");
  // The table's name when --name is absent.
  EXPECT_EQ(parse_sweep_args({"--format=c", "--list", "-"}).name, "synthplan_rows");
  // Help is given although an unknown option follows it.
  EXPECT_EQ(parse_sweep_args({"-h", "--bogus"}).action, sweep_action::help);
  EXPECT_EQ(parse_sweep_args({"-j", "9", "462813", "462814"}).jobs, 9u);
  EXPECT_EQ(parse_sweep_args({"--jobs=1", "462813", "462814"}).jobs, 1u);
  // 0 can stand for no choice because "-j 0" is refused, so it cannot come from the command line.
  EXPECT_EQ(parse_sweep_args({"462813", "462814"}).jobs, 0u); // as many as the CPUs
  // A bad value earlier on the line does not stop --version from being honoured.
  EXPECT_EQ(parse_sweep_args({"--format", "xml", "--version"}).action, sweep_action::version);
  // Help wins over version even when version comes first.
  EXPECT_EQ(parse_sweep_args({"--version", "--help"}).action, sweep_action::help);
}

// Values at the edges of the range that must be accepted, next to the refusals in Errors.
TEST(SweepArgs, Ranges) {
  // The widest band there is. One less for FROM or one more for TO is an error.
  const sweep_args whole = parse_sweep_args({"462813", "2147483647"});
  ASSERT_EQ(whole.action, sweep_action::band);
  EXPECT_EQ(whole.from, 462'813);
  EXPECT_EQ(whole.to, 2'147'483'647);
  EXPECT_EQ(whole.step, 1);
  // Leading zeros do not make a number octal: 0000500000 is five hundred thousand. A STEP beyond
  // the highest frequency is accepted, where a TO of that size is refused.
  const sweep_args stepped = parse_sweep_args({"0000500000", "600000", "99999999999999999999"});
  ASSERT_EQ(stepped.action, sweep_action::band);
  EXPECT_EQ(stepped.from, 500'000);
  // The exact value is left open. Being above 2147483647 is enough, as even the widest band spans
  // only 2147483647 - 462813 = 2147020834 Hz, so a second step cannot fit in it.
  EXPECT_GT(stepped.step, 2'147'483'647);
  // "1" is a lone word and below the lowest frequency, yet neither is reported once --help is
  // present.
  EXPECT_EQ(parse_sweep_args({"1", "--help"}).action, sweep_action::help);
}

// Each board option changes its own field and leaves the others at the nominal values. --clock and
// --ppb are two ways to set the same clock.
TEST(SweepArgs, Boards) {
  // The expected boards list their fields in order: clock in millihertz, base, r1, center and
  // bandwidth. A change to the order of the fields in board would need these rows changed too.
  const struct {
    std::vector<std::string_view> args;
    // --ppb scales the nominal 80000000000 mHz: 2 parts per billion add 160, and -1250 take away
    // 100000, which gives 79999900000. --clock fills its decimals up to three places, so
    // 79999999.9 is 79999999900 mHz and not 79999999009.
    board expected;
  } cases[] = {
      {{"--clock", "80000000.16"}, {80'000'000'160, 10'644'691, 23, 10'700, 110}},
      {{"--clock=79999999.9"}, {79'999'999'900, 10'644'691, 23, 10'700, 110}},
      {{"--clock", "1000000", "--base", "400000"}, {1'000'000'000, 400'000, 23, 10'700, 110}},
      {{"--ppb", "2"}, {80'000'000'160, 10'644'691, 23, 10'700, 110}},
      {{"--ppb=-1250"}, {79'999'900'000, 10'644'691, 23, 10'700, 110}},
      {{"--ppb", "+0"}, nominal_board},
      {{"--r1", "46", "--base", "20000000", "--center", "20000", "--bw", "0"},
       {80'000'000'000, 20'000'000, 46, 20'000, 0}},
  };
  for (const auto& c : cases) {
    // A copy, since the row is const and words are added to it.
    std::vector<std::string_view> args = c.args;
    // Completes the command with a list and not a band, so no FROM is given that could fall below
    // the lowest frequency of an unusual board.
    args.insert(args.end(), {"--list", "-"});
    const sweep_args parsed = parse_sweep_args(args);
    ASSERT_EQ(parsed.action, sweep_action::list) << parsed.error;
    // The first word of the row names it. No row here is empty, so args[0] exists.
    EXPECT_EQ(parsed.plan_board.ddsclk_millihertz, c.expected.ddsclk_millihertz) << c.args[0];
    EXPECT_EQ(parsed.plan_board.ddsbase, c.expected.ddsbase);
    EXPECT_EQ(parsed.plan_board.r1, c.expected.r1);
    EXPECT_EQ(parsed.plan_board.ddscenter, c.expected.ddscenter);
    EXPECT_EQ(parsed.plan_board.ddsbw, c.expected.ddsbw);
    // What counts is the resulting board, not whether an option was given: "--ppb +0" still yields
    // the nominal one.
    EXPECT_EQ(is_nominal(parsed.plan_board), is_nominal(c.expected));
  }
  const sweep_args plain = parse_sweep_args({"--in-band", "462813", "462814"});
  EXPECT_TRUE(is_nominal(plain.plan_board));
  EXPECT_TRUE(plain.in_band);
}

// Refused board options. Many rows use 1 and 2 as the band, which is below the lowest frequency,
// so they also show that board options are judged before the range.
TEST(SweepArgs, BoardErrors) {
  // The clock rows miss the limits by one millihertz, 999999.999 and 4294967296. For --ppb,
  // -987500000 would bring 80 MHz down to exactly 1000000 Hz, so one part more falls outside. The
  // limits of --base follow from the board: r1 + 1 = 24, and 80000000 / 2 - 1 = 39999999. --ppb
  // takes a sign but --r1 does not, so "-1" there is a format error and not a range error.
  const args_case cases[] = {
      {{"--clock", "80e6", "1", "2"}, "--clock is not hertz with up to three decimals: \"80e6\""},
      {{"--clock", "80000000.1234", "1", "2"},
       "--clock is not hertz with up to three decimals: \"80000000.1234\""},
      {{"--clock", "80000000.", "1", "2"},
       "--clock is not hertz with up to three decimals: \"80000000.\""},
      {{"--clock", "999999.999", "1", "2"},
       "--clock puts the clock outside 1000000 to 4294967295.999 Hz"},
      {{"--clock", "4294967296", "1", "2"},
       "--clock puts the clock outside 1000000 to 4294967295.999 Hz"},
      {{"--clock", "99999999999999999999", "1", "2"},
       "--clock puts the clock outside 1000000 to 4294967295.999 Hz"},
      {{"--ppb", "1.5", "1", "2"}, "--ppb is not a whole number: \"1.5\""},
      {{"--ppb", "-987500001", "1", "2"},
       "--ppb puts the clock outside 1000000 to 4294967295.999 Hz"},
      {{"--ppb", "1", "--clock", "80000000", "1", "2"}, "--clock and --ppb cannot both be given"},
      {{"--r1", "0", "1", "2"}, "--r1 is outside 1 to 65535"},
      {{"--r1", "65536", "1", "2"}, "--r1 is outside 1 to 65535"},
      {{"--r1", "-1", "1", "2"}, "--r1 is not plain decimal digits: \"-1\""},
      {{"--base", "23", "1", "2"},
       "--base is outside 24 to 39999999 Hz (above r1, below half the clock)"},
      {{"--base", "40000000", "1", "2"},
       "--base is outside 24 to 39999999 Hz (above r1, below half the clock)"},
      {{"--center", "2147483648", "1", "2"}, "--center is above 2147483647 kHz"},
      {{"--bw", "x", "1", "2"}, "--bw is not plain decimal digits: \"x\""},
      {{"--in-band", "--format", "c", "1", "2"},
       "--in-band adds a CSV column, and a C table has none for it"},
      // Each board's own lowest frequency with a plan.
      {{"--r1", "46", "231406", "300000"}, "no plan exists below 231407 Hz"},
      {{"--ppb", "0", "462812", "462812"}, "no plan exists below 462813 Hz"},
  };
  // The lowest frequency moves with the board. The two in the last rows agree with base / r1
  // rounded up: 10644691 / 23 = 462812.65 gives 462813, and 10644691 / 46 = 231406.33 gives
  // 231407.
  expect_errors(cases);
}

// table_words drops the options that affect how a run goes and not which rows it makes: jobs,
// quiet and output. Two runs that differ in these alone then record the same words.
TEST(SweepArgs, TheTableRecordsOnlyWhatMakesIt) {
  // An option with a separate value loses both words, as "-o" with "t.h", and a joined form such
  // as "-ow.h" loses one. Filtering has to follow the same grammar as parsing: after "--" the word
  // "-j" stays, and in the last row --list claims "-j", which is kept, while "-o" claims "-q" and
  // both go.
  const struct {
    std::vector<std::string_view> args, kept;
  } cases[] = {
      {{"-j", "8", "--format", "c", "1", "2"}, {"--format", "c", "1", "2"}},
      {{"-j8", "--jobs=3", "-q", "--quiet", "--format=c", "1", "2"}, {"--format=c", "1", "2"}},
      {{"-o", "t.h", "--output", "u.h", "--output=v.h", "-ow.h", "--format", "c", "--name", "hop",
        "--list", "-"},
       {"--format", "c", "--name", "hop", "--list", "-"}},
      {{"--format", "c", "--ppb", "-3", "--", "-j", "2"},
       {"--format", "c", "--ppb", "-3", "--", "-j", "2"}},
      // A value that looks like an option is the option's value.
      {{"--format", "c", "--list", "-j", "-o", "-q"}, {"--format", "c", "--list", "-j"}},
  };
  for (const auto& c : cases) {
    // Order and spelling must survive, so "--format=c" stays one word and is not rewritten as two.
    EXPECT_EQ(table_words(c.args), c.kept) << c.args[0];
  }
}

// Which names a C table may have. The accepted names are close to refused ones, so a rule that is
// too broad fails as surely as one that is too narrow.
TEST(SweepArgs, CNames) {
  // The match is on case and on the whole name: "Int" and "booleans" are not keywords, "int32"
  // lacks the _t ending, and "COUNT" lacks the underscore that makes "hop_COUNT" a clash.
  for (const char* name : {"a", "rows_2", "ROWS", "booleans", "Int", "hop", "HOP", "FOO", "FOO_H",
                           "synthplan_rows", "int32", "COUNT", "Size_max"}) {
    // An empty result means the name may be used.
    EXPECT_EQ(c_name_fault(name), "") << name;
  }
  // Shared by the rows for names that would collide with the generated header's own.
  const char* const own_name = "is a name the header itself uses (SYNTHPLAN_..., synthplan_row, "
                               "synthplan_r1_row, ..._COUNT)";
  // Where two rules apply, the rows fix which one speaks: "_Bool" is reported as a keyword
  // although it also starts with an underscore. The _t ending is refused for a made-up name such
  // as "rows_t" as well as for real types. Bytes outside ASCII are not accepted as letters.
  const struct {
    const char* name;
    const char* fault;
  } refused[] = {
      {"", "is not a C identifier, or is a keyword"},
      {"2rows", "is not a C identifier, or is a keyword"},
      {"rows-2", "is not a C identifier, or is a keyword"},
      {"rows.h", "is not a C identifier, or is a keyword"},
      {"r\xc3\xa9", "is not a C identifier, or is a keyword"},
      {"int", "is not a C identifier, or is a keyword"},
      {"static", "is not a C identifier, or is a keyword"},
      {"_Bool", "is not a C identifier, or is a keyword"},
      {"bool", "is not a C identifier, or is a keyword"},
      {"typeof", "is not a C identifier, or is a keyword"},
      {"static_assert", "is not a C identifier, or is a keyword"},
      {"_rows", "is reserved in C (it starts with an underscore)"},
      {"__x", "is reserved in C (it starts with an underscore)"},
      {"_X", "is reserved in C (it starts with an underscore)"},
      {"int32_t", "is a name that <stdint.h> defines or reserves"},
      {"uint_least8_t", "is a name that <stdint.h> defines or reserves"},
      {"rows_t", "is a name that <stdint.h> defines or reserves"},
      {"SIZE_MAX", "is a name that <stdint.h> defines or reserves"},
      {"INT32_MAX", "is a name that <stdint.h> defines or reserves"},
      {"UINT64_C", "is a name that <stdint.h> defines or reserves"},
      {"INT_FAST16_MIN", "is a name that <stdint.h> defines or reserves"},
      {"WCHAR_WIDTH", "is a name that <stdint.h> defines or reserves"},
      {"SYNTHPLAN_ROW_DEFINED", own_name},
      {"SYNTHPLAN_ROWS_H", own_name},
      {"synthplan_row", own_name},
      {"synthplan_r1_row", own_name},
      {"hop_COUNT", own_name},
  };
  for (const auto& r : refused) {
    EXPECT_EQ(c_name_fault(r.name), r.fault) << r.name;
  }
  // The fault is the middle of a sentence: the parser puts "--name" before it and the quoted name
  // after. The band 1 to 2 is below the lowest frequency too, but the name is reported first.
  EXPECT_EQ(parse_sweep_args({"--format", "c", "--name", "int32_t", "1", "2"}).error,
            "synthplan-sweep: --name is a name that <stdint.h> defines or reserves: \"int32_t\"\n");
}

} // namespace
} // namespace synthplan
