#pragma once

#include "core/threads/SpscRing.h"
#include "midi/time/HostBlockSpan.h"

namespace bt6::midi {

/// What a playing host says at the start of a block.
struct HostBlock {
    double sampleRate = 0.0;
    std::int64_t timeInSamples = 0;
    int numSamples = 0;
    double ppqPosition = 0.0;
    double bpm = 0.0;
    int numerator = 0;
    int denominator = 0;
    double ppqOfLastBarStart = kUnknown;
};

using HostSpanRing = core::SpscRing<HostBlockSpan, 1024>;

/// Joins the host's per-block positions into spans of steady or ramping tempo, and hands them to the message thread.
/// A span that goes on is handed over again every quarter of a second.
class HostTempoTracker {
public:
    /// Audio thread. While the transport plays. Ignores unusable values and the pre-roll.
    void onBlock(const HostBlock& block) noexcept;

    /// Message thread. Calls `consume(span)` for each span that waits, oldest first.
    void drain(auto&& consume) { ring.drain(consume); }

    /// Any thread. Spans that found the ring full; the map lacks them until the host plays there again.
    std::uint32_t droppedSpans() const noexcept { return dropped; }

private:
    bool matchesCurrent(const HostBlockSpan& block) const noexcept;
    bool isOnCurrentLine(const HostBlockSpan& block) const noexcept;
    bool isOnTimeline(const HostBlockSpan& block) const noexcept;
    bool followsPrevious(const HostBlockSpan& block) const noexcept;
    bool couldBeRamp(const HostBlockSpan& block) const noexcept;
    bool turnedSincePrevious(const HostBlockSpan& block) const noexcept;
    HostBlockSpan rampUpTo(const HostBlockSpan& block) const noexcept;

    void extend(const HostBlockSpan& block) noexcept;
    void noteRepeat(const HostBlockSpan& block) noexcept;
    void endCurrentAt(const HostBlockSpan& block) noexcept;
    void endWithRamp(const HostBlockSpan& block) noexcept;
    void open(const HostBlockSpan& block) noexcept;
    void remember(const HostBlockSpan& block) noexcept;
    bool push(const HostBlockSpan& span) noexcept;

    HostSpanRing ring;
    std::atomic<std::uint32_t> dropped{0};

    HostBlockSpan current;
    bool hasCurrent = false;
    std::int64_t lastPushedEnd = 0, lastPushedBlockStart = 0;

    HostBlockSpan previousBlock;
    std::int64_t expectedAdvance = 0; ///< the lengths of all blocks that reported the previous position
    std::int64_t lastBlockLength = 0;
    int repeatCount = 0;
    double bpmSlope = kUnknown; ///< per sample, between the last two blocks
};

} // namespace bt6::midi
