#pragma once

#include <array>
#include <cstdint>

namespace bt6::engine {

/// Whether the take under the map has moved since it was mapped: nudged by a few milliseconds for phase, or swapped for
/// another take that lines up with it. Told by how far the onsets of the live hits lie from those of the captured hits
/// that they were matched with; the block fingerprints cannot tell, as a nudge well under a block changes them no more
/// than a host's dither. While the take has moved, the lane plays the hits that it hears in place of the map's.
/// Audio thread.
class TakeShift {
public:
    /// Onsets this far apart are one onset.
    static constexpr double toleranceMs = 0.25;
    /// This many matched hits in a row tell that the take has moved, or that it is back in place.
    static constexpr int hitsToTell = 2;

    TakeShift() noexcept { reset(); }

    /// Not the audio thread.
    void prepare(double sampleRate) noexcept;
    void reset() noexcept;

    /// Takes a live hit that the plan plays itself, matched with the captured hit at `capturedPosition` (on the plan's
    /// timeline) and whose onset lies `shiftFrames` after that hit's. Returns whether the live hit plays in the map's
    /// hit's place: while the take has moved, and where it has just come back in place, unless the map's hit has
    /// sounded already or is not `asDetected` (the user's edit of it holds, so the map plays it).
    bool livePlays(std::int64_t capturedPosition, std::int64_t shiftFrames, bool asDetected) noexcept;

    /// The map's hit detected at `capturedPosition` has been played.
    void notePlayedFromMap(std::int64_t capturedPosition) noexcept;
    /// Whether the map's hit detected at `capturedPosition` is left to the live hits: the take has moved, or the hit's
    /// own live one has been played.
    bool leavesToLive(std::int64_t capturedPosition) const noexcept;
    bool playedLive(std::int64_t capturedPosition) const noexcept;
    bool hasMoved() const noexcept { return moved; }

private:
    /// The captured hits last played, one way or the other; a hit's live and map's ones come due in either order.
    struct Played {
        std::array<std::int64_t, 8> positions{};
        std::size_t next = 0;

        void add(std::int64_t position) noexcept;
        bool has(std::int64_t position) const noexcept;
    };

    std::int64_t toleranceFrames = 0;
    int inARow = 0; ///< matched hits in a row that disagree with `moved`
    bool moved = false;
    Played live;
    Played fromMap;
};

} // namespace bt6::engine
