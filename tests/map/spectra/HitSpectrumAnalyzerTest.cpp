/*
 * Checks the spectrum of a hit as a whole: its numbers against a NumPy script, its classes with
 * the shipped tables, and its refusals. Rendered drum tracks supply the audio, and a snippet from
 * 82 ms before an onset to 207 ms after it goes to HitSpectrumAnalyzer. In the result the
 * embedding starts at firstBlock and the class values follow it, an order that several tests index
 * into directly.
 */
#include "map/spectra/HitSpectrumAnalyzer.h"
#include "drums/Track.h"
#include "map/spectra/HitEmbeddingFile.h"
#include "support/PrivateHome.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace bt6::map {
namespace {

using namespace spectrumLayout;

HitEmbeddingWeights madeUpWeights()
{
    HitEmbeddingWeights weights;
    for (std::uint32_t seed = 1; auto* table : weights.tables())
        *table = test::noise(table->size(), seed++, 0.17f);
    return weights;
}

// Hands the script one file of raw floats, all weight tables in order and then the track, and
// reads the spectrum back from that same path. The weights and the track are copies because the
// list holds non-const pointers to both. The stream lives in the loop header, so it is closed
// before the script starts. The spectrum starts as zeros, so a script that fails leaves no random
// values to compare.
HitSpectrum computedByNumPy(HitEmbeddingWeights weights, std::vector<float> track, int rate, std::int64_t onset)
{
    const std::string path = test::scratchPath("spectrum.f32");
    const auto weightTables = weights.tables();
    std::vector<std::vector<float>*> tables(weightTables.begin(), weightTables.end());
    tables.push_back(&track);
    for (std::ofstream file(path, std::ios::binary); const auto* table : tables)
        file.write(reinterpret_cast<const char*>(table->data()), std::span(*table).size_bytes());

    const auto command = "/usr/bin/python3 '" + test::sourcePath("tests/map/spectra/hit_spectrum.py") + "' " +
                         std::to_string(rate) + ' ' + std::to_string(onset) + " '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    HitSpectrum spectrum{};
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(spectrum.data()), sizeof spectrum);
    return spectrum;
}

/// A snare at 0.25 s, in a snippet from 82 ms before it to 207 ms after.
struct SnareHit {
    int rate;
    // Uses rate, which must therefore stay declared before it.
    std::vector<float> track = drums::renderTrack(drums::pulse({}, 1, 1.0), rate, 1.0).mix;

    std::optional<HitSpectrum> spectrum(const HitEmbeddingWeights& weights, int msBefore = 82) const
    {
        // At 44100 Hz this is 3616 samples, so the snippet starts at 11025 - 3616 = 7409. The
        // analyzer gets the same number to find the onset within the snippet.
        const int before = rate * msBefore / 1000;
        const auto snippet = std::span(track).subspan(rate / 4 - before, before + rate * 207 / 1000);
        HitSpectrum result;
        const bool ok = std::make_unique<HitSpectrumAnalyzer>(weights)->analyze(
            {{.windowStart = rate / 4, .rate = rate}, before, snippet}, result);
        return ok ? std::optional(result) : std::nullopt;
    }
};

TEST(HitSpectrumAnalyzer, AgreesWithNumPy)
{
    auto weights = madeUpWeights();
    for (const auto& [rate, looksBack] : {std::pair{44100, false}, {48000, true}}) {
        // The last class is the opposite of this hit, and then the hit itself.
        const SnareHit hit{rate};
        // Supplies the embedding of this hit, from which the last prototype is then made.
        // Multiplied by -1 it points away from the hit and the class value must be exactly 0;
        // multiplied by 0.3 it points the same way and the value must not be 0. So NumPy is
        // compared on both sides of that limit, at two rates.
        const auto first = hit.spectrum(weights).value();
        for (std::size_t i = 0; i < embeddingSize; ++i)
            weights.prototypes[(classCount - 1) * embeddingSize + i] =
                (looksBack ? 0.3f : -1.0f) * first[firstBlock + i];

        const auto spectrum = hit.spectrum(weights).value();
        EXPECT_EQ(spectrum.back() != 0.0f, looksBack);
        EXPECT_LT(test::errorDb(spectrum, computedByNumPy(weights, hit.track, rate, rate / 4)), -80.0) << rate;
    }
}

