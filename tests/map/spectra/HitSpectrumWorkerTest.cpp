/*
 * Checks the worker that computes spectra in the background, and the payload that saves them. A
 * request is accepted or refused at once, while its outcome has to be polled by key until it is no
 * longer Pending. The second half saves a worker's spectra beside a track and a kit map, restores
 * them into another worker, also after a change of sample rate, and damages the payload in several
 * ways.
 */
#include "map/hits/Maps.h"
#include "map/spectra/SpectraRecord.h"
#include "support/PrivateHome.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bt6::map {
namespace {

using enum HitSpectrumStatus;
using enum MapKind;

// Long enough for 3600 samples before the onset, about 82 ms at 44100 Hz, and 9400 after it.
const test::Signal snippet = test::noise(13000);

// The fourth field is the window start, here 1000 samples before the position. The hits of
// SavedSpectra must agree with it.
HitSpectrumKey keyAt(std::int64_t position, MapKind map = Track)
{
    return {core::Lane::Snare, map, position, position - 1000, 44100};
}

// Waits without a time limit. A key that was never requested is not Pending, so it returns at
// once.
HitSpectrumStatus settled(const HitSpectrumWorker& worker, const HitSpectrumKey& key)
{
    HitSpectrum spectrum;
    while (worker.queryExact(key, spectrum) == Pending)
        std::this_thread::yield();
    return worker.queryExact(key, spectrum);
}

std::vector<HitSpectrumKey> keysOf(const HitSpectrumWorker& worker)
{
    std::vector<HitSpectrumKey> keys;
    worker.forEachSpectrum([&](const HitSpectrumKey& key, const HitSpectrum&) { keys.push_back(key); });
    return keys;
}

TEST(HitSpectrumWorker, DescribesHitsWithItsTablesOrWithZerosWhenTheyAreMissing)
{
    const std::size_t firstClass = spectrumLayout::firstBlock + spectrumLayout::embeddingSize;
    for (const auto& [file, trained] :
         {std::pair{test::sourcePath("data/hit-embedding.bin"), true}, {test::scratchPath("missing.bin"), false}}) {
        HitSpectrumWorker worker(file);
        ASSERT_TRUE(worker.request({keyAt(7000), 3600, snippet}));
        ASSERT_EQ(settled(worker, keyAt(7000)), Ready);
        HitSpectrum spectrum{};
        worker.queryExact(keyAt(7000), spectrum);
        // Zero tables give exactly an even share among seven classes, so any other value shows
        // that the file's tables were used.
        EXPECT_EQ(spectrum[firstClass] != 1.0f / 7, trained) << file;
    }
}

TEST(HitSpectrumWorker, AnswersTheNewestRequestOfAHit)
{
    HitSpectrumWorker worker;
    const test::Signal silence(snippet.size());
    // An onset at the very end of the snippet and a rate of 7999 are refused outright, and a
    // refused request leaves no trace under its key.
    EXPECT_FALSE(worker.request({keyAt(5000), 13000, snippet}));
    EXPECT_FALSE(worker.request({{.rate = 7999}, 3600, snippet}));
    EXPECT_FALSE(worker.wasRequested(keyAt(5000)));

    EXPECT_TRUE(worker.request({keyAt(5000), 3600, snippet}));
    // Same key as the request before, but silent audio, which cannot be described. Failed proves
    // that the newer request counts, since the older one alone would have become Ready.
    EXPECT_TRUE(worker.request({keyAt(5000), 3600, silence}));
    // Accepted, as the offset lies within the snippet, but the analysis then fails because no
    // audio precedes the onset.
    EXPECT_TRUE(worker.request({keyAt(6000), 0, snippet}));
    EXPECT_TRUE(worker.request({keyAt(7000), 3600, snippet}));
    EXPECT_EQ(settled(worker, keyAt(5000)), Failed);
    EXPECT_EQ(settled(worker, keyAt(6000)), Failed);
    EXPECT_EQ(settled(worker, keyAt(7000)), Ready);

    HitSpectrum spectrum{};
    std::int64_t windowStart = 0;
    // This query needs no window start and reports the one it finds, 7000 - 1000. The rate must
    // still match.
    EXPECT_EQ(worker.query(core::Lane::Snare, Track, 7000, 44100, spectrum, &windowStart), Ready);
    EXPECT_EQ(windowStart, 6000);
    EXPECT_GT(spectrum[100], 0.0f);
    EXPECT_EQ(worker.query(core::Lane::Snare, Track, 7000, 48000, spectrum), Unknown);
}

TEST(HitSpectrumWorker, RefusesWhenFullAndFollowsALaneSwapWhileItWorks)
{
    HitSpectrumWorker worker;
    worker.request({keyAt(5000, Kit), 3600, snippet});
    std::int64_t refused = 5000;
    while (worker.request({keyAt(refused), 3600, snippet}))
        ++refused;
    // Positions 5000 to 5126 are 127 requests, and with the kit's there are 128. More may get in,
    // because the worker takes requests away while the loop adds them.
    EXPECT_GE(refused, 5127);
    EXPECT_EQ(settled(worker, keyAt(refused)), Unknown);

    // Moves the track map's requests, finished or not, to the other lane. The kit's request stays
    // on the snare.
    worker.swapLanes(core::Lane::Snare, core::Lane::Toms);
    EXPECT_EQ(settled(worker, keyAt(5000, Kit)), Ready);
    EXPECT_EQ(settled(worker, keyAt(5010)), Unknown);
    EXPECT_EQ(settled(worker, {core::Lane::Toms, Track, 5010, 4010, 44100}), Ready);

    // Drops what is stored and also what is still being worked on: once 9000 is ready, no earlier
    // hit may have reappeared.
    worker.invalidate();
    worker.request({keyAt(9000), 3600, snippet});
    settled(worker, keyAt(9000));
    EXPECT_EQ(keysOf(worker), std::vector{keyAt(9000)});
    EXPECT_EQ(worker.generation(), 1u);
}

TEST(HitSpectrumWorker, ForgetsTheFirstStoredBeyondItsLimit)
{
    std::map<HitSpectrumKey, HitSpectrum> spectra;
    // One more than the worker keeps, so position 0 goes and 1 becomes the first.
    for (int position = 0; position < 9587; ++position)
        spectra[keyAt(position)];
    HitSpectrumWorker worker;
    worker.replaceSpectra(spectra);
    EXPECT_FALSE(worker.wasRequested(keyAt(0)));
    EXPECT_EQ(keysOf(worker).front(), keyAt(1));
}

struct SavedSpectra : testing::Test {
    SavedSpectra()
    {
        HitSpectrumWorker worker;
        // Of these six, three are worth saving: 50000 has no hit, 40000 has a hit with another
        // onset, and the kit's 30000 has a hit without one, which suffices in the track map only.
        // Index 1303 matches the 1000 samples in keyAt, whereas index 9 puts the onset 1294
        // samples earlier.
        worker.replaceSpectra({{keyAt(15700), {0.25f}},
                               {keyAt(30000), {}},
                               {keyAt(40000), {}},
                               {keyAt(50000), {}},
                               {keyAt(15700, Kit), {}},
                               {keyAt(30000, Kit), {}}});
        payload = writeSpectraPayload(worker, track, kit);
    }

