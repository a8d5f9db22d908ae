/*
 * Makes a `Hit` from a window and its onset: moves the position onto the track, stores the window
 * and takes the levels from it. For hi-hats and toms it goes back to the source's audio around the
 * attack, since the articulation is measured there. The analyzer and the sample buffer are reused
 * from hit to hit.
 */
#include "map/analysis/HitBuilder.h"

#include "core/Lane.h"
#include "dsp/articulation/TomPitch.h"
#include "dsp/math/Levels.h"
#include "dsp/math/Rounding.h"

namespace bt6::map {
namespace {

constexpr double hatPreRollSeconds = 0.02;
constexpr float attackShareOfPeak = 0.5f;

} // namespace

// Without a ring, hits get the serial 0, which stands for no window.
HitBuilder::HitBuilder(PcmSource& audio, int laneIndex, const AnalysisInput& settings, core::SerialRing* captureRing)
    : source(audio), lane(laneIndex), input(settings), ring(settings.noWindowSerials ? nullptr : captureRing)
{
    analyzer.prepare(input.detect.sampleRate);
    analyzer.setSensitivity(input.hatThreshold);
    analyzer.model = input.seeds ? input.hatModel : nullptr;
}

Hit HitBuilder::build(const Found& found)
{
    const auto position = input.start + found.position;
    // A level of 1.3 gives a velocity of 1 but keeps a strength of 1.3.
    return {.position = position,
            .velocity = std::min(found.level, 1.0f),
            .strength = found.level,
            .captureSerial = ring ? ring->push(lane, position, found.window) : 0,
            .lane = static_cast<std::uint8_t>(lane),
            .openness = measureArticulation(found),
            .altVelocity =
                dsp::levelNearOnset(found.window, input.detect.analysisRate(), 0.0f, false, found.onsetIndex),
            .onsetIndex = found.onsetIndex};
}

float HitBuilder::measureArticulation(const Found& found)
{
    if (lane != core::Lane::Hat && lane != core::Lane::Toms)
        return Hit::notMeasured;

    const auto searchedAttack = [&] {
        return lane == core::Lane::Toms ? dsp::firstReachingOnRise(found.window, attackShareOfPeak,
                                                                    dsp::tomRingStretch(input.detect.analysisRate()))
                                        : dsp::firstReaching(found.window, attackShareOfPeak * dsp::peakAbs(found.window));
    };
    // A seed's onset is used as found; otherwise the attack is searched for as the place where the
    // window reaches half its peak.
    const int attackIndex = input.seeds ? found.onsetIndex : searchedAttack();
    const auto attack = windowStartOf(found.position, attackIndex, input.detect.decimationFactor());
    if (attack < 0 || (input.seeds && attack >= source.lengthSamples()))
        return Hit::notMeasured;

    // A tom's pre-roll is the ring before it, so that the ring is not taken for its pitch.
    const std::int64_t wanted = lane == core::Lane::Hat ? dsp::roundHalfUp(hatPreRollSeconds * analyzer.rate())
                                                        : dsp::HitAnalyzer::ringFor(analyzer.rate(), lane);
    // Keeps the read from starting before the source: an attack at frame 500 with 960 wanted gets
    // a pre-roll of 500. The analyzer is told the shortened length, so it still knows where the
    // attack lies.
    const auto preRoll = std::min(wanted, attack);
    samples.resize(preRoll + dsp::HitAnalyzer::lengthFor(analyzer.rate(), lane));
    source.readMono(attack - preRoll, samples);
    return analyzer.analyze(lane, samples, preRoll);
}

} // namespace bt6::map
