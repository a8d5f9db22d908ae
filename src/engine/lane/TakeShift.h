#pragma once

#include <array>
#include <cstdint>

namespace bt6::engine {

/// Whether the take under the map has moved since it was mapped: nudged for phase or to follow a drummer's push, or
/// swapped for another take that lines up with it. Told by how far the onsets of the live hits lie from those of the
/// captured hits that they were paired with; the block fingerprints cannot tell, as a nudge well under a block changes
/// them no more than a host's dither, and one of tens of milliseconds seldom changes three in a row. While the take has
/// moved, the lane plays the hits that it hears in place of the map's. Audio thread.
class TakeShift {
public:
    /// Onsets this far apart are one onset.
    static constexpr double toleranceMs = 0.25;
    /// This many paired hits in a row tell that the take has moved, or that it is back in place.
    static constexpr int hitsToTell = 2;
    /// The furthest that a live hit is paired with the nearest captured hit when the rule of duplicates matches it with
    /// none; a take moved further is heard as other audio by its fingerprints from its first strokes.
    static constexpr double reachMs = 50.0;

    /// How a live hit was paired with its captured hit.
    enum class Pairing : std::uint8_t {
        Matched, ///< the map's rule of duplicates holds them one hit
        Nearest, ///< the nearest, further off than that rule allows: tells a move only where the next paired hit
                 ///< lies as far off its own, as a stroke that the map lacks lies off its nearest by chance
    };

    TakeShift() noexcept { reset(); }

    /// Not the audio thread.
    void prepare(double sampleRate) noexcept;
    void reset() noexcept;

    /// Takes a live hit that the plan plays itself, paired with the captured hit at `capturedPosition` (on the plan's
    /// timeline) and whose onset lies `shiftFrames` after that hit's. Returns whether the live hit plays in the map's
    /// hit's place: while the take has moved, and where it has just come back in place, unless the map's hit has
    /// sounded already or is not `asDetected` (the user's edit of it holds, so the map plays it).
    bool livePlays(std::int64_t capturedPosition, std::int64_t shiftFrames, bool asDetected, Pairing pairing) noexcept;
    /// How far from a live hit's onset its nearest captured hit is looked for, in frames.
    std::int64_t reachFrames() const noexcept { return reach; }

    /// The timeline has gone back over the captured hits played, as at a loop's wrap: each comes due once more.
    void forgetPlayed() noexcept;
    /// The input's fingerprint differed from the map's over `[start, end)` on the timeline, not yet convincingly. A
    /// take moved by tens of milliseconds differs so where its strokes now begin, while a stroke that the map lacks
    /// signs alike: a live hit paired by nearness there plays in its captured hit's place from the first, before a
    /// second hit could tell the move.
    void noteDiffersFromTrack(std::int64_t start, std::int64_t end) noexcept;

    /// The map's hit detected at `capturedPosition` has been played.
    void notePlayedFromMap(std::int64_t capturedPosition) noexcept;
    /// The live hit of the map's hit detected at `capturedPosition` plays, as the map has none to play for it yet.
    void notePlayedLive(std::int64_t capturedPosition) noexcept { live.add(capturedPosition); }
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
    std::int64_t reach = 0;
    std::int64_t lastShift = 0; ///< of the last paired hit
    Pairing lastPairing = Pairing::Matched;
    int inARow = 0; ///< paired hits in a row that disagree with `moved`
    bool moved = false;
    Played live;
    Played fromMap;
    /// The latest stretch of the timeline whose fingerprint differed; empty when `differsEnd <= differsStart`.
    std::int64_t differsStart = 0;
    std::int64_t differsEnd = 0;
};

} // namespace bt6::engine
