#ifndef SYNTHPLAN_CLI_READ_NOTE_HPP
#define SYNTHPLAN_CLI_READ_NOTE_HPP

#include <cstdint>
#include <string>
#include <string_view>

namespace synthplan {

// What the command read from an argument that held more than the digits it
// read, for the end of the no-plan message: ' (read "55MHz" as 55 Hz; give
// whole hertz, as 55000000)', the suggestion where the argument is a number
// with decimals, an exponent or a unit (Hz, kHz, MHz, GHz) that makes whole
// hertz in range; for "-h" a pointer to --help; "" where the argument was
// its digits alone (with the blanks and sign parse_desired skips), or empty.
std::string read_note(std::string_view argument, std::int32_t desired);

} // namespace synthplan

#endif
