#include "dsp/detect/OnsetSearch.h"
#include "support/EngineRig.h"

#include <gtest/gtest.h>

namespace bt6::test {
namespace {

/// The samples of the shipped starter kick, made as the program that writes it makes them, at `rate`.
std::vector<Signal> starterKickLayers(int rate)
{
    const auto kick = drums::makeInstrument(
        {.drum = drums::Drum::Kick, .bands = 5, .takes = 3, .sampleRate = 44100, .bits = 24, .name = "Starter Kick"},
        rate);
    std::vector<Signal> layers;
    for (const auto& head : *kick->heads.headAudio)
        layers.push_back(head.front());
    return layers;
}

/// A layer whose beater is heard before its body: a soft click, then the body's quarter-peak transient 4 ms later.
Signal withBeaterAhead(const Signal& layer, int rate)
{
    const auto lead = static_cast<std::size_t>(rate / 250);
    Signal sample(lead + layer.size());
    const auto click = decayingNoise(lead);
    mixInto(sample, click, 0, 0.12f * peak(layer) / peak(click));
    mixInto(sample, layer, static_cast<std::int64_t>(lead));
    return sample;
}

/// Where the output's stroke begins around a hit that starts playing at `start`: the foot of its rise to a quarter
/// of the peak, as a recorded stroke's onset is read.
std::int64_t attackFrom(std::span<const float> output, std::int64_t start, int rate)
{
    const auto from = start - rate / 100;
    return from + detect::findOnsetStart(part(output, from, rate / 5));
}

TEST(HitReports, EachLayersMidiNoteIsOnTheStrokeItsRenderedSoundPlaysOver)
{
    for (const int rate : {44100, 96000}) {
        const auto layers = starterKickLayers(rate);
        std::vector<std::pair<std::string, Signal>> cases;
        for (std::size_t i = 0; i < layers.size(); ++i)
            cases.emplace_back("starter layer " + std::to_string(i + 1), layers[i]);
        for (const std::size_t i : {std::size_t{0}, layers.size() - 1}) {
            cases.emplace_back("beater ahead of layer " + std::to_string(i + 1), withBeaterAhead(layers[i], rate));
            cases.emplace_back("silence ahead of layer " + std::to_string(i + 1), delayed(layers[i], rate / 100));
        }
        ASSERT_GE(detect::findOnsetStart(withBeaterAhead(layers[0], rate)), rate / 250) << "the transient is the body's";

        for (const auto& [name, sample] : cases) {
            SCOPED_TRACE(name + " at " + std::to_string(rate));
            // The take's own sample as the set: the replacement is the take, and each note is to fall on its stroke.
            EngineRig rig(rate);
            rig.lane = core::Lane::Kick;
            rig.load(sample);
            const std::vector<std::int64_t> onsets{rate / 4, rate, 7 * rate / 4 + 61};
            const auto output = rig.render(trackOf(sample, onsets, 3 * rate, 0.7f / peak(sample)));

            ASSERT_EQ(rig.played.size(), onsets.size());
            for (std::size_t i = 0; i < onsets.size(); ++i) {
                const auto note = rig.played[i].frame + rig.played[i].onsetDelay;
                EXPECT_NEAR(note, onsets[i] + rig.engine->latency() + detect::findOnsetStart(sample), 2) << "the stroke";
                EXPECT_NEAR(note, attackFrom(output, rig.played[i].frame, rate), 2) << "the rendered sound";
            }
        }
    }
}

} // namespace
} // namespace bt6::test
