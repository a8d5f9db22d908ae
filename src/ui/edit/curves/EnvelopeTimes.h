#pragma once

#include <vector>

namespace bt6::ui::edit {

/// What the envelope panel shows and edits: a sample's outline and the envelope laid over it.
struct EnvelopeTimes {
    static constexpr double longestAttackMs = 1000.0;
    static constexpr double longestHoldMs = 10000.0;
    static constexpr double shortestReleaseMs = 1.0;
    static constexpr double longestReleaseMs = 10000.0;

    std::vector<float> peaks;      ///< One for each bar of the outline, in time order.
    double referenceSeconds = 0.0; ///< The sample's length; 0 or less counts as one second.
    float peakMax = 0.0f;          ///< The largest finite entry of `peaks`.

    bool enabled = false;
    double attackMs = 0.0;
    double holdMs = 0.0;
    double releaseMs = shortestReleaseMs;

    /// A negative attack switches the envelope off.
    void set(double attack, double hold, double release) noexcept;

    /// Switches the envelope on, holding for the whole sample. An envelope that is on stays as it is.
    void enableDefault() noexcept;

    void setOutline(std::vector<float> levels, double seconds);
};

/// The time across the panel: the sample, or the envelope with some room after it when that is longer.
double envelopeDisplaySeconds(const EnvelopeTimes&) noexcept;

} // namespace bt6::ui::edit
