#pragma once

#include "dsp/stretch/PhaseVocoder.h"
#include "dsp/stretch/Stft.h"

#include <optional>

namespace bt6::dsp {

/// Changes the speed and the pitch of a stereo signal independently. The ratio of input to output samples in each
/// call sets the speed.
///
/// Up to eight stretchers of one configuration can run as a group that shares its timing and its phase reference,
/// so that the microphones of one hit stay coherent. Only `configureBlocks` allocates.
class SpectralStretch {
public:
    static constexpr std::size_t maxGroupSize = 8;

    /// One stretcher of a group with its audio for a call. The first member leads.
    struct Member {
        SpectralStretch* stretch = nullptr;
        std::array<const float*, 2> input{};
        std::array<float*, 2> output{};
    };

    void configureBlocks(std::size_t blockSamples, std::size_t intervalSamples);
    void reset() noexcept;

    void setTransposeFactor(float ratio) noexcept { freqMultiplier = ratio; }
    void seedRandom(std::uint32_t seed) noexcept { vocoder.seedRandom(seed); }

    int inputLatency() const noexcept { return static_cast<int>(stft.analysisLatency()); }
    int outputLatency() const noexcept { return static_cast<int>(stft.synthesisLatency()); }

    static void processGroup(std::span<const Member> group, int inputSamples, int outputSamples) noexcept;

    /// Resets and pre-rolls, so that the next output is the start of this input and the next input follows its end.
    /// The length is `inputLatency` plus `outputLatency` times the speed. The members' outputs are not used.
    static void outputSeekGroup(std::span<const Member> group, int inputLength) noexcept;

private:
    /// Where the stretcher stands in its input and its output. The members of a group all have the same.
    struct Timing {
        /// Output samples before the next block is due.
        int untilNextBlock = 0;
        /// The last block's input position, relative to the present call.
        int prevInputOffset = -1;
        /// Set by a seek for the block that follows it.
        std::optional<float> seekTimeFactor;
        std::int64_t silentInput = 0;
        bool bypassing = false;
    };

    class GroupRun;

    void copyInput(const std::array<const float*, 2>& input, int from, int to) noexcept;
    void analyse(bool alsoPrevious) noexcept;
    /// Only straight after a reset, when the history is silent.
    void seek(const std::array<const float*, 2>& input, int inputSamples, float playbackRate) noexcept;
    void foldPreRoll() noexcept;
    int historyLength() const noexcept { return static_cast<int>(stft.blockSamples() + stft.interval()); }

    Stft stft;
    std::array<ChannelSpectra, 2> spectra;
    PhaseVocoder vocoder;
    std::array<std::vector<float>, 2> preRoll;
    float freqMultiplier = 1.0f;
    Timing timing;
};

} // namespace bt6::dsp
