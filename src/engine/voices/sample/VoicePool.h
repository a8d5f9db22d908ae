#pragma once

#include "engine/voices/VoiceLog.h"
#include "engine/voices/sample/Voice.h"

namespace bt6::engine {

/// The voice slots of a bank, with the stretchers and streams that are lent to them. Only `prepare` allocates.
class VoicePool {
public:
    static constexpr std::size_t voiceCount = 256;

    void prepare(std::size_t stretcherCount, const dsp::StretchConfig& stretchConfig);
    void setStreamer(SampleStreamer* newStreamer) noexcept;
    SampleStreamer* streamer() const noexcept { return sampleStreamer; }

    /// The slots up to the last that sounds or holds something.
    std::span<Voice> inUse() noexcept { return std::span(voices).first(voicesInUse); }
    std::span<const Voice> inUse() const noexcept { return std::span(voices).first(voicesInUse); }

    /// A slot with nothing attached: a free one, else a muted one, else with `maySteal` the quietest. Else null.
    Voice* allocateVoice(bool maySteal, VoiceLog& log) noexcept;

    /// Ends muted voices until this many stretchers are free; false when that cannot be had.
    bool freeStretchers(std::size_t count) noexcept;
    bool hasFreeStretcher() const noexcept { return stretchers.freeCount() > 0; }
    void bindStretcher(Voice& voice) noexcept;
    /// Does nothing for a sample that is resident as a whole.
    void bindStream(Voice& voice, const stream::SampleSource& source) noexcept;

    /// Takes back what the voices that are over still hold. A bank with no slot in use returns in line.
    void releaseFinished() noexcept
    {
        if (voicesInUse > 0)
            releaseFinishedVoices();
    }
    void releaseAllStreams() noexcept;
    void stopAll() noexcept;

private:
    void releaseFinishedVoices() noexcept;
    void releaseStream(Voice& voice) noexcept;
    void stop(Voice& voice) noexcept;

    std::array<Voice, voiceCount> voices;
    std::size_t voicesInUse = 0;
    dsp::StretchSlotPool stretchers;
    SampleStreamer* sampleStreamer = nullptr;
};

} // namespace bt6::engine