    /// The second hit has no onset, and the third another than its spectrum.
    HitMap track =
        snareMap({{.position = 15700, .onsetIndex = 1303}, {.position = 30000}, {.position = 40000, .onsetIndex = 9}});
    HitMap kit = track;
    fmt::Bytes payload;
    HitSpectrumWorker restored;
};

TEST_F(SavedSpectra, AreThoseThatStillDescribeAHit)
{
    // A header of 12 bytes and three records of 6926.
    EXPECT_EQ(payload.size(), 12u + 3 * 6926);
    ASSERT_TRUE(restoreHitSpectra(restored, payload, track, kit, {}));
    EXPECT_EQ(keysOf(restored), (std::vector{keyAt(15700), keyAt(30000), keyAt(15700, Kit)}));
    EXPECT_EQ(writeSpectraPayload(restored, track, kit), payload);
    EXPECT_TRUE(writeSpectraPayload(restored, {}, {}).empty());
    EXPECT_FALSE(restoreHitSpectra(restored, payload, {}, {}, {}));
}

TEST_F(SavedSpectra, FollowTheirHitsToAnotherRate)
{
    HitSpectrumWorker running;
    restoreHitSpectra(running, payload, track, kit, {});
    std::string line;
    // Changes the maps and the running worker together, and returns what is needed to apply a
    // payload saved at the old rate.
    const auto translation = convertMapsToRate(track, kit, 48000, true, running, [&](auto& text) { line = text; });
    EXPECT_EQ(line, "D 0x0314 44100 48000 6 0 0 3 0 0");

    ASSERT_TRUE(restoreHitSpectra(restored, payload, track, kit, translation));
    EXPECT_EQ(keysOf(restored), keysOf(running));
    HitSpectrum spectrum;
    // The onset is what gets scaled: 14700 * 48000 / 44100 = 16000. The position keeps its
    // distance of 1000 samples and becomes 17000, not the 17088 that scaling it directly would
    // give.
    EXPECT_EQ(restored.queryExact({core::Lane::Snare, Track, 17000, 16000, 48000}, spectrum), Ready);
    EXPECT_EQ(spectrum[0], 0.25f);
}

TEST_F(SavedSpectra, AreRefusedWholeWhenDamaged)
{
    using Damage = void (*)(fmt::Bytes&);
    // In order: less than a header, a byte too many, a changed first byte, a changed byte in the
    // first record, a window start 2304 samples before its position, a last value that is not
    // finite, and a changed byte in the third record.
    const Damage cases[] = {[](fmt::Bytes& b) { b.resize(11); },
                            [](fmt::Bytes& b) { b.push_back(0); },
                            [](fmt::Bytes& b) { b[0] = 2; },
                            [](fmt::Bytes& b) { b[13] = 2; },
                            [](fmt::Bytes& b) { fmt::writeLE<std::int64_t>(&b[12 + 14], 15700 - 2304); },
                            [](fmt::Bytes& b) { fmt::writeLE<float>(&b[b.size() - 4], NAN); },
                            [](fmt::Bytes& b) { b[12 + 2 * 6926 + 1] = 0; }};
    for (int row = 0; const auto damage : cases) {
        auto damaged = payload;
        damage(damaged);
        EXPECT_FALSE(restoreHitSpectra(restored, damaged, track, kit, {})) << row++;
    }
    // All cases share one worker, and not even the records before the damage may have reached it.
    EXPECT_EQ(restored.generation(), 0u);
}

} // namespace
} // namespace bt6::map
