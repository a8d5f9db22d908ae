/*
 * Lends a fixed array of voice slots, along with the stretchers and streams attached to them. A
 * slot comes from `allocateVoice` stripped of whatever it held, and is then given a stretcher or
 * stream by the bind methods. Everything goes back through `stop`, which `releaseFinishedVoices`
 * calls for voices that ended by themselves. `voicesInUse` bounds most loops, so it must stay
 * above the last slot that holds something.
 */
#include "engine/voices/sample/VoicePool.h"

#include "engine/voices/SampleStreamer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bt6::engine {

void VoicePool::prepare(std::size_t stretcherCount, const dsp::StretchConfig& stretchConfig)
{
    // Lent stretchers have to be back before the pool that owns them is rebuilt.
    stopAll();
    stretchers.rebuild(stretcherCount, stretchConfig);
}

void VoicePool::setStreamer(SampleStreamer* newStreamer) noexcept
{
    // Handles go back to the streamer that issued them, so this must precede the swap.
    releaseAllStreams();
    sampleStreamer = newStreamer;
}

Voice* VoicePool::allocateVoice(bool maySteal, VoiceLog& log) noexcept
{
    auto slot = std::ranges::find_if_not(voices, &Voice::isActive);
    if (slot == voices.end())
        slot = std::ranges::find_if(voices, &VoiceAmplitude::isMuted, &Voice::amplitude);
    if (slot == voices.end()) {
        if (!maySteal)
            return nullptr;
        // Of two that are equally quiet, the one that has sounded longer.
        slot = std::ranges::min_element(voices, {}, [](const Voice& voice) {
            return std::pair(std::abs(voice.level()), -voice.amplitude.framesPlayed());
        });
        ++log.steals;
    }
    // An inactive voice may still hold a stretcher or stream from its last note.
    stop(*slot);
    // Taking slot 5 raises the bound to at least 6; a lower slot leaves it alone.
    voicesInUse = std::max(voicesInUse, static_cast<std::size_t>(slot - voices.begin()) + 1);
    return &*slot;
}

bool VoicePool::freeStretchers(std::size_t count) noexcept
{
    // The free count is read again for each voice, so no more voices end than needed. Those
    // already ended stay so even if the result is false.
    for (Voice& voice : inUse())
        if (stretchers.freeCount() < count && voice.stretcher != nullptr &&
            (!voice.isActive() || voice.amplitude.isMuted()))
            stop(voice);
    return stretchers.freeCount() >= count;
}

void VoicePool::bindStretcher(Voice& voice) noexcept
{
    constexpr double fastestSpeed = 4.0;
    const VoiceCourse& course = voice.course;
    // Seeded by what is played and when, so that a passage renders the same every time.
    const std::uint32_t seed = 40503u * static_cast<std::uint32_t>(course.startFrame) +
                               2654435761u * static_cast<std::uint32_t>(course.sample) + 1u;
    voice.stretcher = stretchers.take();
    voice.stretcher->start(course.pitchRatio, std::min(course.speedRatio, fastestSpeed), seed);
}

void VoicePool::bindStream(Voice& voice, const stream::SampleSource& source) noexcept
{
    // The course numbers samples from 1, the source from 0.
    const auto sample = static_cast<std::uint32_t>(voice.course.sample - 1);
    if (sampleStreamer != nullptr && !source.headInfo[sample].isWhole())
        voice.stream = sampleStreamer->openStream(source, sample);
}

void VoicePool::releaseFinishedVoices() noexcept
{
    for (Voice& voice : inUse())
        if (!voice.isActive())
            stop(voice);
    // Only the end is trimmed: with slots 0 and 4 active out of 7, the bound becomes 5 and the
    // idle slots between stay inside.
    while (voicesInUse > 0 && !voices[voicesInUse - 1].isActive())
        --voicesInUse;
}

void VoicePool::releaseAllStreams() noexcept
{
    for (Voice& voice : inUse())
        releaseStream(voice);
}

void VoicePool::stopAll() noexcept
{
    for (Voice& voice : inUse())
        stop(voice);
    voicesInUse = 0;
}

void VoicePool::releaseStream(Voice& voice) noexcept
{
    if (voice.stream)
        sampleStreamer->releaseStream(std::exchange(voice.stream, {}));
}

void VoicePool::stop(Voice& voice) noexcept
{
    // Each holding is cleared as it is returned, so a second call gives nothing back twice.
    voice.amplitude.stop();
    releaseStream(voice);
    if (voice.stretcher != nullptr)
        stretchers.giveBack(*std::exchange(voice.stretcher, nullptr));
}

} // namespace bt6::engine
