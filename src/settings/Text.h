#pragma once

// Text helpers of the settings file and of the show's text cells: lines, the
// trimming of blanks, positions counted in characters and the numbers a text
// holds. Text is UTF-8; a byte that does not belong to a valid UTF-8
// sequence counts as one character of its own, so any bytes can be read and
// no sequence is ever split.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace settings {

// Calls f(line, number) for each line (number from 1) until f returns false.
// A line ends at CR LF, at a lone LF or at a lone CR; a last line without
// an end is still a line, and an empty file has none.
template <typename F> void forEachLine(std::string_view bytes, F&& f)
{
    std::size_t start = 0;
    int number = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        std::size_t next = end;
        if (end == std::string_view::npos) {
            end = bytes.size();
            next = end;
        } else if (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') {
            next = end + 2;
        } else {
            next = end + 1;
        }
        if (!f(bytes.substr(start, end - start), ++number))
            return;
        start = next;
    }
}

// The text with leading and trailing spaces (0x20 only) removed.
std::string_view trimmedOfSpaces(std::string_view text);

// Byte offset just past the character that starts at byte offset i.
std::size_t characterEnd(std::string_view text, std::size_t i);

// At most count characters of text, beginning with character first
// (counted from 1); empty when the text has fewer characters.
std::string_view characters(std::string_view text, std::size_t first, std::size_t count);

// What counts as a number in a text, for both conversions below: spaces
// around it are ignored; the number is an optional sign, digits with an
// optional fraction and an optional decimal exponent ("-2", "7.5", ".5",
// "5.", "1e3", "25E-1"). Anything else, or an empty text, is no number.

// The whole number a text holds, rounded to the nearest (half to even);
// empty when the text is no number or the result lies outside [min, max].
std::optional<std::int64_t> roundedInteger(std::string_view text, std::int64_t min, std::int64_t max);

// The number a text holds, as the nearest double, read the same in every
// locale; empty when the text is no number or the number is too large for a
// double. A number too small for one is 0.
std::optional<double> numberOf(std::string_view text);

} // namespace settings
