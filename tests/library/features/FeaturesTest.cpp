/*
 * Tests the path from audio to features and on to what is derived from them: packed descriptors,
 * character bits, similarity ranks and positions on a plane. The features themselves are compared
 * with a separate NumPy script, while the later stages are fed from the mean vectors of the class
 * tables or from small made-up values whose results can be worked out by hand.
 */
#include "drums/Stroke.h"
#include "library/features/FeatureExtraction.h"
#include "library/features/FeatureIndex.h"
#include "library/features/SpectralDescriptor.h"
#include "library/similarity/CharacterRules.h"
#include "library/similarity/PlaneProjection.h"
#include "library/similarity/Similarity.h"
#include "support/PrivateHome.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace bt6::lib {
namespace {

// Hands the audio to the script as raw 32-bit floats and reads one number per feature from its
// output. Both go through fixed scratch names, so each call overwrites the files of the one
// before.
FeatureVector featuresByNumPy(std::span<const float> audio, int rate, DrumType type)
{
    const std::string input = test::scratchPath("audio.f32"), output = test::scratchPath("features.txt");
    // The temporary stream is closed at the end of the statement; the script would otherwise find
    // an incomplete file.
    std::ofstream(input).write(reinterpret_cast<const char*>(audio.data()), std::ssize(std::as_bytes(audio)));
    // Single quotes keep spaces in the paths from splitting the arguments. The type is passed as
    // its enum number, which the script has to share.
    const std::string command = "OPENBLAS_NUM_THREADS=1 /usr/bin/python3 -B '" +
                                test::sourcePath("tools/similarity/features.py") + "' " +
                                std::to_string(static_cast<int>(type)) + ' ' + std::to_string(rate) + " '" + input +
                                "' > '" + output + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);

    FeatureVector features{};
    std::ifstream listing(output);
    // A listing that ends early leaves zeros in the rest, which then show up as differences.
    for (double& value : features)
        listing >> value;
    return features;
}

TEST(Features, MatchNumPyForEachClassAndRate)
{
    using drums::Drum;
    for (const auto& [drum, type, rate] : {std::tuple{Drum::Kick, DrumType::Kick, 44100},
                                           {Drum::Snare, DrumType::Snare, 48000},
                                           {Drum::HiHat, DrumType::HiHat, 44100},
                                           {Drum::Tom, DrumType::Tom, 96000},
                                           {Drum::Crash, DrumType::Cymbal, 44100}}) {
        // A noise floor keeps the quietest bins above the rounding of a single-precision transform.
        auto audio = drums::render({drum}, rate);
        // Puts a stretch before the hit that holds nothing but the noise added below.
        audio.insert(audio.begin(), 3000, 0.0f);
        // Cuts to three seconds at most, for example 132300 frames at 44100.
        audio.resize(std::min<std::size_t>(audio.size(), 3 * rate));
        std::ranges::transform(audio, test::noise(audio.size(), 1, 1e-4f), audio.begin(), std::plus{});

        // The script gets the audio as rendered, at its own rate, so the preparation is compared
        // along with the features.
        const auto actual = featuresOfAnalysisAudio(prepareAnalysisInput(audio, rate), type);
        const auto expected = featuresByNumPy(audio, rate, type);
        // The tolerance is absolute near zero and relative for large values: 1e-4 for an expected
        // 0, but 0.1 for 999.
        for (std::size_t i = 0; i < featureCount; ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-4 * (1.0 + std::abs(expected[i]))) << drumTypeName(type) << i;
    }
}

TEST(Features, OfSilenceAreZeroAndOfAClickAreFinite)
{
    const KindBand band = kindBandFor(DrumType::Snare);
    EXPECT_EQ(featuresOfHit(std::vector(5000, 0.0f), 48000, band), FeatureVector{});
    // Three frames last less than 0.1 ms. Even so no feature may be NaN or infinite, as one such
    // value spoils every distance computed from it.
    const auto click = featuresOfHit(std::array{0.0f, 0.5f, -0.2f}, 44100, band);
    EXPECT_TRUE(areFinite(click));
    EXPECT_EQ(click[feature::LogAttackTime], -4.0);
    EXPECT_EQ(click[feature::Brightness], 0.0);
}

TEST(AnalysisAudio, RefusesWhatItCannotConvert)
{
    EXPECT_EQ(resampleForAnalysis(test::noise(48000), 48000).size(), 44100u);
    // Three seconds go in and 88200 frames come out, which is two seconds at 44100.
    EXPECT_EQ(prepareAnalysisInput(test::delayed(test::noise(3 * 44100), 500), 44100).size(), 88200u);
    EXPECT_THROW(resampleForAnalysis({}, 999), std::invalid_argument);
    // Just over five seconds of audio: 5001 frames at 1000 per second.
    EXPECT_THROW(resampleForAnalysis(test::noise(5001), 1000), std::invalid_argument);
    EXPECT_THROW(resampleForAnalysis(std::array{0.0f, NAN}, 44100), std::invalid_argument);
}

