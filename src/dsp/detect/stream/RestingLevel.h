#pragma once

#include <cstdint>
#include <span>

namespace bt6::dsp {

/// The level at which a lane's analysis signal rests where nothing plays: the DC offset of a cheap converter or a
/// preamp. The detectors and the onset search read the signal with it taken out; what the lane outputs never
/// passes here.
///
/// The level is measured only over stretches that sit to one side of zero, or of the level held, with little spread
/// around their mean, and is held through everything else, so that a drum's own low-frequency swing inside a stroke
/// never moves it, while a take without the offset that follows one with it brings it back to zero. It glides
/// to a new measure, so that the detectors hear no step. A signal that never rests away from zero passes bit for
/// bit, and a +0 sample (digital silence) passes as +0.
class RestingLevel {
public:
    /// Not the audio thread.
    void prepare(float analysisRate);
    void reset() noexcept;

    /// Audio thread. Takes the resting level out of `signal`, in place. `afterSilence`: the sample before the block
    /// was +0, or the stream starts with it; a block that rests from its start is then taken as the level at once.
    void process(std::span<float> signal, bool afterSilence) noexcept;

    /// What the last sample had taken out.
    float level() const noexcept { return applied; }

private:
    struct Spread {
        double sum = 0.0;
        double squares = 0.0;
        std::int64_t count = 0;

        void add(float x) noexcept;
        /// Whether the samples' mean stands more than `ratio` times their spread from `level`.
        bool standsOff(double level, double ratio) const noexcept;
        float mean() const noexcept { return static_cast<float>(sum / static_cast<double>(count)); }
    };

    void takeOut(std::span<float> signal) noexcept;
    /// The level at once, when the block opens on it after silence.
    void settleOn(std::span<const float> signal) noexcept;

    std::int64_t windowLength = 1;
    float glide = 1.0f; ///< the share of the way to the measure that each sample moves
    Spread window;
    float measured = 0.0f;
    float applied = 0.0f;
    bool hasMeasure = false;
};

} // namespace bt6::dsp
