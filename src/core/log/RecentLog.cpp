/*
 * Keeps log lines in two queues with separate byte limits: one for every line, and a smaller one
 * for copies of the notable lines, which therefore outlive a flood of routine ones. Both copies of
 * a line share a sequence number, and `recentText` uses it to join the queues without repeating a
 * line. One mutex guards the queues and the numbering; the notable count is atomic, so it can be
 * read without the mutex.
 */
#include "core/log/RecentLog.h"

#include "core/log/Trace.h"

#include <algorithm>
#include <charconv>

namespace bt6::log {
namespace {

constexpr std::size_t allByteLimit = 128 * 1024;
constexpr std::size_t notableByteLimit = 24 * 1024;
// Keeps one frequently repeated code from pushing the other notable lines out.
constexpr std::ptrdiff_t notableLinesPerCode = 24;
constexpr std::size_t textByteLimit = 160 * 1024;
// Set aside in the text budget for the marker line.
constexpr std::size_t markerBytes = 96;
constexpr std::uint16_t markerCode = 0x0A43;
constexpr std::string_view stampSeparator = "  ";

struct CodeRange {
    std::uint16_t first, last;
};

// Both ends are inclusive. Code 0, meaning a line without a trace code, is in no range, so plain
// text is notable.
constexpr CodeRange routineCodes[] = {
    {0x0160, 0x0160}, {0x0340, 0x0343}, {0x0350, 0x0351}, {0x0424, 0x0424}, {0x0501, 0x0508},
    {0x0510, 0x0510}, {0x0520, 0x0520}, {0x0531, 0x0531}, {0x0801, 0x0809}, {0x0810, 0x0814},
    {0x0816, 0x081E}, {0x0820, 0x0821}, {0x0850, 0x0850}, {0x0A21, 0x0A27}, {0x0F01, 0x0F07},
};

bool isRoutine(std::uint16_t code)
{
    return std::ranges::any_of(routineCodes,
                               [=](CodeRange range) { return code >= range.first && code <= range.last; });
}

/// The timestamp with its separator; empty when the line has none.
std::string_view stampOf(std::string_view line)
{
    const auto separator = line.find(stampSeparator);
    return separator == std::string_view::npos ? std::string_view() : line.substr(0, separator + stampSeparator.size());
}

} // namespace

bool isNotableLine(std::string_view line) noexcept
{
    return !isRoutine(traceCodeOf(line));
}

std::uint16_t traceCodeOf(std::string_view line) noexcept
{
    constexpr std::string_view prefix = "D 0x";
    constexpr std::size_t digitCount = 4;

    line.remove_prefix(stampOf(line).size());
    // The search starts after the prefix because "D 0x" itself holds a space. For "D 0x0501 3 -1"
    // the head is "D 0x0501", 8 characters.
    const auto head = line.substr(0, line.find_first_of(" \r\n", prefix.size()));
    if (!head.starts_with(prefix) || head.size() != prefix.size() + digitCount)
        return 0;

    std::uint16_t code = 0;
    const char* end = head.data() + head.size();
    // All four digits must parse: "05G1" stops at the G and gives 0.
    return std::from_chars(end - digitCount, end, code, 16).ptr == end ? code : 0;
}

void RecentLog::Lines::append(RecentLine line, std::size_t byteLimit)
{
    bytes += line.text.size();
    lines.push_back(std::move(line));
    // A single line above the limit stays, alone, until the next one arrives.
    while (bytes > byteLimit && lines.size() > 1)
        erase(lines.begin());
}

void RecentLog::Lines::erase(Iterator line)
{
    bytes -= line->text.size();
    lines.erase(line);
}

RecentLog::Lines::Iterator RecentLog::Lines::firstWithin(std::size_t budgetBytes, Iterator last) const
{
    auto first = last;
    // Stops at the first line that does not fit, even if an older one would, so the result has no
    // gaps. Checking the size first also keeps the unsigned budget from wrapping.
    while (first != lines.begin() && std::prev(first)->text.size() <= budgetBytes)
        budgetBytes -= (--first)->text.size();
    return first;
}

void RecentLog::makeRoomForCode(std::uint16_t code)
{
    // At 24 lines of a code the oldest of them makes way for the new one. Lines with code 0 are
    // bounded by bytes alone.
    if (code != 0 && std::ranges::count(notable.lines, code, &RecentLine::code) >= notableLinesPerCode)
        notable.erase(std::ranges::find(notable.lines, code, &RecentLine::code));
}

void RecentLog::remember(std::string_view line)
{
    const std::scoped_lock locked(mutex);
    RecentLine entry{nextSeq++, std::string(line), traceCodeOf(line)};
    if (!isRoutine(entry.code)) {
        makeRoomForCode(entry.code);
        // Copies the entry, which is still needed for `all` below.
        notable.append(entry, notableByteLimit);
        ++notableCount;
    }
    all.append(std::move(entry), allByteLimit);
}

std::string RecentLog::recentText() const
{
    const std::scoped_lock locked(mutex);
    const auto notableBudget = std::min(notable.bytes, textByteLimit / 2);

    const auto tailEnd = all.lines.end();
    // With 24 KiB of notable lines this leaves 163840 - 96 - 24576 = 139168 bytes, more than the
    // 131072 that `all` is trimmed to.
    const auto tail = all.firstWithin(textByteLimit - markerBytes - notableBudget, tailEnd);
    // With an empty tail, `nextSeq` lies above every stored number, so all notable lines count as
    // older.
    const auto tailSeq = tail == tailEnd ? nextSeq : tail->seq;
    // Finds the first notable line that the tail also covers; the search relies on lines being
    // appended in rising `seq` order.
    const auto olderEnd = std::ranges::lower_bound(notable.lines, tailSeq, {}, &RecentLine::seq);
    const auto older = notable.firstWithin(notableBudget, olderEnd);

    std::string text;
    const auto appendLine = [&](const RecentLine& line) { text += line.text; };
    if (older != olderEnd) {
        std::for_each(older, olderEnd, appendLine);
        // The marker borrows the stamp of the line that follows it. A line starting with "D " has
        // no stamp to borrow.
        if (tail != tailEnd && !tail->text.starts_with("D "))
            text += stampOf(tail->text);
        text += core::formatTraceLine(markerCode, {olderEnd - older, tailEnd - tail}) + '\n';
    }
    std::for_each(tail, tailEnd, appendLine);
    return text;
}

} // namespace bt6::log
