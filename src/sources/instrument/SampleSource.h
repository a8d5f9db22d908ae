#pragma once

#include "sources/readers/ReadFrames.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace bt6::stream {

/// No head is shorter than this many native frames.
inline constexpr std::uint64_t shortestHeadFrames = 8192;

/// The stretch of a sample in which its attack is measured, in frames at 44.1 or 48 kHz. Every head covers it.
inline constexpr std::uint64_t attackFrames = 6000;

/// The head length in native frames that yields `minTargetFrames` converted frames plus the filter's run-in.
std::uint64_t headFramesFor(std::uint64_t minFrames, std::uint64_t minTargetFrames, int nativeRate, int targetRate);

/// One channel of a voice's stream ring, as it stands now: the converted frames that follow a sample's head.
struct Continuation {
    const float* ring = nullptr;
    std::uint64_t mask = 0;      ///< frame e lies at ring[e & mask]
    std::uint64_t available = 0; ///< frames written since the head's end
};

/// The beginning ("head") of every sample of an instrument, decoded and converted to the session's rate so that a
/// voice can start at once, with what the streamer needs to continue each sample without a seam.
///
/// Built away from the audio thread and never changed afterwards. Samples are numbered from 0.
class SampleSource {
public:
    struct HeadInfo {
        std::uint64_t frames = 0;        ///< of the whole sample, at the native rate
        std::uint64_t framesOut = 0;     ///< of the whole sample, at the target rate
        std::uint64_t headFramesOut = 0; ///< of the head, at the target rate
        std::uint64_t headFrames = 0;    ///< of the head, at the native rate: where streaming starts
        std::uint16_t channels = 0;

        bool isWhole() const noexcept { return headFramesOut >= framesOut; }
    };

    using AudioTable = std::vector<Channels>; ///< per sample, per channel

    /// No heads.
    SampleSource() : SampleSource(nullptr, 44100, 44100) {}
    SampleSource(TailReader* source, int fromRate, int toRate);

    /// Decodes at least `headFrames` native frames of each sample, or its entry of `headLengths` if that is more.
    /// The heads end before the first sample that is empty or cannot be read: compare `headCount()` with the number
    /// of samples expected.
    SampleSource(TailReader* source, int fromRate, int toRate, std::span<const std::uint64_t> headLengths,
                 std::uint64_t headFrames);

    std::size_t headCount() const noexcept { return headInfo.size(); }

    /// The `headLengths` with which to decode heads as long as these again.
    std::vector<std::uint64_t> nativeHeadLengths() const;

    /// The same samples at another rate, made from the heads alone. Has no heads unless every one here is whole.
    SampleSource withRate(int newRate) const;

    /// Audio thread. Copies frames at the target rate from the head, then from `stream` as far as it has come.
    /// Returns the frames written and leaves the rest of `destination` untouched.
    std::uint32_t readHead(std::uint32_t sample, int channel, std::uint64_t first, std::span<float> destination,
                           const Continuation* stream = nullptr) const noexcept;

    TailReader* reader; ///< owned by the instrument; may be null
    int nativeRate;
    int targetRate;
    std::uint64_t generation; ///< unique in the process; copies keep it
    int taps;                 ///< filter length of the conversion
    std::int64_t ratioNum;    ///< nativeRate / targetRate in lowest terms
    std::int64_t ratioDen;
    std::vector<HeadInfo> headInfo;
    std::shared_ptr<const AudioTable> headAudio; ///< at the target rate; may be shared between instruments
    AudioTable tails; ///< the last `taps` native frames of each partial head, to prime the streamer's converter

private:
    HeadInfo describeHead(std::uint64_t frames, std::uint32_t channels, std::uint64_t wantedFrames) const noexcept;
    AudioTable decodeHeads(std::span<const std::uint64_t> headLengths, std::uint64_t headFrames);
    void convertHeads(AudioTable decoded);
};

} // namespace bt6::stream
