#pragma once

#include "dsp/detect/TrackerRecords.h"

#include <algorithm>
#include <vector>

namespace bt6::dsp {

/// The records of one block. Only `reserve` allocates, and a copy of the list has the same room.
template <typename Record>
class BlockList {
public:
    /// Empties the list and makes room for at least this many.
    void reserve(std::int64_t capacity)
    {
        slots.resize(std::max<std::int64_t>(capacity, std::ssize(slots)));
        clear();
    }

    void clear() noexcept { count = 0; }

    /// The stored record, or null when the list is full.
    Record* add(const Record& record) noexcept { return count < slots.size() ? &(slots[count++] = record) : nullptr; }

    Record* newest() noexcept { return count > 0 ? &slots[count - 1] : nullptr; }
    std::span<const Record> view() const noexcept { return std::span(slots).first(count); }

private:
    std::vector<Record> slots;
    std::size_t count = 0;
};

/// The captures of one block, each with a copy of its window.
class CaptureList {
public:
    void reserve(std::int64_t capacity)
    {
        records.reserve(capacity);
        windows.resize(std::max<std::int64_t>(capacity, std::ssize(windows)));
    }

    void clear() noexcept { records.clear(); }

    /// Does nothing when the list is full.
    void add(const CaptureRecord& record) noexcept
    {
        if (CaptureRecord* stored = records.add(record)) {
            auto& copy = windows[records.view().size() - 1];
            std::ranges::copy(record.window, copy.begin());
            stored->window = copy;
        }
    }

    std::span<const CaptureRecord> view() const noexcept { return records.view(); }

private:
    BlockList<CaptureRecord> records;
    std::vector<std::array<float, captureLength>> windows;
};

} // namespace bt6::dsp
