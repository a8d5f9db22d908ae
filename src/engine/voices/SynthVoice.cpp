/*
 * Plays a lane's synth notes at the exact frames their triggers ask for. Triggers wait in a list
 * sorted by offset; rendering walks it, letting the sounding notes run up to each trigger before
 * the next note joins them. `untouched` lets repeated resets return at once, so whatever queues or
 * renders a note has to lower it first.
 */
#include "engine/voices/SynthVoice.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace bt6::engine {

void SynthVoice::prepare(double sampleRate, std::uint64_t newSeed) noexcept
{
    rate = sampleRate;
    seed = newSeed;
    patch = SynthPatch(params, rate);
    reset();
}

void SynthVoice::configure(const SynthParams& newParams) noexcept
{
    if (newParams == params)
        return;
    params = newParams;
    patch = SynthPatch(params, rate);
}

void SynthVoice::reset() noexcept
{
    // A lane whose synth is off is reset at every start and seek with its notes as the last reset left them.
    if (std::exchange(untouched, true))
        return;
    notes.fill({});
    serial = 0;
    triggers.clear();
}

bool SynthVoice::trigger(int offset, float velocity) noexcept
{
    untouched = false;
    return offset >= 0 && triggers.insertSorted({offset, velocity}, &Trigger::offset);
}

void SynthVoice::render(std::span<float> left, std::span<float> right) noexcept
{
    untouched = false;
    const auto frames = static_cast<int>(std::min(left.size(), right.size()));
    int done = 0;
    const auto renderUpTo = [&](int end) {
        for (SynthNote& note : notes)
            note.render(left.subspan(done, end - done), right.subspan(done, end - done));
        done = end;
    };

    // In a block of 512 frames, a trigger at 100 starts its note after frames 0 to 99 are
    // rendered, while one at 700 stays and becomes 188 for the next block. `renderUpTo` needs ends
    // that never fall, which the sorted list gives.
    triggers.eraseIf([&](Trigger& waiting) {
        if (waiting.offset >= frames) {
            waiting.offset -= frames;
            return false;
        }
        renderUpTo(waiting.offset);
        noteOn(waiting.velocity);
        return true;
    });
    renderUpTo(frames);
}

void SynthVoice::renderPair(float velocity, float twinVelocity, std::span<float> left, std::span<float> right,
                            std::span<float> twinLeft, std::span<float> twinRight) noexcept
{
    reset();
    // The reset above has just raised the flag; left so, the closing reset would return early and
    // keep both notes.
    untouched = false;
    for (const std::span<float> channel : {left, right, twinLeft, twinRight})
        std::ranges::fill(channel, 0.0f);
    // Each as the first note of its own voice.
    constexpr std::uint32_t firstSerial = 1;
    if (accepts(velocity))
        notes[0].start(patch, velocity, seed, firstSerial);
    if (accepts(twinVelocity))
        notes[1].start(patch, twinVelocity, seed, firstSerial);
    const auto frames = std::min(left.size(), right.size()), twinFrames = std::min(twinLeft.size(), twinRight.size());
    notes[0].renderWithTwin(notes[1], left.first(frames), right.first(frames), twinLeft.first(twinFrames),
                            twinRight.first(twinFrames));
    reset();
}

bool SynthVoice::accepts(float velocity) const noexcept
{
    // A limit at the end of the range is open: a `velMin` of 0 or a `velMax` of 1 refuses nothing.
    return !((patch.velMin > 0.0f && velocity < patch.velMin) || (patch.velMax < 1.0f && velocity > patch.velMax));
}

void SynthVoice::noteOn(float velocity) noexcept
{
    if (!accepts(velocity))
        return;
    auto note = std::ranges::find_if_not(notes, &SynthNote::isActive);
    // With all eight notes sounding, the one with the lowest serial, the oldest, gives way.
    if (note == notes.end())
        note = std::ranges::min_element(notes, {}, &SynthNote::serial);
    note->start(patch, velocity, seed, ++serial);
}

} // namespace bt6::engine
