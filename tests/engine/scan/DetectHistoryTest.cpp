#include "engine/scan/DetectHistory.h"
#include "engine/scan/ModelCandidate.h"
#include "support/EngineRig.h"

#include <gtest/gtest.h>

namespace bt6::test {
namespace {

constexpr int rate = 44100, millisecond = 44;
constexpr std::int64_t hatAt = 20000;

/// A hi-hat stem: the hat at `hatAt`, and, `gapMs` before it, the short attack of a snare that the stem carries, at
/// half the hat's peak (none for a gap of 0).
Signal hatStem(int gapMs)
{
    const Signal hat = shortStroke(drums::Drum::HiHat, rate, 0.1);
    Signal stem(3 * hatAt);
    mixInto(stem, hat, hatAt);
    if (gapMs > 0) {
        Signal bleed = shortStroke(drums::Drum::Snare);
        bleed.resize(3 * millisecond);
        for (std::size_t i = 0; i < bleed.size(); ++i)
            bleed[i] *= 1.0f - static_cast<float>(i) / static_cast<float>(bleed.size());
        mixInto(stem, bleed, hatAt - gapMs * millisecond, 0.5f * peak(hat) / peak(bleed));
    }
    return stem;
}

// A planned Kit hat's articulation is measured from its attack: where the stem carries another drum's attack a few
// milliseconds before the hat, that is the hat's own, as the kit map placed it, not the other drum's.
TEST(DetectHistory, AKitStrokesOwnAttackLiesPastAnotherDrumsAttackInItsStem)
{
    for (const int gapMs : {0, 4, 6, 7}) {
        SCOPED_TRACE(gapMs);
        const auto stem = hatStem(gapMs);
        engine::DetectHistory history;
        history.prepare({.sampleRate = rate, .blockSize = static_cast<int>(stem.size())});
        history.append({.grid = {1}, .signal = stem});

        // The window of a hit that the kit model placed at the hat.
        const auto windowEnd = hatAt + engine::ModelCandidate::samplesAfterHit;
        EXPECT_NEAR(history.findOwnAttack(windowEnd, rate), hatAt, millisecond);
        if (gapMs > 0)
            EXPECT_LT(history.findAttack(windowEnd), hatAt - (gapMs - 1) * millisecond) << "the stem shows the bleed";
        else
            EXPECT_EQ(history.findOwnAttack(windowEnd, rate), history.findAttack(windowEnd));
    }
}

} // namespace
} // namespace bt6::test
