#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

namespace bt6::log {

/// The trace code that a line carries after its timestamp; 0 when it has none.
std::uint16_t traceCodeOf(std::string_view line) noexcept;

/// Not a routine trace line: it counts towards `notableLineCount` and may become a crash breadcrumb.
bool isNotableLine(std::string_view line) noexcept;

/// The newest log lines in bounded memory, with the notable ones kept longer than the chatter. Any thread.
class RecentLog {
public:
    void remember(std::string_view line);

    /// The notable lines that are older than the tail, a marker line, then the tail; 160 KiB at most.
    std::string recentText() const;

    std::uint64_t notableLineCount() const noexcept { return notableCount; }

private:
    struct RecentLine {
        std::uint64_t seq;
        std::string text;
        std::uint16_t code;
    };

    struct Lines {
        using Iterator = std::deque<RecentLine>::const_iterator;

        /// The newest line always stays.
        void append(RecentLine line, std::size_t byteLimit);
        void erase(Iterator line);

        /// The oldest line from which on everything before `last` fits the budget.
        Iterator firstWithin(std::size_t budgetBytes, Iterator last) const;

        std::deque<RecentLine> lines;
        std::size_t bytes = 0;
    };

    void makeRoomForCode(std::uint16_t code);

    mutable std::mutex mutex;
    Lines all, notable;
    std::uint64_t nextSeq = 0;
    std::atomic<std::uint64_t> notableCount{0};
};

} // namespace bt6::log
