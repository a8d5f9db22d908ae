#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace bt6::ara {

/// The notable blocks of a render: the first, a start or stop of playback, a jump of the position, a change of the
/// calling thread or of the number of regions. For finding host timing faults in the log; nothing heard depends on it.
///
/// Audio thread writes; any thread reads. Each field is atomic on its own, so a report may see a record half written.
class RenderJournal {
public:
    static constexpr std::size_t capacity = 256;
    static constexpr std::int32_t noRegionCount = -1;

    enum class EventClass : std::uint8_t {
        FirstBlock = 0,
        Started = 1,
        Jumped = 2,
        ThreadChanged = 3,
        RegionCountChanged = 4,
        Stopped = 5,
    };

    /// What a block was, as the render saw it.
    struct Block {
        std::int64_t position = -1; ///< -1 when unknown
        std::int32_t length = 0;
        bool playing = false;
        std::int32_t regionCount = noRegionCount; ///< of the renderer; not given when negative
        std::int64_t regionStart = -1;            ///< of the renderer's first region
        std::int64_t regionEnd = -1;
        bool offline = false;
        bool onMessageThread = false;
        std::uint64_t threadId = 0;
    };

    /// A copy of one record.
    struct Record {
        std::int64_t position = -1;
        std::int64_t regionStart = -1;
        std::int64_t regionEnd = -1;
        std::int64_t blocksSince = 0; ///< this one included
        std::int32_t blockLength = 0;
        std::uint16_t threadTag = 0;
        std::int16_t regionCount = -1;
        bool offline = false;
        bool onMessageThread = false;
        EventClass eventClass = EventClass::FirstBlock;
        bool playing = false;
    };

    /// Audio thread.
    void note(const Block& block) noexcept;

    /// @name Any thread.
    /// @{
    std::uint32_t written() const noexcept { return writes.load(std::memory_order_relaxed); }
    /// The record that the write with this count made; it is overwritten 256 writes later.
    Record record(std::uint32_t writeIndex) const noexcept;
    /// @}

private:
    struct Slot {
        std::atomic<std::int64_t> position{-1};
        std::atomic<std::int64_t> regionStart{-1};
        std::atomic<std::int64_t> regionEnd{-1};
        std::atomic<std::int64_t> blocksSince{0};
        std::atomic<std::int32_t> blockLength{0};
        std::atomic<std::uint16_t> threadTag{0};
        std::atomic<std::int16_t> regionCount{-1};
        std::atomic<bool> offline{false};
        std::atomic<bool> onMessageThread{false};
        std::atomic<std::uint8_t> eventClass{0};
        std::atomic<bool> playing{false};
    };

    void write(const Block& block, EventClass eventClass) noexcept;

    std::array<Slot, capacity> slots;
    std::atomic<std::uint32_t> writes{0};
    // The state of the stream so far: the audio thread's, read by reports only.
    std::atomic<std::int64_t> expected{-1};
    std::atomic<std::uint64_t> lastThread{0};
    std::atomic<bool> lastPlaying{false};
    std::atomic<std::int32_t> lastRegionCount{noRegionCount};
    std::atomic<std::int64_t> sinceRecord{0};
    std::atomic<std::int64_t> quietBlocks{0};
};

/// What region playback did since playback last started, for the log.
///
/// Audio thread writes; any thread reads, and may see the numbers half updated.
class PlaybackStatistics {
public:
    /// Audio thread. Before the block's read: returns the block's offset in the samples played since the start.
    std::int64_t beginBlock(bool playing, std::int64_t position, int length, float peak, bool offline,
                            double nowMs) noexcept;
    /// Audio thread. After the read of a playing block, with the index of its first sample that is not 0, or -1.
    void noteAudible(std::int64_t offset, std::int64_t position, int firstAudible) noexcept;

    /// @name Audio thread. Blocks counted apart.
    /// @{
    void countUnprepared() noexcept { unpreparedBlocks.fetch_add(1, std::memory_order_relaxed); }
    void countClosing() noexcept { closingBlocks.fetch_add(1, std::memory_order_relaxed); }
    /// @}

    /// @name Any thread.
    /// @{
    std::atomic<bool> playing{false};
    std::atomic<std::int64_t> samplesPlayed{0};
    std::atomic<std::int64_t> firstAudibleOffset{-1};
    std::atomic<std::int64_t> startPosition{0};
    std::atomic<std::int64_t> firstAudiblePosition{-1};
    std::atomic<std::uint32_t> unpreparedBlocks{0};
    std::atomic<std::uint32_t> closingBlocks{0};
    std::atomic<std::uint32_t> silentBlocks{0};
    std::atomic<std::uint32_t> offlineBlocks{0};
    std::atomic<std::uint32_t> stoppedBlocks{0};
    std::atomic<float> playingPeak{0.0f};
    std::atomic<float> stoppedPeak{0.0f};
    std::atomic<double> startMs{0.0};
    /// @}
};

} // namespace bt6::ara
