#pragma once

#include <span>
#include <string>

namespace bt6::lib {

/// Lets a view play sounds outside the drum engine. Each play answers whether a voice was started.
/// Buffers are interleaved. Not the audio thread; decoding happens inside the call.
class PreviewService {
public:
    virtual ~PreviewService() = default;

    /// The set's first sample of that articulation; for -1, its first direct sample.
    virtual bool previewQub(const std::string& path, int articulation) = 0;

    /// One sample of a set, counted from 1.
    virtual bool previewQubSample(const std::string& path, int sampleNumber) = 0;

    virtual void stop() = 0;
    virtual bool playBuffer(std::span<const float> samples, int channels, int rate) = 0;

    /// Plays what `playMemory` last played under this name, if that is still cached.
    virtual bool replayMemory(const std::string& name) = 0;
    virtual bool playMemory(const std::string& name, std::span<const float> samples, int channels, int rate) = 0;

    virtual void setGain(float gain) = 0;
    virtual float gain() const = 0;
};

} // namespace bt6::lib
