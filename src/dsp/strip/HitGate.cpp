/*
 * Crossfades an original signal with its replacement around hits, sample by sample. Hits wait in a
 * queue at absolute sample positions, and `process` takes the gate through Passing, Opening, Open
 * and Closing as it reaches them. `scheduleHits` and `keyHandledHit` read their offsets from
 * `blockStart`, which `process` moves on at its end, so both must run before `process` for the
 * same block.
 */
#include "dsp/strip/HitGate.h"

#include <algorithm>
#include <cmath>

namespace bt6::dsp {

void HitGate::prepare(double rate) noexcept
{
    // The rate is stored first because `configure` derives the fade length from it: 34.0136 ms at
    // 44100 Hz gives 1500 samples.
    sampleRate = rate;
    closeDelay = 1 + static_cast<int>(rate * 1000.0 / 44100.0);
    HitGateSettings again = settings;
    configure(again);
    reset();
}

void HitGate::configure(HitGateSettings& wanted) noexcept
{
    // With 0 as the first argument, `std::max` also turns a NaN into 0.
    wanted.level = std::max(0.0f, wanted.level);
    wanted.fadeMs = std::max(0.0f, wanted.fadeMs);
    if (settings.on && !wanted.on)
        reset();
    settings = wanted;
    fadeLength = std::max(1, static_cast<int>(std::lround(settings.fadeMs * sampleRate * 0.001)));
}

void HitGate::reset() noexcept
{
    phase = Phase::Passing;
    passGain = replaceGain = 1.0f;
    counter = quietCount = 0;
    blockStart = 0;
    pendingCount = 0;
    lastHit = -1;
}

// The gap must exceed the fade, because an entry stays at the front of the queue until
// `fadeLength` samples after its position. With a fade of 1500 and the last hit at 100, a hit at
// 1600 is refused and one at 1601 taken. A refused hit leaves `lastHit` alone, so it does not hold
// off the next one.
bool HitGate::enqueue(int offset, bool handled) noexcept
{
    const std::int64_t position = blockStart + offset;
    const bool tooClose = lastHit >= 0 && lastHit + fadeLength >= position;
    if (tooClose || pendingCount == maxPendingHits)
        return false;
    pending[pendingCount++] = {position, handled};
    lastHit = position;
    return true;
}

// `process` looks at the front entry only, and for an exact position, so an entry whose position
// has gone by would block those behind it. The one whose fade is running stays: `scheduleHits` may
// still have to list it, and `stepOpening` removes it.
void HitGate::dropStale() noexcept
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < pendingCount; ++i)
        if (pending[i].position >= blockStart || (i == 0 && phase == Phase::Opening))
            pending[kept++] = pending[i];
    pendingCount = kept;
}

std::size_t HitGate::scheduleHits(std::span<const int> hits, int blockLength, std::span<int> delayed,
                                  std::span<bool> accepted) noexcept
{
    if (!settings.on) {
        const std::size_t listed = std::min(hits.size(), delayed.size());
        std::copy_n(hits.begin(), listed, delayed.begin());
        std::fill_n(accepted.begin(), std::min(hits.size(), accepted.size()), true);
        return listed;
    }

    dropStale();
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const bool taken = enqueue(hits[i], false);
        if (i < accepted.size())
            accepted[i] = taken;
    }

    std::size_t listed = 0;
    for (const PendingHit& hit : std::span(pending).first(pendingCount)) {
        // The fade may end some blocks later. With a fade of 1500 and blocks of 512, a hit at
        // position 100 is listed in the block that starts at 1536, at offset 64.
        const std::int64_t offset = hit.position + fadeLength - blockStart;
        if (!hit.handled && offset >= 0 && offset < blockLength && listed < delayed.size())
            delayed[listed++] = static_cast<int>(offset);
    }
    return listed;
}

void HitGate::keyHandledHit(int offset) noexcept
{
    if (settings.on)
        enqueue(offset, true);
}

void HitGate::process(std::span<const float> passLeft, std::span<const float> passRight,
                      std::span<const float> mainLeft, std::span<const float> mainRight, std::span<float> outLeft,
                      std::span<float> outRight) noexcept
{
    const std::size_t samples = passLeft.size();
    const bool stereo = !passRight.empty();
    if (!settings.on) {
        if (outLeft.data() != mainLeft.data())
            std::copy_n(mainLeft.begin(), samples, outLeft.begin());
        if (outRight.data() != mainRight.data())
            std::copy_n(mainRight.begin(), stereo ? samples : 0, outRight.begin());
        blockStart += static_cast<std::int64_t>(samples);
        return;
    }

    dropStale();
    for (std::size_t i = 0; i < samples; ++i) {
        if (pendingCount > 0 && pending.front().position == blockStart + static_cast<std::int64_t>(i)) {
            phase = Phase::Opening;
            // The hit may have interrupted a closing fade, which had lowered this gain.
            replaceGain = 1.0f;
            counter = 0;
        }
        switch (phase) {
        case Phase::Opening: stepOpening(); break;
        case Phase::Open: stepOpen(std::max(std::abs(mainLeft[i]), stereo ? std::abs(mainRight[i]) : 0.0f)); break;
        case Phase::Closing: stepClosing(); break;
        case Phase::Passing: break;
        }
        outLeft[i] = mix(passLeft[i], mainLeft[i]);
        if (stereo)
            outRight[i] = mix(passRight[i], mainRight[i]);
    }
    blockStart += static_cast<std::int64_t>(samples);
}

void HitGate::stepOpening() noexcept
{
    // A fade of 4 samples gives 0.75, 0.5, 0.25 and 0; the fifth step opens the gate and takes the
    // hit off the queue.
    if (++counter <= fadeLength) {
        passGain = static_cast<float>(fadeLength - counter) / static_cast<float>(fadeLength);
        return;
    }
    passGain = 0.0f;
    phase = Phase::Open;
    quietCount = 0;
    std::shift_left(pending.begin(), pending.end(), 1);
    --pendingCount;
}

void HitGate::stepOpen(float replacementLevel) noexcept
{
    // One sample at or above the level restarts the count. With a level of 0 no sample counts as
    // quiet, so the gate stays open.
    quietCount = replacementLevel < settings.level ? quietCount + 1 : 0;
    if (quietCount < closeDelay)
        return;
    phase = Phase::Closing;
    counter = 0;
    stepClosing();
}

void HitGate::stepClosing() noexcept
{
    // The cap lets the fade end even if `configure` has meanwhile made it shorter than the
    // counter.
    counter = std::min(counter + 1, fadeLength);
    passGain = static_cast<float>(counter) / static_cast<float>(fadeLength);
    replaceGain = static_cast<float>(fadeLength - counter) / static_cast<float>(fadeLength);
    if (counter == fadeLength)
        phase = Phase::Passing;
}

float HitGate::mix(float pass, float replacement) const noexcept
{
    if (phase == Phase::Passing)
        return pass;
    // When the original's gain is 0 the replacement's is 1, so the shortcut is exact, and an
    // infinite original sample cannot turn into a NaN through 0 times infinity.
    return passGain == 0.0f ? replacement : replacement * replaceGain + pass * passGain;
}

} // namespace bt6::dsp
