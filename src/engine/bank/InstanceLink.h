#pragma once

#include "engine/bank/EventBus.h"
#include "engine/hits/HitRecord.h"
#include "engine/params/EngineParamBlock.h"

namespace bt6::engine {

/// One instance's end of the event bus: it tells the others of its hits and learns of theirs. Audio thread.
class InstanceLink {
public:
    /// Null leaves the instance on its own.
    void attach(EventBus* newBus, std::uint32_t id) noexcept;
    void prepare(double sampleRate) noexcept;

    /// Takes in what the other instances of the group have played, at the start of each segment.
    void receive(const GlobalParams& params, std::int64_t segmentTrackPos, int frames) noexcept;

    /// Whether a hit of this segment is quiet and comes on the heels of another instance's.
    bool isBleed(const HitRecord& hit) const noexcept;

    void publish(const GlobalParams& params, std::size_t lane, std::span<const HitRecord> hits) const noexcept;

    /// Calls `duck(offset, level)` for each hit received in this segment.
    template <typename Duck>
    void forEachReceived(int frames, Duck duck) const noexcept
    {
        for (const auto& event : events) {
            const auto offset = trackPos < 0 || event.position < 0 ? 0 : event.position - trackPos;
            duck(static_cast<int>(std::clamp<std::int64_t>(offset, 0, frames - 1)), event.level);
        }
    }

private:
    void followBleedSource(std::int64_t segmentEnd) noexcept;

    EventBus* bus = nullptr;
    std::uint32_t instanceId = 0;
    EventBus::Cursor cursor;
    EventBus::Events events;
    std::int64_t bleedFrames = 0;
    std::int64_t trackPos = -1;
    std::int64_t expectedTrackPos = -1;
    std::int64_t latestBleedPos = -1;
};

} // namespace bt6::engine
