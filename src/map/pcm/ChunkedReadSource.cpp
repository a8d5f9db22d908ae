/*
 * Splits each read at chunk borders and copies every piece out of a slot in one flat sample
 * buffer; the callback fills a slot on a miss. `slots` knows which chunk sits where and `samples`
 * holds the audio, so the two must change together. Both flags are sticky: nothing here clears
 * them once a read has failed or been refused.
 */
#include "map/pcm/ChunkedReadSource.h"

#include <algorithm>

namespace bt6::map {

namespace {

// Holds for values from 0 up and positive divisors: 10 frames in chunks of 4 give (10 + 3) / 4 =
// 3, and 0 frames give 0.
std::int64_t ceilDiv(std::int64_t value, std::int64_t divisor) noexcept
{
    return (value + divisor - 1) / divisor;
}

} // namespace

ChunkedReadSource::ChunkedReadSource(ReadChunk read, Hooks hooks, std::int64_t lengthSamples, int channelCount,
                                     int chunkSamples, std::int64_t cacheBudget)
    : readChunk(std::move(read)), mayLoad(std::move(hooks.mayLoad)), onLoaded(std::move(hooks.onLoaded)),
      length(std::max<std::int64_t>(lengthSamples, 0)), channels(channelCount >= 2 ? 2 : 1),
      chunkSize(chunkSamples > 0 ? chunkSamples : 1),
      slots(static_cast<std::size_t>(std::max<std::int64_t>(2, ceilDiv(cacheBudget > 0 ? cacheBudget : 1, chunkSize))))
{
    samples.assign(slots.size() * static_cast<std::size_t>(channels * chunkSize), 0.0f);
    everLoaded.assign(static_cast<std::size_t>(chunkCount()), false);
}

std::int64_t ChunkedReadSource::chunkCount() const noexcept
{
    return ceilDiv(length, chunkSize);
}

float* ChunkedReadSource::slotData(std::size_t slot, int channel) noexcept
{
    // Slots lie one after another, each with its channels in sequence. With 2 channels and chunks
    // of 4096, slot 3, channel 1 starts at (3 * 2 + 1) * 4096 = 28672.
    return samples.data() + (slot * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)) *
                                static_cast<std::size_t>(chunkSize);
}

const float* ChunkedReadSource::chunkData(std::int64_t chunk, int channel)
{
    if (readFailed || loadRefused)
        return nullptr;
    const auto found = slots.lookup(chunk);
    if (found.hit)
        return slotData(found.slot, channel);
    const std::size_t victim = found.slot;

    // Asked before the slot is emptied, so that a refusal evicts nothing.
    if (mayLoad && !mayLoad()) {
        loadRefused = true;
        return nullptr;
    }

    // The callback overwrites the slot's samples, so the old chunk is given up first and the new
    // one entered only after success. A read that fails halfway thus leaves no chunk registered
    // over damaged audio.
    slots.empty(victim);
    ++loadCount;
    const auto bit = static_cast<std::size_t>(chunk);
    const bool readBefore = everLoaded[bit];
    if (readBefore)
        ++reloadCount;
    // The last chunk may be short: of 10 frames in chunks of 4, chunk 2 asks for 2.
    const auto count = static_cast<int>(std::min(length - chunk * chunkSize, chunkSize));
    float* const dests[2] = {slotData(victim, 0), channels > 1 ? slotData(victim, 1) : nullptr};
    const bool ok = readChunk(dests, channels, chunk * chunkSize, count);
    if (ok) {
        everLoaded[bit] = true;
        slots.fill(victim, chunk);
    } else {
        readFailed = true;
    }
    if (onLoaded)
        onLoaded(ok, ok && !readBefore ? count : 0);
    return ok ? slotData(victim, channel) : nullptr;
}

bool ChunkedReadSource::loadAll()
{
    const std::int64_t chunks = chunkCount();
    if (static_cast<std::int64_t>(slots.size()) < chunks)
        return false;
    for (std::int64_t chunk = 0; chunk < chunks; ++chunk)
        if (chunkData(chunk, 0) == nullptr)
            return false;
    return true;
}

void ChunkedReadSource::readInside(int channel, std::int64_t start, std::span<float> dest)
{
    const std::int64_t end = start + std::ssize(dest);
    for (std::int64_t position = start; position < end;) {
        const std::int64_t chunk = position / chunkSize;
        const std::int64_t offset = position - chunk * chunkSize;
        const std::int64_t count = std::min(end, (chunk + 1) * chunkSize) - position;
        const auto piece = dest.subspan(static_cast<std::size_t>(position - start), static_cast<std::size_t>(count));
        if (const float* data = chunkData(chunk, channel))
            std::copy_n(data + offset, count, piece.begin());
        else
            std::ranges::fill(piece, 0.0f);
        position += count;
    }
}

} // namespace bt6::map
