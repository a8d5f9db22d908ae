#pragma once

#include "midi/time/Tempo.h"

#include <compare>
#include <memory>
#include <vector>

namespace bt6::midi {

using HostTempoChunk = std::vector<TempoSegment>;

/// Tempo segments in start order, in chunks that copies of the list share until one of them writes.
///
/// Copying is cheap, a change copies only the chunks it touches, and a look-up is two short binary searches.
/// One thread writes a list; its copies may be read anywhere meanwhile.
class TempoChunkList {
public:
    /// Any change of the list invalidates it.
    struct Position {
        std::size_t chunk = 0, index = 0;

        auto operator<=>(const Position&) const = default;
    };

    std::size_t size() const noexcept { return segmentCount; }
    bool empty() const noexcept { return segmentCount == 0; }
    std::size_t chunkCount() const noexcept { return chunks.size(); }
    const HostTempoChunk& chunk(std::size_t index) const noexcept { return *chunks[index]; }

    Position first() const noexcept { return {}; }
    Position pastLast() const noexcept { return {chunks.size(), 0}; }
    Position next(Position at) const noexcept;
    Position previous(Position at) const noexcept;
    const TempoSegment& operator[](Position at) const noexcept { return chunk(at.chunk)[at.index]; }

    Position firstAtOrAfter(double sample) const noexcept;
    Position firstAfter(double sample) const noexcept;

    /// The segment in force; the first one also holds before its start.
    Position locate(double sample) const noexcept;
    Position locatePpq(double ppq) const noexcept;

    void forEach(auto&& visit) const
    {
        for (const auto& segments : chunks)
            for (const auto& segment : *segments)
                visit(segment);
    }

    TempoSegment& writable(Position at) { return writableChunk(at.chunk)[at.index]; }
    void insertAt(Position at, const TempoSegment& segment);
    void append(const TempoSegment& segment) { insertAt(pastLast(), segment); }

    /// Up to, but without, `to`.
    void eraseRange(Position from, Position to);
    void erase(Position at) { eraseRange(at, next(at)); }

private:
    /// The first segment for which `isBefore` no longer holds.
    Position partitionPoint(auto isBefore) const noexcept;
    Position previousOrFirst(Position at) const noexcept { return at == first() ? at : previous(at); }

    HostTempoChunk& writableChunk(std::size_t index);
    void eraseInChunk(std::size_t index, std::size_t from, std::size_t to);
    void rebalance(std::size_t index);
    bool joinWithNext(std::size_t index);

    std::vector<std::shared_ptr<HostTempoChunk>> chunks; ///< none is empty
    std::size_t segmentCount = 0;
};

} // namespace bt6::midi
