/*
 * Walks through all samples of all sources for one chunk number before going on to the next
 * number, and puts what is missing into the cache. `step` looks at the current position and
 * `advance` moves it; an empty source list means the work is over. The position survives between
 * steps, so each call resumes where the last one stopped.
 */
#include "engine/voices/stream/CacheWarmer.h"

#include "sources/instrument/SampleSource.h"

#include <utility>

namespace bt6::engine {
namespace {

constexpr int probesPerStep = 4096;

} // namespace

void CacheWarmer::restart(std::span<const stream::SampleSource* const> candidates)
{
    *this = {};
    // A source without samples must stay out, because `step` looks up a sample before `advance`
    // compares it with the count.
    for (const stream::SampleSource* source : candidates)
        if (source->ratioNum != source->ratioDen && source->headCount() > 0)
            sources.push_back(source);
}

void CacheWarmer::step(ChunkCache& cache, std::uint32_t readBlock, StreamerCounters& counters)
{
    for (int probe = 0; probe < probesPerStep && hasWork(); ++probe, advance()) {
        const stream::SampleSource& source = *sources[sourceIndex];
        const TailLayout layout(source, sample);
        const std::uint64_t frames = layout.framesIn(chunk);
        const ChunkKey key{source.generation, sample, chunk};
        // Cached chunks count too, otherwise a pass that finds everything cached would end the
        // work early.
        someSampleHasChunk |= frames > 0;
        if (frames == 0 || cache.contains(key))
            continue;

        // Two channels of 8192 frames need 65536 bytes. The first chunk that does not fit ends the
        // warming.
        if (frames * layout.channels * sizeof(float) > cache.freeBytes()) {
            sources.clear();
        } else if (auto converted = TailConverter(source, sample, readBlock, counters).convert(chunk)) {
            if (converted->front().size() == frames) {
                cache.insert(key, std::make_shared<TailChunk>(std::move(*converted)), ChunkCache::Recency::Least);
                ++counters.chunksWarmed;
                counters.framesWarmed += frames;
            }
            // The return below skips the loop's own advance. Without a conversion the position
            // stays, and the next step tries the same chunk again.
            advance();
        }
        return;
    }
}

void CacheWarmer::advance() noexcept
{
    if (++sample < sources[sourceIndex]->headCount())
        return;
    sample = 0;
    if (++sourceIndex < sources.size())
        return;
    sourceIndex = 0;
    ++chunk;
    if (!std::exchange(someSampleHasChunk, false))
        sources.clear();
}

} // namespace bt6::engine
