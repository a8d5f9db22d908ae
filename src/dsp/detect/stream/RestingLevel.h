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
/// never moves it. A later stretch moves it as far as the stretch's spread lets its mean be trusted against the
/// clearest one since the stream began, last left silence or last came to rest at another level, so that a tail
/// that only just rests barely sways a level measured where the take rested cleanly, while a take without the
/// offset that follows one with it brings it back to zero. It glides to a new measure, so that the detectors hear
/// no step. A signal that never rests away from zero passes bit for bit, and a +0 sample (digital silence) passes
/// as +0.
class RestingLevel {
public:
    /// Not the audio thread.
    void prepare(float analysisRate);
    void reset() noexcept;

    /// Audio thread. Takes the resting level out of `signal`, in place. `afterSilence`: the sample before the block
    /// was +0, or the stream starts with it; a block that rests from its start is then taken as the level at once,
    /// and what rested before counts no more than what rests after, which may be another take.
    void process(std::span<float> signal, bool afterSilence) noexcept;

    /// What the last sample had taken out.
    float level() const noexcept { return applied; }

private:
    struct Spread {
        double sum = 0.0;
        double squares = 0.0;
        std::int64_t count = 0;

        void add(float x) noexcept;
        double variance() const noexcept;
        /// Whether the samples' mean stands more than `ratio` times their spread from `level`.
        bool standsOff(double level, double ratio) const noexcept;
        /// How far their mean may be relied on as the level: the inverse of their variance.
        double trust() const noexcept;
        float mean() const noexcept { return static_cast<float>(sum / static_cast<double>(count)); }
    };

    /// Moves the level toward a resting stretch's mean, by as much as the stretch is trusted against the clearest.
    void takeMeasure(const Spread& rest) noexcept;
    void takeOut(std::span<float> signal) noexcept;
    /// The level at once, when the block opens on it after silence.
    void settleOn(std::span<const float> signal) noexcept;

    std::int64_t windowLength = 1;
    float glide = 1.0f; ///< the share of the way to the measure that each sample moves
    Spread window;
    float measured = 0.0f;
    float applied = 0.0f;
    bool hasMeasure = false;
    /// the most trusted resting stretch's trust since the stream began, last left silence or came to another level
    double clearest = 0.0;
};

} // namespace bt6::dsp
