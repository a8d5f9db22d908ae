#pragma once

#include <cstdint>
#include <optional>

namespace bt6::engine {

enum class HostRateState : std::uint8_t {
    Steady,    ///< one frame of timeline for each frame of audio
    Candidate, ///< another ratio, seen once
    Locked,    ///< another ratio, confirmed
    Lost,      ///< a jump while locked
    Reset,     ///< the block that ended a lock
};

struct HostRateResult {
    HostRateState state = HostRateState::Steady;
    double ratio = 1.0;
    std::optional<std::int64_t> anchorStart; ///< audio from here on was filed under wrong positions
    std::optional<std::int64_t> anchorEnd;   ///< the timeline up to here has been played already
    bool active = false;                     ///< positions cannot be trusted to play planned hits
    bool lockedOrReset = false;              ///< what looks like a jump is none
    bool steady = true;                      ///< the audio is the track at its own speed
};

/// Whether a position that moved by `advance` over `length` frames looks like varispeed rather than a jump.
bool isPlausibleRate(std::int64_t advance, std::int64_t length) noexcept;

/// Notices a host whose timeline runs faster or slower than its audio. Assign a fresh one to clear it.
class HostRateCheck {
public:
    /// `holdFrames` is how long the result stays active once the host is back at normal speed.
    HostRateResult update(bool playing, bool positionValid, std::int64_t position, int frames, bool continuous,
                          bool jumpedForward, std::int64_t holdFrames) noexcept;

private:
    /// A ratio, and the place from which it is measured.
    struct Anchor {
        std::int64_t position = 0;
        std::int64_t frames = 0;
        double ratio = 1.0;

        void refine(std::int64_t nowPosition, std::int64_t nowFrames) noexcept;
    };

    HostRateResult followLock(std::int64_t position, bool normalSpeed, std::int64_t holdFrames) noexcept;
    HostRateResult seekLock(std::int64_t position, bool normalSpeed) noexcept;
    HostRateResult proposeCandidate(std::int64_t advance) noexcept;
    void applyHold(HostRateResult& result, int frames, bool jumpedForward) noexcept;

    bool started = false;
    std::int64_t lastPos = 0;
    std::int64_t lastLen = 0;
    std::int64_t frameClock = 0; ///< frames before the previous block
    std::optional<Anchor> candidate;
    std::optional<Anchor> lock;
    bool hold = false;
    std::int64_t holdLeft = 0;
};

} // namespace bt6::engine
