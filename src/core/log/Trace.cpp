/*
 * Renders a trace event as one line of text: the code, its numbers, each after a space, and an
 * optional note after a bar. No line feed is added; that is left to the caller.
 */
#include "core/log/Trace.h"

#include <charconv>
#include <cstdio>

namespace bt6::core {

std::string& appendTraceCode(std::string& text, std::uint16_t code)
{
    char head[16];
    // Always four digits, zero-padded, which `traceCodeOf` needs to recognise the code.
    std::snprintf(head, sizeof head, "D 0x%04X", code);
    return text += head;
}

std::string& appendStateValue(std::string& text, diag::TraceValue value)
{
    // The same text as "%.6g", but a host's locale cannot turn the point into a comma.
    constexpr int significantDigits = 6;
    // Ample for either form: a 64-bit integer takes at most 20 characters, so the result's error
    // code needs no check.
    char digits[32];
    const auto written = value.isReal ? std::to_chars(digits, std::end(digits), value.real, std::chars_format::general,
                                                      significantDigits)
                                      : std::to_chars(digits, std::end(digits), value.integer);
    return text.append(" ").append(digits, written.ptr);
}

std::string formatTraceLine(std::uint16_t code, const diag::TraceArgs& args, std::string_view note)
{
    std::string line;
    appendTraceCode(line, code);
    for (const auto value : args.values())
        appendStateValue(line, value);
    if (!note.empty())
        line.append(" | ").append(note);
    return line;
}

} // namespace bt6::core
