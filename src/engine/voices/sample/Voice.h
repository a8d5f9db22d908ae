#pragma once

#include "dsp/stretch/StretchSlot.h"
#include "engine/voices/sample/SampleReader.h"
#include "engine/voices/sample/VoiceAmplitude.h"

namespace bt6::engine {

/// The voices' fixed times, in frames.
struct VoiceTimes {
    explicit VoiceTimes(double sampleRate = 44100.0) noexcept;

    /// 20 ms: a stretched voice plays its attack unstretched, which keeps the transient sharp.
    int direct;
    /// 5 ms: the hand-over to the stretched sound.
    int crossfade;
    /// 0.7 ms: the start of a voice that begins inside its sample.
    int fadeIn;
    /// 5 ms: any change of gain.
    int ramp;
    /// 20 ms: the end of a voice that cannot go on.
    int release;
};

/// How a voice runs through its sample.
struct VoiceCourse {
    /// Numbered from 1.
    int sample = 0;
    int layer = 0;
    /// The hit's `hatIndex`.
    int zone = -1;
    std::int64_t startFrame = 0;
    /// Shared by the voices of one hit.
    std::uint64_t hitSerial = 0;
    /// The source frame of the first output frame; may be negative.
    double startPosition = 0.0;
    double pitchRatio = 1.0;
    double speedRatio = 1.0;
    const dsp::InterpKernelTable* kernel = nullptr;
};

/// Buffers that the voices of a bank take turns with.
struct VoiceScratch {
    /// Allocates for spans of up to this many output frames.
    void resize(int spanFrames);

    ChannelPair source;
    ChannelPair interpolated;
    std::vector<float> factors;
};

/// One sample being played. A span is rendered by `renderSamples` or, with a stretcher, by `feedStretch`, the
/// stretcher's own work and `mixStretched`.
class Voice {
public:
    void start(const VoiceCourse& newCourse, const VoiceAmplitude::Shape& shape, const VoiceTimes& voiceTimes) noexcept;

    void renderSamples(SampleReader& reader, VoiceScratch& scratch, std::span<float> left,
                       std::span<float> right) noexcept;
    void feedStretch(SampleReader& reader, VoiceScratch& scratch, int frames) noexcept;
    void mixStretched(VoiceScratch& scratch, std::span<float> left, std::span<float> right) noexcept;

    /// The first source frame that the voice may still read.
    std::int64_t earliestNeededFrame() const noexcept;

    bool isActive() const noexcept { return amplitude.isActive(); }
    /// The signed factor in force; 0 when the voice is over.
    float level() const noexcept { return amplitude.current(); }

    VoiceCourse course;
    VoiceAmplitude amplitude;
    // Lent by the pool until it takes them back, which may be after the voice is over.
    dsp::StretchSlot* stretcher = nullptr;
    StreamHandle stream;

private:
    double positionAt(std::int64_t frame) const noexcept;
    int framesBefore(std::int64_t frame, int spanFrames) const noexcept;
    bool interpolate(SampleReader& reader, VoiceScratch& scratch, double position, ChannelPair& out,
                     int frames) const noexcept;

    int directFrames = 0;
    int crossfadeFrames = 0;
    /// The next source frame for the stretcher, and the part of a frame that is owed to it.
    std::int64_t stretchFed = 0;
    double stretchFrac = 0.0;
    bool stretcherPrimed = false;
};

} // namespace bt6::engine
