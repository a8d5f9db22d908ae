/*
 * Moves a sample's tail chunk by chunk from the cache or the converter into a voice's ring. `step`
 * fetches a chunk only when none is pending, then `copyOut` writes as much as the ring has room
 * for and keeps the rest for a later step. The job is over when the last chunk has been fetched
 * and fully copied.
 */
#include "engine/voices/stream/FillJob.h"

#include "sources/instrument/SampleSource.h"

#include <algorithm>

namespace bt6::engine {

FillJob::FillJob(const StreamRequest& request, std::uint32_t readBlock, StreamerCounters& streamerCounters) noexcept
    : streamHandle(request.handle), counters(&streamerCounters), layout(*request.source, request.sample),
      converter(*request.source, request.sample, readBlock, streamerCounters),
      worthCaching(request.source->ratioNum != request.source->ratioDen), nextKey{request.source->generation,
                                                                                  request.sample, 0},
      fetchedLast(layout.tailFrames == 0)
{}

bool FillJob::step(Stream& stream, ChunkCache& cache)
{
    if (pending == nullptr && !fetchedLast) {
        pending = fetch(cache);
        if (pending == nullptr)
            return false;
        pendingCopied = 0;
        // A short chunk means that nothing after it can be read, so the job ends there.
        const bool cutShort = pending->front().size() < layout.framesIn(nextKey.chunk);
        fetchedLast = cutShort || layout.framesIn(++nextKey.chunk) == 0;
    }
    if (pending != nullptr)
        copyOut(stream);
    // A chunk still pending means the ring is full, so another step at once would add nothing.
    return pending == nullptr && !fetchedLast;
}

ChunkCache::Chunk FillJob::fetch(ChunkCache& cache)
{
    if (auto cached = cache.use(nextKey)) {
        ++counters->cacheHits;
        return cached;
    }
    auto converted = converter.convert(nextKey.chunk);
    if (!converted)
        return nullptr;
    auto chunk = std::make_shared<const TailChunk>(std::move(*converted));
    // A chunk that was cut short is played but not kept, so that a later job tries to read it
    // again.
    if (worthCaching && chunk->front().size() == layout.framesIn(nextKey.chunk))
        cache.insert(nextKey, chunk, ChunkCache::Recency::Most);
    return chunk;
}

void FillJob::copyOut(Stream& stream) noexcept
{
    // With capacity 8, 20 written and 15 consumed, there is room for 3 frames, at slots 4 to 6. A
    // voice that is ahead makes the room larger than the ring; the writing then wraps, but
    // overwrites only frames before `consumed`.
    const auto room = static_cast<std::size_t>(static_cast<std::int64_t>(stream.capacity) - stream.fillLevel());
    const std::size_t frames = std::min(room, pending->front().size() - pendingCopied);
    const std::uint64_t written = stream.written.load(std::memory_order_relaxed);
    for (std::size_t channel = 0; channel < pending->size(); ++channel)
        for (std::size_t i = 0; i < frames; ++i)
            stream.rings[channel].data()[(written + i) & stream.mask()] = (*pending)[channel][pendingCopied + i];
    stream.written.store(written + frames, std::memory_order_release);
    counters->framesWritten += frames;

    pendingCopied += frames;
    if (pendingCopied == pending->front().size())
        pending.reset();
}

} // namespace bt6::engine
