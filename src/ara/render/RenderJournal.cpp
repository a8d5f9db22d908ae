/*
 * Condenses the stream of blocks into a ring of 256 notable ones, and keeps running figures about
 * playback beside it. The journal judges each block against the state left by earlier ones and
 * writes at most one record for it. The statistics take two calls per playing block: one before
 * the read, which yields the block's offset, and one after it, which uses that offset. A start of
 * playback resets them.
 */
#include "ara/render/RenderJournal.h"

#include "ara/render/AraRenderer.h"

#include <optional>

namespace bt6::ara {

namespace {

constexpr std::int64_t quietBlocksBeforeThreadsCount = 15;
constexpr int threadTagShift = 4;

constexpr auto relaxed = std::memory_order_relaxed;

} // namespace

void RenderJournal::note(const Block& block) noexcept
{
    const auto counted = sinceRecord.load(relaxed);
    sinceRecord.store(counted + 1, relaxed);
    const bool wasPlaying = lastPlaying.load(relaxed);

    // The first test that holds wins: a start at a new position is Started, not Jumped, and a
    // position that moves while stopped is no jump.
    std::optional<EventClass> eventClass;
    if (expected.load(relaxed) < 0 && counted == 0)
        eventClass = EventClass::FirstBlock;
    else if (block.playing && !wasPlaying)
        eventClass = EventClass::Started;
    else if (block.playing && block.position != expected.load(relaxed))
        eventClass = EventClass::Jumped;
    else if (!block.playing && wasPlaying)
        eventClass = EventClass::Stopped;

    if (eventClass) {
        quietBlocks.store(0, relaxed);
    } else {
        // Hosts may call from another thread now and then at the start of playback; only then is it worth a record.
        const auto quiet = quietBlocks.load(relaxed);
        // True for the first 16 blocks, 0 to 15, after one of the events above. A thread change
        // does not reset quietBlocks, so it does not extend that stretch.
        if (block.threadId != lastThread.load(relaxed) && quiet <= quietBlocksBeforeThreadsCount)
            eventClass = EventClass::ThreadChanged;
        else if (block.regionCount >= 0 && block.regionCount != lastRegionCount.load(relaxed))
            eventClass = EventClass::RegionCountChanged;
        quietBlocks.store(quiet + 1, relaxed);
    }
    if (eventClass)
        write(block, *eventClass);

    // A block of 512 at 48000 makes 48512 the next position without a jump. This state is updated
    // whether or not a record was written.
    expected.store(block.position >= 0 ? block.position + block.length : -1, relaxed);
    lastThread.store(block.threadId, relaxed);
    lastPlaying.store(block.playing, relaxed);
    if (block.regionCount >= 0)
        lastRegionCount.store(block.regionCount, relaxed);
}

void RenderJournal::write(const Block& block, EventClass eventClass) noexcept
{
    const auto index = writes.load(relaxed);
    // The 32-bit count wraps at a multiple of 256, so the slots keep their order across the
    // overflow.
    Slot& slot = slots[index % capacity];
    slot.position.store(block.position, relaxed);
    slot.regionStart.store(block.regionStart, relaxed);
    slot.regionEnd.store(block.regionEnd, relaxed);
    // The count includes this block: 99 blocks without a record and then a jump give 100.
    slot.blocksSince.store(sinceRecord.exchange(0, relaxed), relaxed);
    slot.blockLength.store(block.length, relaxed);
    // Id 0x12345670 gives tag 0x4567. Different threads can share a tag, while note compares whole
    // ids.
    slot.threadTag.store(static_cast<std::uint16_t>(block.threadId >> threadTagShift), relaxed);
    slot.regionCount.store(static_cast<std::int16_t>(block.regionCount), relaxed);
    slot.offline.store(block.offline, relaxed);
    slot.onMessageThread.store(block.onMessageThread, relaxed);
    slot.eventClass.store(static_cast<std::uint8_t>(eventClass), relaxed);
    slot.playing.store(block.playing, relaxed);
    writes.store(index + 1, std::memory_order_release);
}

// Indexes 44 and 300 share slot 44, so an index older than the last 256 writes returns the record
// that took its place.
RenderJournal::Record RenderJournal::record(std::uint32_t writeIndex) const noexcept
{
    const Slot& slot = slots[writeIndex % capacity];
    return {.position = slot.position.load(relaxed),
            .regionStart = slot.regionStart.load(relaxed),
            .regionEnd = slot.regionEnd.load(relaxed),
            .blocksSince = slot.blocksSince.load(relaxed),
            .blockLength = slot.blockLength.load(relaxed),
            .threadTag = slot.threadTag.load(relaxed),
            .regionCount = slot.regionCount.load(relaxed),
            .offline = slot.offline.load(relaxed),
            .onMessageThread = slot.onMessageThread.load(relaxed),
            .eventClass = static_cast<EventClass>(slot.eventClass.load(relaxed)),
            .playing = slot.playing.load(relaxed)};
}

std::int64_t PlaybackStatistics::beginBlock(bool isPlaying, std::int64_t position, int length, float peak, bool offline,
                                            double nowMs) noexcept
{
    // Tested before playing is updated, since only a change from stopped to playing resets the
    // figures. They survive a stop, and stoppedBlocks goes on counting until the next start.
    if (isPlaying && !playing.load(relaxed)) {
        samplesPlayed.store(0, relaxed);
        firstAudibleOffset.store(-1, relaxed);
        startPosition.store(position >= 0 ? position : 0, relaxed);
        firstAudiblePosition.store(-1, relaxed);
        for (auto* counter : {&unpreparedBlocks, &closingBlocks, &silentBlocks, &offlineBlocks, &stoppedBlocks})
            counter->store(0, relaxed);
        playingPeak.store(0.0f, relaxed);
        stoppedPeak.store(0.0f, relaxed);
        startMs.store(nowMs, relaxed);
    }
    playing.store(isPlaying, relaxed);
    if (!isPlaying) {
        stoppedBlocks.fetch_add(1, relaxed);
        raiseLongest(stoppedPeak, peak);
        return -1;
    }
    raiseLongest(playingPeak, peak);
    if (offline)
        offlineBlocks.fetch_add(1, relaxed);
    const auto offset = samplesPlayed.load(relaxed);
    samplesPlayed.store(offset + length, relaxed);
    return offset;
}

void PlaybackStatistics::noteAudible(std::int64_t offset, std::int64_t position, int firstAudible) noexcept
{
    if (firstAudible < 0) {
        silentBlocks.fetch_add(1, relaxed);
        return;
    }
    // Only the first audible sample since the start is kept: offset 1024 with index 10 gives 1034,
    // and later blocks leave it alone.
    if (firstAudibleOffset.load(relaxed) < 0) {
        firstAudibleOffset.store(offset + firstAudible, relaxed);
        firstAudiblePosition.store(position + firstAudible, relaxed);
    }
}

} // namespace bt6::ara
