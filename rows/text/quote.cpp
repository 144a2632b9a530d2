/*
 * Builds the quoted text byte by byte, escaping whatever is not plain printable ASCII.
 */
#include "rows/text/quote.hpp"

namespace synthplan {

std::string quoted(std::string_view text, bool shortened) {
  std::string shown = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      shown += '\\';
      shown += c;
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (byte < 0x20 || byte >= 0x7f) {
      // The unsigned byte keeps both indexes within 0 to 15, even where char is signed: 0xe9 gives
      // 14 and 9, "\xe9".
      constexpr char hex[] = "0123456789abcdef";
      shown += "\\x";
      shown += hex[byte >> 4];
      shown += hex[byte & 15];
    } else {
      shown += c;
    }
  }
  shown += shortened ? "\"..." : "\"";
  return shown;
}

} // namespace synthplan
