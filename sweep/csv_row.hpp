#ifndef SYNTHPLAN_SWEEP_CSV_ROW_HPP
#define SYNTHPLAN_SWEEP_CSV_ROW_HPP

#include <string_view>

#include <synthplan/plan.hpp>

namespace synthplan {

inline constexpr std::string_view csv_header = "desired_hz,ndiv,ftw,ddsout_hz,pllout_hz,error_hz\n";

// Longest row write_csv_row can produce: three integers of at most twenty
// characters, three six-decimal numbers, five commas and the newline.
inline constexpr int csv_row_max = 3 * 20 + 3 * fixed6_max + 6;

// Writes one CSV row of a plan, newline included: desired_hz, ndiv and ftw
// as integers, then ddsout, pllout and pllout - desired with six decimals.
// out must have room for csv_row_max characters; returns the end.
char* write_csv_row(char* out, const plan& p);

} // namespace synthplan

#endif
