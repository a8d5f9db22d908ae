/*
 * Passes stream indices in a circle: `provide` allocates rings and sends the index through
 * `readyRing`, `acquire` lends it out, and `release` puts it on the free list. When fewer streams
 * are wanted, surplus indices travel through `retiredRing` to `reclaim`, which frees their rings.
 * A handle is valid only while its generation matches the stream's.
 */
#include "engine/voices/stream/StreamTable.h"

#include <algorithm>
#include <new>

namespace bt6::engine {

void StreamTable::setUp(std::uint32_t streamCount, std::uint32_t framesPerRing)
{
    const std::scoped_lock lock(providerMutex);
    streams = std::vector<Stream>(std::min<std::size_t>(streamCount, maxStreams));
    ringFrames = framesPerRing;
    usableCount = 0;
    readyRing.clear();
    retiredRing.clear();
    freeList.clear();
    // Reserved here so that the audio thread's `push_back` never allocates.
    freeList.reserve(streams.size());
}

void StreamTable::provide(std::uint32_t count)
{
    const std::scoped_lock lock(providerMutex);
    usableCount = count = std::min(count, static_cast<std::uint32_t>(streams.size()));

    // Downwards, so that stream 0 ends up on top of the free list.
    for (std::uint32_t index = count; index-- > 0;) {
        Stream& stream = streams[index];
        // A stream that has its rings is already in circulation, and pushing it again would lend
        // it twice.
        if (stream.rings[0].data())
            continue;
        // Left untouched, the rings of streams that never play cost no memory.
        for (auto& ring : stream.rings) {
            ring.allocate(ringFrames);
            if (!ring.commit(ringFrames))
                throw std::bad_alloc();
        }
        stream.capacity = ringFrames;
        readyRing.push(index);
    }
}

void StreamTable::reclaim()
{
    const std::scoped_lock lock(providerMutex);
    retiredRing.drain([this](std::uint32_t index) {
        // The count may have been raised again while the index was on its way.
        if (index < usableCount)
            readyRing.push(index);
        else
            std::ranges::for_each(streams[index].rings, &core::CommittedBlock::release);
    });
}

StreamHandle StreamTable::acquire() noexcept
{
    readyRing.drain([this](std::uint32_t index) { freeList.push_back(index); });
    while (!freeList.empty()) {
        const std::uint32_t index = freeList.back();
        freeList.pop_back();
        if (index >= usableCount) {
            retiredRing.push(index);
            continue;
        }
        Stream& stream = streams[index];
        stream.written = stream.consumed = 0;
        // Set after the positions are reset, so whoever finds the stream by its new handle sees it
        // empty.
        stream.generation = ++lastGeneration;
        return {static_cast<int>(index), lastGeneration};
    }
    return {};
}

void StreamTable::invalidate(StreamHandle handle) noexcept
{
    // If the handle has generation 7 and that was the latest, the stream gets 8, and the next
    // `acquire` gives out 9.
    streams[static_cast<std::size_t>(handle.index)].generation = ++lastGeneration;
}

void StreamTable::release(std::uint32_t index) noexcept
{
    if (index < usableCount)
        freeList.push_back(index);
    else
        retiredRing.push(index);
}

Stream* StreamTable::find(StreamHandle handle) noexcept
{
    const auto index = static_cast<std::size_t>(handle.index);
    // An empty handle's index of -1 turns into a huge number and fails the size test.
    return index < streams.size() && streams[index].generation == handle.generation ? &streams[index] : nullptr;
}

} // namespace bt6::engine
