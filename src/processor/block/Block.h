#pragma once

#include "engine/DrumEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace bt6 {

/// Two neighbouring channels of a buffer; absent when it lacks them.
inline engine::StereoSpan channelPair(juce::AudioBuffer<float>& buffer, int firstChannel = 0) noexcept
{
    if (firstChannel < 0 || firstChannel + 1 >= buffer.getNumChannels())
        return {};
    return {buffer.getWritePointer(firstChannel), buffer.getWritePointer(firstChannel + 1), buffer.getNumSamples()};
}

/// Who a block is rendered for.
enum class BlockPurpose : std::uint8_t {
    Host,     ///< the host or the audio device
    Document, ///< the same, but its audio was read from the host's document
    Job,      ///< an analysis of that document; nobody listens
    Priming,  ///< silence that fills the stem separator before a bounce
};

/// One block on its way through the engine.
struct Block {
    juce::AudioBuffer<float>& buffer;
    engine::StereoSpan main; ///< the input, and afterwards the output
    engine::TransportSnapshot transport;
    BlockPurpose purpose = BlockPurpose::Host;
    bool offline = false; ///< it may wait for other threads

    int frames() const noexcept { return main.frames(); }
    bool isFromDocument() const noexcept { return purpose == BlockPurpose::Document || purpose == BlockPurpose::Job; }
    bool isBounce() const noexcept { return offline && !isFromDocument(); }
};

/// What the engine played in a block, which may have taken it several renders.
struct BlockHits {
    engine::HitReports hits;
    bool voicesCut = false;
    std::int64_t captureNanos = 0;

    void clear() noexcept
    {
        hits.clear();
        voicesCut = false;
        captureNanos = 0;
    }

    /// After a render that began `offset` frames into the block.
    void collect(const engine::DrumEngine& engine, int offset) noexcept
    {
        for (auto hit : engine.hitReports()) {
            hit.offset += offset;
            hits.push(hit);
        }
        voicesCut |= engine.transportKind() == engine::TransportKind::JumpForward;
        captureNanos += engine.feedTimeNs();
    }
};

} // namespace bt6
