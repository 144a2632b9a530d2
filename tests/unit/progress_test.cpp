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

} // namespace
} // namespace synthplan
