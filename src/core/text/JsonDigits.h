#pragma once

#include <string_view>

namespace bt6::core {

/// JUCE's JSON parser adds up an integer's digits in 64 bits and overflows past 18 of them, or past 12 after a
/// minus sign, whose next character it takes as a digit whatever it is (and its UTF-8 decoder makes digits of some
/// invalid bytes); it reads a fraction's or an exponent's digits into an int, which overflows past 9. True for text
/// that is not valid UTF-8, or has such a run of digits where a number could start: such text must not reach that
/// parser. Digits inside a quoted string are no number to it, and a run counts only where a number could start,
/// so a folder or a name with a long run of digits in it is read. Any thread.
bool mayHoldOverlongNumber(std::string_view text);

} // namespace bt6::core
