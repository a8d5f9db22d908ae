/*
 * Stores ordered segments in shared chunks and copies a chunk only when it is about to change
 * while another list still holds it. Look-ups search the chunks by their last segment and then
 * search inside one chunk. Insertion splits a chunk that grows too large, and erasure drops or
 * joins those that become too small. No chunk may stay empty, because stepping and searching both
 * rely on a last segment.
 */
#include "midi/time/TempoChunkList.h"

namespace bt6::midi {
namespace {

constexpr std::size_t smallestChunk = 64, usualChunk = 256, largestChunk = 512;

} // namespace

using Position = TempoChunkList::Position;

Position TempoChunkList::next(Position at) const noexcept
{
    // Stepping on from the last segment gives index 0 of the chunk after the last, which equals
    // `pastLast()`.
    return at.index + 1 < chunk(at.chunk).size() ? Position{at.chunk, at.index + 1} : Position{at.chunk + 1, 0};
}

Position TempoChunkList::previous(Position at) const noexcept
{
    return at.index > 0 ? Position{at.chunk, at.index - 1} : Position{at.chunk - 1, chunk(at.chunk - 1).size() - 1};
}

Position TempoChunkList::partitionPoint(auto isBefore) const noexcept
{
    // `isBefore` must hold for a leading run of segments and for none after it. The chunk found
    // ends with a segment for which it fails, so the search inside always finds one.
    const auto holder = std::ranges::partition_point(chunks, [&](const auto& c) { return isBefore(c->back()); });
    if (holder == chunks.end())
        return pastLast();
    const auto& segments = **holder;
    return {static_cast<std::size_t>(holder - chunks.begin()),
            static_cast<std::size_t>(std::ranges::partition_point(segments, isBefore) - segments.begin())};
}

Position TempoChunkList::firstAtOrAfter(double sample) const noexcept
{
    return partitionPoint([=](const TempoSegment& segment) { return segment.startSample < sample; });
}

Position TempoChunkList::firstAfter(double sample) const noexcept
{
    return partitionPoint([=](const TempoSegment& segment) { return segment.startSample <= sample; });
}

Position TempoChunkList::locate(double sample) const noexcept
{
    return previousOrFirst(firstAfter(sample));
}

Position TempoChunkList::locatePpq(double ppq) const noexcept
{
    return previousOrFirst(partitionPoint([=](const TempoSegment& segment) { return segment.startPpq <= ppq; }));
}

HostTempoChunk& TempoChunkList::writableChunk(std::size_t index)
{
    // Taking a reference of our own orders this thread after the last reader that let the chunk go.
    const auto shared = chunks[index];
    // The list and `shared` account for two references, so a third means that a copy of the list
    // uses the chunk.
    if (shared.use_count() > 2)
        chunks[index] = std::make_shared<HostTempoChunk>(*shared);
    return *chunks[index];
}

void TempoChunkList::insertAt(Position at, const TempoSegment& segment)
{
    if (at == pastLast()) {
        // Appending fills chunks only to 256, which leaves them room for later insertions before
        // they split.
        if (chunks.empty() || chunks.back()->size() >= usualChunk)
            chunks.push_back(std::make_shared<HostTempoChunk>());
        at = {chunks.size() - 1, chunks.back()->size()};
    }

    auto& segments = writableChunk(at.chunk);
    segments.insert(segments.begin() + at.index, segment);
    ++segmentCount;

    // At 513 segments, 256 stay and 257 move to a new chunk. `segments` stays valid meanwhile,
    // since inserting into `chunks` moves only pointers.
    if (segments.size() > largestChunk) {
        chunks.insert(chunks.begin() + at.chunk + 1,
                      std::make_shared<HostTempoChunk>(segments.begin() + usualChunk, segments.end()));
        segments.resize(usualChunk);
    }
}

void TempoChunkList::eraseRange(Position from, Position to)
{
    if (from >= to)
        return;

    if (from.chunk == to.chunk) {
        eraseInChunk(from.chunk, from.index, to.index);
    } else {
        eraseInChunk(from.chunk, from.index, chunk(from.chunk).size());
        // When `to` is `pastLast()` there is no such chunk, but the range is empty and
        // `eraseInChunk` returns before it touches one.
        eraseInChunk(to.chunk, 0, to.index);
        for (auto between = from.chunk + 1; between < to.chunk; ++between)
            segmentCount -= chunk(between).size();
        chunks.erase(chunks.begin() + from.chunk + 1, chunks.begin() + to.chunk);
        // The later chunk is handled first, because removing or joining it leaves the index of the
        // earlier one valid.
        rebalance(from.chunk + 1);
    }
    rebalance(from.chunk);
}

void TempoChunkList::eraseInChunk(std::size_t index, std::size_t from, std::size_t to)
{
    if (from == to)
        return;
    auto& segments = writableChunk(index);
    segments.erase(segments.begin() + from, segments.begin() + to);
    segmentCount -= to - from;
}

void TempoChunkList::rebalance(std::size_t index)
{
    if (index >= chunks.size() || chunk(index).size() >= smallestChunk)
        return;
    if (chunk(index).empty())
        chunks.erase(chunks.begin() + index);
    else if (!joinWithNext(index) && index > 0)
        joinWithNext(index - 1);
}

bool TempoChunkList::joinWithNext(std::size_t index)
{
    if (index + 1 >= chunks.size() || chunk(index).size() + chunk(index + 1).size() > largestChunk)
        return false;
    auto& segments = writableChunk(index);
    segments.insert(segments.end(), chunk(index + 1).begin(), chunk(index + 1).end());
    chunks.erase(chunks.begin() + index + 1);
    return true;
}

} // namespace bt6::midi
