#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <string>

/// The export's first stage: the processor's output, less its latency, as a 32-bit float stereo WAV file.
namespace bt6::standalone {

inline constexpr int workingChannels = 2;

struct WorkingRenderSpec {
    std::int64_t trackFrames = 0;
    std::int64_t fallbackLatencyFrames = 0;
    double sessionRate = 0.0;
    int blockSize = 0;
    double tailSeconds = 30.0;
    float silenceThreshold = 1e-6f;

    /// Asked once, after the first block: only then does the processor know its latency.
    std::function<std::int64_t()> latencyFrames;
};

struct WorkingRenderResult {
    std::int64_t framesRendered = 0;
    std::int64_t framesWritten = 0;
    bool cancelled = false;
    bool failed = false;
    std::string message;
    std::int64_t latencySkipped = 0;
};

/// Fills a cleared stereo buffer with the next block.
using RenderBlock = std::function<void(juce::AudioBuffer<float>&, int frames)>;

/// Renders the track and its tail, which ends early after a second of silence. `progress` gets 0 to 1.
/// The file is left only when frames were written and nothing was cancelled or failed.
WorkingRenderResult renderWorkingFile(const juce::File& workingFile, const WorkingRenderSpec& spec,
                                      const RenderBlock& renderBlock, const std::atomic<bool>& cancel,
                                      const std::function<void(double)>& progress);

/// Null unless the file really holds this many stereo frames.
std::unique_ptr<juce::AudioFormatReader> openWorkingFile(const juce::File& workingFile, std::int64_t frames);

/// A WAV writer that owns `stream`, or null. 32 bits are floats, fewer are integers.
std::unique_ptr<juce::AudioFormatWriter> makeWavWriter(std::unique_ptr<juce::OutputStream> stream, double sampleRate,
                                                       int channels, int bitsPerSample);

} // namespace bt6::standalone
