#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace bt6::dsp {

/// The attacks of a lane's recent strokes that came out of quiet, where the onset search places a stroke exactly,
/// and the alignment of a stroke found over what still sounds to them. On the last stroke's ring or another drum's
/// bleed the search may take a cycle late, or stop on a ripple part way up the first rise, where the same drum
/// struck out of quiet was placed on its foot. A drum's first milliseconds repeat from stroke to stroke, so where a
/// stroke's attack matches one of those closely at a nearby lag, and clearly better than at its own onset, it is
/// placed by that match.
///
/// One thread at a time. After `prepare` nothing allocates.
class LaneAttacks {
public:
    /// How many of the lane's latest strokes out of quiet are kept.
    static constexpr std::size_t kept = 16;
    /// An attack is the samples from `leadMs` before the onset, where the quiet before it is part of its shape, to
    /// `bodyMs` after it; a stroke may move by up to `reachMs` either way.
    static constexpr double leadMs = 1.0;
    static constexpr double bodyMs = 3.0;
    static constexpr double reachMs = 1.0;
    /// A stroke came out of quiet where what sounded from `quietFromMs` to `quietToMs` before its onset stayed under
    /// `quietShare` of the peak of its attack.
    static constexpr double quietFromMs = 20.0;
    static constexpr double quietToMs = 0.5;
    static constexpr float quietShare = 0.05f;
    /// A stroke moves where it matches a kept attack at a correlation of `closeMatch` or more, `clearGain` more than
    /// the best of them matches at its onset.
    static constexpr double closeMatch = 0.95;
    static constexpr double clearGain = 0.02;

    /// Not the audio thread. `rate`: of the samples that are given, which the lengths above follow.
    void prepare(float rate);
    void reset() noexcept;

    /// Adds the attack of a stroke placed at `onset` in `samples`, where it came out of quiet.
    void learn(std::span<const float> samples, int onset) noexcept;

    /// Where the stroke that the search placed at `onset` begins, no earlier than `earliest`: the lag of the kept
    /// attack that it matches as said above, else `onset`. A stroke out of quiet stays where the search placed it.
    int align(std::span<const float> samples, int onset, int earliest) noexcept;

private:
    bool outOfQuiet(std::span<const float> samples, int onset) const noexcept;

    int lead = 0;
    int length = 0;
    int reach = 0;
    int quietFrom = 0;
    int quietTo = 0;
    std::vector<float> attacks; ///< `kept` attacks of `length` samples, each scaled to unit energy
    // What `align` works on, lag by lag: the samples it reads, the root of each lag's energy, and its products with
    // one kept attack.
    std::vector<double> window;
    std::vector<double> norms;
    std::vector<double> products;
    bool wide = false; ///< whether the processor takes four of those lags to a register
    std::size_t count = 0;
    std::size_t next = 0;
};

} // namespace bt6::dsp
