#pragma once

#include "dsp/detect/stream/RestingLevel.h"
#include "dsp/resample/StereoDecimator.h"

#include <array>
#include <tuple>
#include <utility>

namespace bt6::dsp {

/// Turns a lane's stereo blocks into the mono signal at the analysis rate, without the level the recording rests at
/// (a DC offset), and relates the two clocks.
///
/// An *index* counts analysis samples and a *count* input samples, both since the stream's start or `restartCount`.
/// Neither follows jumps of the lane's own position, which only steers the decimator.
class AnalysisStream {
public:
    struct Block {
        std::span<const float> samples;
        std::int64_t firstIndex = 0; ///< the decimator's own: the lane position given to `place`, divided by the factor
    };

    /// Not the audio thread.
    void prepare(float sampleRate, int decimation, std::int64_t maxBlock);
    void reset() noexcept;

    /// Before a block: tells the lane position of its first sample.
    void place(std::int64_t position) noexcept;

    /// Allocates only for a block longer than announced.
    /// `inputSilent`: both channels are known to be +0 throughout.
    std::span<const float> process(std::span<const float> left, std::span<const float> right, bool inputSilent = false);

    /// The next block starts at index 0 and count 0; the signal carries on.
    void restartCount() noexcept { inputCount = analysisCount = 0; }

    /// The count at which an analysis sample ends.
    std::int64_t countAfter(std::int64_t index) const noexcept { return factor() * (index + 1) + skew; }

    /// The analysis sample that an input sample falls into.
    std::int64_t indexAt(std::int64_t count) const noexcept;

    /// The input sample that completes an analysis sample.
    std::int64_t completedAt(std::int64_t index) const noexcept { return countAfter(index - 1) + filterDelay(); }

    bool isPlaced() const noexcept { return placed; }
    int factor() const noexcept { return decimator.factor(); }
    /// Input samples by which the analysis signal trails the input.
    int filterDelay() const noexcept { return decimator.taps() / 2; }
    std::int64_t nextOutputPosition() const noexcept { return decimator.outputPosition(); }
    Block lastBlock() const noexcept { return {std::span(mono).first(monoLength), monoFirstIndex}; }
    /// Whether the last block's analysis signal is known to be +0 throughout.
    bool lastBlockSilent() const noexcept { return lastSilent; }

private:
    /// The next `length` samples of the block as +0.
    void addSilence(std::size_t length);
    /// Below the input rate, each channel of a slice without its resting level, taken out before the low-pass: after
    /// it, the step into a take that opens on an offset would no longer rest from its start.
    std::pair<std::span<const float>, std::span<const float>> withoutInputLevels(std::span<const float> left,
                                                                                std::span<const float> right) noexcept;

    StereoDecimator decimator;
    AnalysisDownmix downmix;
    RestingLevel restingLevel; ///< of the analysis signal, at the input rate
    std::array<RestingLevel, 2> inputLevels; ///< of each input channel, below the input rate
    std::array<bool, 2> inputAfterSilence{true, true}; ///< each channel's last sample was +0, or none came since the reset
    std::vector<float> restedLeft;
    std::vector<float> restedRight;
    std::size_t sliceLength = 1;
    std::vector<float> mono;
    std::size_t monoLength = 0;
    std::size_t zeroLength = 0; ///< of the first samples of `mono`, those known to hold +0
    std::int64_t monoFirstIndex = 0;
    std::int64_t inputCount = 0;
    std::int64_t analysisCount = 0;
    std::int64_t skew = 0; ///< the count on which index 0 is centred
    bool placed = false;
    bool lastSilent = false;
    bool followsSilence = true; ///< the last analysis sample was +0, or none has been made since the reset
};

} // namespace bt6::dsp
