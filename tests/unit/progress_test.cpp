// The progress line of a long sweep: its text and pace with a clock the
// test sets.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "sweep/progress.hpp"

namespace synthplan {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const progress_meter::clock::time_point start{seconds(1000)};

TEST(ProgressMeter, QuietForASecondThenFourTimesASecondAtMost) {
  progress_meter meter(start, 4000, 0);
  EXPECT_EQ(meter.clear(), ""); // nothing drawn, nothing to clear
  EXPECT_EQ(meter.update(start + milliseconds(999), 900, 0), "");
  EXPECT_EQ(meter.update(start + seconds(1), 1000, 0),
            "\r1000 of 4000 rows, 25.0%, 1000 rows/s, 0:03 left");
  EXPECT_EQ(meter.update(start + milliseconds(1249), 1249, 0), "");
  // A shorter line is padded over the longer one before it.
  EXPECT_EQ(meter.update(start + seconds(2), 1500, 0),
            "\r1500 of 4000 rows, 37.5%, 750 rows/s, 0:03 left ");
  EXPECT_EQ(meter.update(start + seconds(3), 3990, 0),
            "\r3990 of 4000 rows, 99.8%, 1330 rows/s, 0:00 left");
  const std::string blank(std::string("3990 of 4000 rows, 99.8%, 1330 rows/s, 0:00 left").size(),
                          ' ');
  EXPECT_EQ(meter.clear(), "\r" + blank + "\r");
  EXPECT_EQ(meter.clear(), "");
}

TEST(ProgressMeter, ListsShowTheShareOfTheFileOrJustTheRate) {
  progress_meter sized(start, 0, 1000);
  EXPECT_EQ(sized.update(start + seconds(2), 50, 100),
            "\r50 rows, 10.0% of the list, 25 rows/s, 0:18 left");
  progress_meter unsized(start, 0, 0);
  EXPECT_EQ(unsized.update(start + seconds(2), 50, 100), "\r50 rows, 25 rows/s");
  // Hours left.
  progress_meter band(start, 2'146'000'000, 0);
  EXPECT_EQ(band.update(start + seconds(10), 2'000'000, 0),
            "\r2000000 of 2146000000 rows, 0.1%, 200000 rows/s, 2:58:40 left");
}

TEST(ProgressMeter, RedrawnAtAQuarterSecondExactlyAndCutAt79Columns) {
  progress_meter meter(start, 4000, 0);
  ASSERT_NE(meter.update(start + seconds(1), 1000, 0), "");
  EXPECT_EQ(meter.update(start + milliseconds(1249), 1100, 0), "");
  EXPECT_NE(meter.update(start + milliseconds(1250), 1200, 0), "");
  // Numbers too long for a line: cut to 79 columns after the carriage return.
  const std::uint64_t most = ~std::uint64_t{0};
  progress_meter wide(start, most, 0);
  const std::string_view line = wide.update(start + seconds(1), most - 1, 0);
  EXPECT_EQ(line.size(), 1u + 79u);
  EXPECT_EQ(line.substr(0, 25), "\r18446744073709551614 of ");
}

TEST(ProgressMeter, TheTimeLeftPastAnHourAndWithNothingDone) {
  // 1 of 3601 rows in a second: 3600 s left, 1:00:00, not 0:00:00.
  progress_meter hour(start, 3601, 0);
  EXPECT_EQ(hour.update(start + seconds(1), 1, 0),
            "\r1 of 3601 rows, 0.0%, 1 rows/s, 1:00:00 left");
  // 59:59 below it.
  progress_meter just_under(start, 3600, 0);
  EXPECT_EQ(just_under.update(start + seconds(1), 1, 0),
            "\r1 of 3600 rows, 0.0%, 1 rows/s, 59:59 left");
  // Nothing done yet: no time left to show.
  progress_meter idle(start, 100, 0);
  EXPECT_EQ(idle.update(start + seconds(2), 0, 0), "\r0 of 100 rows, 0.0%, 0 rows/s");
}

TEST(ProgressMeter, TheEndOfALineCutAt79Columns) {
  // A line of more than 79 characters loses its end, not its start.
  const std::uint64_t most = ~std::uint64_t{0};
  progress_meter wide(start, most, 0);
  const std::string line(wide.update(start + seconds(1), most - 1, 0));
  ASSERT_EQ(line.size(), 80u);
  EXPECT_EQ(line,
            "\r18446744073709551614 of 18446744073709551615 rows, 100.0%, 18446744073709551616");
}

} // namespace
} // namespace synthplan
