/*
 * Decides, hit by hit, whether the live hit or the map's sounds when the two are paired. Live hits
 * feed a count of shifts that contradict the current state, and enough in a row flip it. Two short
 * memories of captured positions, one for each side, keep a pair from sounding twice, whichever
 * comes due first.
 */
#include "engine/lane/TakeShift.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace bt6::engine {

void TakeShift::prepare(double sampleRate) noexcept
{
    // At 48000 Hz, 0.25 ms comes to 12 frames.
    toleranceFrames = std::llround(sampleRate * toleranceMs / 1000.0);
    reach = std::llround(sampleRate * reachMs / 1000.0);
    reset();
}

void TakeShift::reset() noexcept
{
    inARow = 0;
    lastShift = 0;
    lastPairing = Pairing::Matched;
    moved = false;
    forgetPlayed();
}

void TakeShift::forgetPlayed() noexcept
{
    live = {};
    fromMap = {};
    // The zeros just assigned would pass for a hit played at position 0, so -1 marks an empty
    // entry.
    live.positions.fill(-1);
    fromMap.positions.fill(-1);
    differsStart = differsEnd = 0;
}

void TakeShift::noteDiffersFromTrack(std::int64_t start, std::int64_t end) noexcept
{
    // Blocks that follow on extend the stretch; one further off begins another.
    const bool followsOn = differsStart < differsEnd && start <= differsEnd && end >= differsStart;
    differsStart = followsOn ? std::min(start, differsStart) : start;
    differsEnd = followsOn ? std::max(end, differsEnd) : end;
}

bool TakeShift::livePlays(std::int64_t capturedPosition, std::int64_t shiftFrames, bool asDetected,
                          Pairing pairing) noexcept
{
    const bool inPlace = std::abs(shiftFrames) <= toleranceFrames;
    // Two hits that the rule of duplicates matched tell a move whatever each lies off by; a pair with a hit paired by
    // nearness only where both lie off alike.
    const bool keepsShift = (pairing == Pairing::Matched && lastPairing == Pairing::Matched) || inARow == 0 ||
                            std::abs(shiftFrames - lastShift) <= toleranceFrames;
    lastShift = shiftFrames;
    lastPairing = pairing;
    bool backInPlace = false;
    // True when the hit agrees with the current state, which ends the count. Starting in place at
    // 48000 Hz, matched shifts of 480 and 480 count 1, then 2, and the second sets `moved`. A
    // nearest pair at 480 followed by one at 900 restarts at 1, since they differ by more than 12
    // frames.
    if (inPlace != moved)
        inARow = 0;
    else if (!keepsShift)
        inARow = 1;
    else if (++inARow >= hitsToTell) {
        inARow = 0;
        moved = !moved;
        // The hit that completes the return still plays live, although `moved` is already false.
        backInPlace = !moved;
    }
    const std::int64_t livePosition = capturedPosition + shiftFrames;
    const bool heardMoved = pairing == Pairing::Nearest && livePosition >= differsStart && livePosition < differsEnd;
    // A captured hit that the map has already sounded is refused here, or the stroke would be
    // heard twice.
    const bool plays = (moved || backInPlace || heardMoved) && asDetected && !fromMap.has(capturedPosition);
    if (plays)
        live.add(capturedPosition);
    return plays;
}

void TakeShift::notePlayedFromMap(std::int64_t capturedPosition) noexcept
{
    fromMap.add(capturedPosition);
}

bool TakeShift::leavesToLive(std::int64_t capturedPosition) const noexcept
{
    return moved || live.has(capturedPosition);
}

bool TakeShift::playedLive(std::int64_t capturedPosition) const noexcept
{
    return live.has(capturedPosition);
}

void TakeShift::Played::add(std::int64_t position) noexcept
{
    // Overwrites the oldest of the eight entries once they are full, so only recent positions are
    // remembered.
    positions[next] = position;
    next = (next + 1) % positions.size();
}

bool TakeShift::Played::has(std::int64_t position) const noexcept
{
    return std::ranges::find(positions, position) != positions.end();
}

} // namespace bt6::engine
