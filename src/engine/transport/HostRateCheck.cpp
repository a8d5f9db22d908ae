/*
 * Compares how far the host's position moved with how many frames the previous block had, and so
 * finds a timeline that runs at another speed. An odd ratio seen once becomes a candidate, which
 * the next block must confirm to make a lock. While locked, a block refines the ratio, ends the
 * lock or counts as a jump within it. Stopping or losing the position forgets everything.
 */
#include "engine/transport/HostRateCheck.h"

#include <cmath>
#include <utility>

namespace bt6::engine {
namespace {

constexpr double slowestRatio = 0.1;
constexpr double fastestRatio = 4.0;
constexpr double lockToleranceFrames = 2.0;
constexpr double candidateToleranceFrames = 1.5;

double ratioOf(std::int64_t advance, std::int64_t length) noexcept
{
    return static_cast<double>(advance) / static_cast<double>(length);
}

double deviation(std::int64_t advance, std::int64_t length, double ratio) noexcept
{
    return std::abs(static_cast<double>(advance) - static_cast<double>(length) * ratio);
}

HostRateResult resultOf(HostRateState state, double ratio = 1.0) noexcept
{
    HostRateResult result;
    result.state = state;
    result.ratio = ratio;
    return result;
}

} // namespace

bool isPlausibleRate(std::int64_t advance, std::int64_t length) noexcept
{
    // Equal counts are normal speed. Over 512 frames, advances from 52 to 2048 pass, except 512
    // itself.
    if (advance <= 0 || length <= 0 || advance == length)
        return false;
    const double ratio = ratioOf(advance, length);
    return ratio >= slowestRatio && ratio <= fastestRatio;
}

void HostRateCheck::Anchor::refine(std::int64_t nowPosition, std::int64_t nowFrames) noexcept
{
    // Measured from the anchor over a growing distance, so the rounding of single positions counts
    // for less and less.
    if (nowFrames > frames)
        ratio = ratioOf(nowPosition - position, nowFrames - frames);
}

HostRateResult HostRateCheck::update(bool playing, bool positionValid, std::int64_t position, int frames,
                                     bool continuous, bool jumpedForward, std::int64_t holdFrames) noexcept
{
    if (!playing || !positionValid || frames <= 0) {
        *this = {};
        return {};
    }

    HostRateResult result;
    if (std::exchange(started, true)) {
        // The second test catches a block reported at the loop's end, which the tracker calls a
        // backward jump though the position moved on by exactly one block.
        const bool normalSpeed = continuous || position - lastPos == lastLen;
        result = lock ? followLock(position, normalSpeed, holdFrames) : seekLock(position, normalSpeed);
        applyHold(result, frames, jumpedForward);
        frameClock += lastLen;
    }
    lastPos = position;
    lastLen = frames;
    return result;
}

HostRateResult HostRateCheck::followLock(std::int64_t position, bool normalSpeed, std::int64_t holdFrames) noexcept
{
    const auto advance = position - lastPos;
    if (deviation(advance, lastLen, lock->ratio) <= lockToleranceFrames) {
        lock->refine(position, frameClock + lastLen);
        return resultOf(HostRateState::Locked, lock->ratio);
    }
    if (normalSpeed) {
        lock.reset();
        hold = true;
        holdLeft = holdFrames;
        return resultOf(HostRateState::Reset);
    }
    if (isPlausibleRate(advance, lastLen)) {
        lock.reset();
        return proposeCandidate(advance);
    }
    // The ratio is kept but measured afresh from here, or the distance of the jump would distort
    // it.
    lock = Anchor{position, frameClock + lastLen, lock->ratio};
    return resultOf(HostRateState::Lost, lock->ratio);
}

HostRateResult HostRateCheck::seekLock(std::int64_t position, bool normalSpeed) noexcept
{
    const auto advance = position - lastPos;
    const bool plausible = isPlausibleRate(advance, lastLen);
    // Taken out whatever follows, so only the very next block can confirm it: advances of 768 and
    // 769 over blocks of 512 lock at 1537/1024.
    const auto seen = std::exchange(candidate, std::nullopt);
    if (seen && plausible && deviation(advance, lastLen, seen->ratio) <= candidateToleranceFrames) {
        lock = seen;
        lock->refine(position, frameClock + lastLen);
        return resultOf(HostRateState::Locked, lock->ratio);
    }
    return !normalSpeed && plausible ? proposeCandidate(advance) : HostRateResult{};
}

HostRateResult HostRateCheck::proposeCandidate(std::int64_t advance) noexcept
{
    candidate = Anchor{lastPos, frameClock, ratioOf(advance, lastLen)};
    auto result = resultOf(HostRateState::Candidate, candidate->ratio);
    result.anchorStart = lastPos;
    // A slow timeline lags behind its audio: if 512 frames from 1000 move it only to 1256, the
    // audio has already played up to 1512.
    if (advance < lastLen)
        result.anchorEnd = lastPos + lastLen;
    return result;
}

void HostRateCheck::applyHold(HostRateResult& result, int frames, bool jumpedForward) noexcept
{
    using enum HostRateState;
    result.lockedOrReset = result.state == Locked || result.state == Reset;
    result.active = result.lockedOrReset || result.state == Lost || (result.state == Steady && holdLeft > 0);
    // Counted down after `active` is set, and not in the Reset block, so a hold of 1000 covers two
    // more blocks of 512. `hold` outlasts the count and keeps `steady` false until a forward jump
    // or a fresh start.
    if (holdLeft > 0 && result.state != Reset)
        holdLeft -= frames;
    if (jumpedForward && !result.lockedOrReset) {
        hold = false;
        holdLeft = 0;
    }
    result.steady = result.state == Steady && !hold;
}

} // namespace bt6::engine