// Empty weights stand for a file that could not be loaded. Nothing then favours one of the seven
// classes, and the first gets an even share.
TEST(HitSpectrumAnalyzer, GivesNoEmbeddingWithZeroTables)
{
    const auto spectrum = SnareHit{96000}.spectrum({}).value();
    EXPECT_EQ(test::peak(std::span(spectrum).subspan(firstBlock, embeddingSize)), 0.0f);
    EXPECT_FLOAT_EQ(spectrum[firstBlock + embeddingSize], 1.0f / 7);
}

/// The classes of each stroke of a track, with the tables that ship.
std::vector<std::array<float, classCount>> classesOf(const drums::Track& track)
{
    const auto analyzer =
        std::make_unique<HitSpectrumAnalyzer>(loadHitEmbedding(test::sourcePath("data/hit-embedding.bin")));
    // Every onset needs 3616 samples of track before it and 9128 after it, or the subspan would
    // leave the track.
    constexpr int rate = 44100, before = rate * 82 / 1000, after = rate * 207 / 1000;
    std::vector<std::array<float, classCount>> classes;
    for (const std::int64_t onset : track.onsets()) {
        HitSpectrum spectrum;
        EXPECT_TRUE(analyzer->analyze({{.windowStart = onset, .rate = rate},
                                       before,
                                       std::span(track.mix).subspan(onset - before, before + after)},
                                      spectrum));
        classes.emplace_back();
        std::copy_n(spectrum.begin() + firstBlock + embeddingSize, classCount, classes.back().begin());
    }
    return classes;
}

TEST(HitSpectrumAnalyzer, TheShippedTablesTellEachDrumAndAGhostNoteInTheRingOfAStroke)
{
    using drums::Drum;
    // The last class, for a stroke that hardly stands out from the ring it falls into. The second
    // snare comes 150 ms after the first, so its snippet, which starts 82 ms earlier, holds the
    // first one's ring. The first snippet reaches 207 ms and so includes the second stroke, yet
    // must still be called a snare.
    constexpr int nothingOfItsOwn = 6;
    const std::vector<drums::Note> notes{
        {0.25, {.drum = Drum::Snare, .force = 0.9f}}, {0.40, {.drum = Drum::Snare, .force = 0.6f}},
        {1.0, {.drum = Drum::Kick, .force = 0.9f}},   {1.6, {.drum = Drum::HiHat, .force = 0.8f}},
        {2.2, {.drum = Drum::Tom, .force = 0.9f}},    {2.8, {.drum = Drum::Ride, .force = 0.8f}},
        {5.0, {.drum = Drum::Crash, .force = 0.9f}}};
    const std::vector<int> expected{1, nothingOfItsOwn, 0, 2, 3, 4, 5};
    const auto classes = classesOf(drums::renderTrack(notes, 44100, 8.0));
    // The loop indexes both lists, so the track must report one onset for each note.
    ASSERT_EQ(classes.size(), expected.size());
    for (std::size_t i = 0; i < classes.size(); ++i)
        EXPECT_GT(classes[i][expected[i]], 0.5f) << "stroke " << i << ", class " << expected[i];
}

TEST(HitSpectrumAnalyzer, FailsOnASnippetThatIsShortOrNotFinite)
{
    SnareHit hit{48000};
    // 80 ms are 3840 samples instead of 3936. This is checked while the track is still finite, so
    // that the short margin is the sole cause.
    EXPECT_FALSE(hit.spectrum({}, 80)) << "no margin for the resampler";
    // 500 samples after the onset at 12000, well within the snippet.
    hit.track[12500] = NAN;
    EXPECT_FALSE(hit.spectrum({}));
}

} // namespace
} // namespace bt6::map
