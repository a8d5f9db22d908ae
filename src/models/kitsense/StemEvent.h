#pragma once

#include <cstdint>

namespace bt6::kitsense {

/// A hit that kit-sense found in one stem.
struct StemEvent {
    std::int64_t position = 0; ///< On the owner's timeline, at the owner's rate.
    float probability = 0.0f;
    float velocity = 0.0f;  ///< 0.02 to 1.
    float hatValue = -1.0f; ///< How open the hi-hat is; -1 on the other stems.
    float gate = -1.0f;     ///< The probability to reach; negative when the lane's threshold applies.
    bool decided = false;   ///< The decision stage added this hit to those of the onset network.

    float threshold(float laneThreshold) const noexcept { return gate >= 0.0f ? gate : laneThreshold; }
};

class EventSink {
public:
    virtual void pushEvent(int stem, const StemEvent& event) noexcept = 0;

protected:
    ~EventSink() = default;
};

/// A stem holds this many unread events; beyond that the oldest is lost.
inline constexpr int stemQueueCapacity = 32;

} // namespace bt6::kitsense