TEST(SpectralDescriptor, UnpacksOnlyWhatWasPackedWhole)
{
    auto descriptor = buildSpectralDescriptor(test::noise(4000), test::noise(2000, 2), 4, {1.0, 2.0});
    const auto packed = packSpectralDescriptor(descriptor);
    EXPECT_EQ(extractDescriptor(packed), descriptor);
    // Each shorter prefix, the empty one included, must be refused and not read as a partial
    // descriptor.
    for (std::size_t size = 0; size < packed.size(); ++size)
        ASSERT_FALSE(extractDescriptor(std::span(packed).first(size))) << size;

    // Packing takes the NaN without complaint, so the check has to happen on unpacking. The round
    // trip is compared before this, since NaN never equals itself.
    descriptor.features[9] = NAN;
    EXPECT_FALSE(extractDescriptor(packSpectralDescriptor(descriptor)));
}

TEST(CharacterRules, AGatedRuleNeedsARingingSoundAndTheNearestRuleStandsIn)
{
    const FeatureSpace& space = classTables[static_cast<int>(DrumType::Tom)].space;
    // Starting from the mean puts each feature at z = 0, so only those set below move away from
    // it. A z of 0.9 gives mean + 0.9 * scale.
    FeatureVector tom = space.mean;
    const auto setZ = [&](std::size_t index, double z) { tom[index] = space.mean[index] + z * space.scale[index]; };
    setZ(feature::DecayTime, 0.9);
    setZ(feature::Share30, 0.1);
    setZ(feature::LowPeakProminence, -1.0);
    setZ(feature::BandPeak, 0.7);
    EXPECT_EQ(characterBits(tom, DrumType::Tom), 1u << 2);

    // These two values close the gate on the rule with bit 2. No rule matches outright any more,
    // so characterBits() falls back to the nearest one, bit 1.
    tom[feature::DecaySlope] = tom[feature::DecayRoughness] = 0.0;
    EXPECT_EQ(matchArticulationRules(tom, DrumType::Tom), 0u);
    EXPECT_EQ(characterBits(tom, DrumType::Tom), 1u << 1);
    EXPECT_EQ(characterBits(tom, DrumType::Unknown), 0u);
}

TEST(Similarity, RanksByDistanceThenLabelAndPutsBrokenFeaturesLast)
{
    // Only the first value of the broken vector is NaN; the others are 0.
    const FeatureVector reference = classTables[0].space.mean, other = classTables[3].space.mean, broken{NAN};
    const std::array<SimilarityCandidate, 5> candidates{
        {{{1}, &broken}, {{3}, &other}, {{4}, nullptr}, {{2}, &other}, {{5}, &reference}}};

    const auto ranked = rankBySimilarity(reference, DrumType::Kick, candidates);
    std::vector<std::size_t> order;
    std::ranges::transform(ranked, std::back_inserter(order), &RankedCandidate::position);
    // These are positions in the candidate list, not labels. Position 4 equals the reference; 3
    // and 1 are equally far, so label 2 goes before label 3; the broken one at 0 comes last, and
    // position 2 has no features and is left out.
    ASSERT_EQ(order, (std::vector<std::size_t>{4, 3, 1, 0}));
    EXPECT_EQ(ranked.front().percent, 100);
    EXPECT_EQ(ranked.back().percent, 0);
}

TEST(PlaneProjection, PlacesASoundInItsTypesDiscByItsOffset)
{
    // The reference is scaled before it is subtracted: 5 - 2 * 1 = 3 and 6 - 2 * 1 = 4, with 2 * 6
    // = 12 as depth. Dividing by the length 13 and multiplying by 100 gives the shift from the
    // point (130, 150), so x is about 153.1.
    const PlaneParams params{.scale = 2.0, .depth = 6.0, .references = {PlanePoint{1.0, 1.0}}};
    const PlanePoint kick = projectToPlane(params, {5.0, 6.0}, DrumType::Kick); // the offset (3, 4, 12) is 13 long
    EXPECT_NEAR(kick.x, 130.0 + 300.0 / 13.0, 1e-9);
    EXPECT_NEAR(kick.y, 150.0 + 400.0 / 13.0, 1e-9);
    // The square of 1e308 overflows a double, yet the result must be a finite point.
    EXPECT_EQ(projectToPlane(params, {1e308, 0.0}, DrumType::Unknown), (PlanePoint{600.0, 260.0}));
}

} // namespace
} // namespace bt6::lib
