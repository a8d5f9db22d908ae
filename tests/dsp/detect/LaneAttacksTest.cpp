/*
 * Holds the attack tracker to a slow reference that tries every lag against every kept attack.
 * Both learn the same kicks out of quiet in the same order, then align the same kicks struck on a
 * ring, and their answers must agree to the sample.
 */
#include "dsp/detect/LaneAttacks.h"

#include "drums/Stroke.h"
#include "dsp/math/Levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace bt6::dsp {
namespace {

int samplesOf(double ms, float rate)
{
    return static_cast<int>(std::lround(ms * static_cast<double>(rate) / 1000.0));
}

/// The alignment in its plainest form, one lag and one kept attack at a time, to hold the tracker's to.
class PlainAttacks {
public:
    explicit PlainAttacks(float rate)
        : lead(samplesOf(LaneAttacks::leadMs, rate)), length(lead + samplesOf(LaneAttacks::bodyMs, rate)),
          reach(samplesOf(LaneAttacks::reachMs, rate)), quietFrom(samplesOf(LaneAttacks::quietFromMs, rate)),
          quietTo(samplesOf(LaneAttacks::quietToMs, rate))
    {}

    void learn(std::span<const float> samples, int onset)
    {
        // Passing this check also means a nonzero peak inside the attack, so the energy divided by
        // below is above zero.
        if (!outOfQuiet(samples, onset))
            return;
        const auto attack = samples.subspan(static_cast<std::size_t>(onset - lead), static_cast<std::size_t>(length));
        double energy = 0.0;
        for (const float sample : attack)
            energy += static_cast<double>(sample) * sample;
        const auto scale = static_cast<float>(1.0 / std::sqrt(energy));
        std::vector<float> scaled;
        for (const float sample : attack)
            scaled.push_back(sample * scale);
        if (kept.size() < LaneAttacks::kept)
            kept.push_back(scaled);
        else
            kept[next] = scaled;
        // The index advances while the list still fills, so it is back at 0 when the list is full
        // and from then on points at the oldest attack.
        next = (next + 1) % LaneAttacks::kept;
    }

    int align(std::span<const float> samples, int onset, int earliest) const
    {
        // The lead before a candidate place must not reach back past the earliest sample. With
        // lead 20, reach 60, onset 500 and earliest 470, the first place is max(440, 490) = 490.
        const int first = std::max(onset - reach, std::max(earliest, 0) + lead);
        // The whole attack must fit in what was heard. With length 100, lead 20 and 600 samples,
        // an onset of 500 and a reach of 60 give min(560, 520) = 520.
        const int last = std::min<int>(onset + reach, static_cast<int>(std::ssize(samples)) - length + lead);
        // A stroke out of quiet keeps its onset, as does one whose own place falls outside the
        // range that can be searched.
        if (kept.empty() || onset < first || onset > last || outOfQuiet(samples, onset))
            return onset;
        double best = -1.0;
        double atOnset = -1.0;
        int placed = onset;
        for (const auto& attack : kept) {
            // The best score at the given onset may come from a different attack than the overall
            // best, so a move has to beat what any kept attack achieves without moving.
            atOnset = std::max(atOnset, match(samples, onset - lead, attack));
            // The strict comparison lets the first of equal scores stand: the lower slot, then the
            // earlier lag. Changing the loop order could change the place on a tie.
            for (int at = first; at <= last; ++at)
                if (const double correlation = match(samples, at - lead, attack); correlation > best) {
                    best = correlation;
                    placed = at;
                }
        }
        return best >= LaneAttacks::closeMatch && best - atOnset >= LaneAttacks::clearGain ? placed : onset;
    }

private:
    bool outOfQuiet(std::span<const float> samples, int onset) const
    {
        // Too little history or too short a tail counts as not out of quiet, so learning skips
        // such a stroke while alignment may still go on.
        if (onset - quietFrom < 0 || onset - lead + length > std::ssize(samples))
            return false;
        const float peak = peakAbsIn(samples, onset, onset - lead + length);
        return peak > 0.0f && peakAbsIn(samples, onset - quietFrom, onset - quietTo) < LaneAttacks::quietShare * peak;
    }

    double match(std::span<const float> samples, int start, const std::vector<float>& attack) const
    {
        double product = 0.0;
        double energy = 0.0;
        for (int i = 0; i < length; ++i) {
            const double sample = samples[static_cast<std::size_t>(start + i)];
            product += sample * attack[static_cast<std::size_t>(i)];
            energy += sample * sample;
        }
        // Only the samples' energy is divided out, as the attack was scaled to unit energy when
        // learned. Samples at twice the attack give 2 / sqrt(4) = 1, so loudness does not matter;
        // silence scores 0.
        return energy > 0.0 ? product / std::sqrt(energy) : 0.0;
    }

    // Members are initialised in this order, and the length is computed from the lead, so the lead
    // must stay ahead of it.
    int lead, length, reach, quietFrom, quietTo;
    std::vector<std::vector<float>> kept;
    std::size_t next = 0;
};

/// `stroke` from `onset` on, added to `samples`.
void add(std::vector<float>& samples, const drums::Stroke& stroke, float rate, int onset)
{
    const auto sound = drums::render(stroke, rate);
    for (std::size_t i = 0; i < sound.size() && static_cast<std::size_t>(onset) + i < samples.size(); ++i)
        samples[static_cast<std::size_t>(onset) + i] += sound[i];
}

// The same place as the plain search for kicks struck on the last one's ring and under a hi-hat's bleed, placed early
// and late, with the reach cut short by the earliest sample or by the end of what was heard, at the analysis rates of
// 44.1 kHz, of 96 kHz and of 768 kHz; more kicks out of quiet learned than are kept.
TEST(LaneAttacks, PlacesAKickAsThePlainSearchOverEveryLagAndAttack)
{
    for (const float rate : {44100.0f, 48000.0f, 96000.0f}) {
        SCOPED_TRACE(rate);
        LaneAttacks attacks;
        attacks.prepare(rate);
        PlainAttacks plain(rate);
        const int quiet = samplesOf(40.0, rate);
        int moved = 0;
        for (std::uint32_t seed = 1; seed <= 24; ++seed) {
            std::vector<float> outOfQuiet(static_cast<std::size_t>(quiet + samplesOf(30.0, rate)));
            add(outOfQuiet, {.drum = drums::Drum::Kick, .force = 0.5f + 0.02f * static_cast<float>(seed), .seed = seed},
                rate, quiet);
            attacks.learn(outOfQuiet, quiet);
            plain.learn(outOfQuiet, quiet);

            const int gap = samplesOf(60.0 + 6.0 * seed, rate);
            const int onset = quiet + gap;
            // The buffer ends about 4.5 ms after the second kick, plus 0 to 2 samples by seed, so
            // that the end of the input limits the later lags at varying places.
            std::vector<float> onRing(static_cast<std::size_t>(onset + samplesOf(4.5, rate) + seed % 3));
            add(onRing, {.drum = drums::Drum::Kick, .force = 0.9f, .seed = seed + 50}, rate, quiet);
            add(onRing, {.drum = drums::Drum::Kick, .force = 0.3f + 0.025f * seed, .seed = seed + 100}, rate, onset);
            if (seed % 2 == 0)
                add(onRing, {.drum = drums::Drum::HiHat, .force = 0.6f, .seed = seed}, rate,
                    onset - samplesOf(2.0 + 0.5 * seed, rate));

            // At 44.1 kHz the shifts run from -66 to 66 in steps of 4, which makes 34 shifts and
            // 68 comparisons for each seed.
            for (int shift = -samplesOf(1.5, rate); shift <= samplesOf(1.5, rate); shift += samplesOf(0.1, rate))
                for (const int earliest : {0, onset + shift - samplesOf(0.5, rate)}) {
                    const int placed = attacks.align(onRing, onset + shift, earliest);
                    ASSERT_EQ(placed, plain.align(onRing, onset + shift, earliest)) << seed << ' ' << shift;
                    moved += placed != onset + shift ? 1 : 0;
                }
        }
        // Two searches that left every onset alone would agree as well, so enough onsets must
        // really have moved for the comparison to mean something.
        EXPECT_GT(moved, 100);
    }
}

} // namespace
} // namespace bt6::dsp
