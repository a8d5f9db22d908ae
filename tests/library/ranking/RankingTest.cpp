/*
 * Checks how the sounds of a library are ordered against drum hits. A hub scans folders into an
 * index snapshot, which then goes with the hits to rankClass or to one of the two workers. The
 * workers answer in the background under the key of the request, so the tests pump messages until
 * that key turns up. The first two tests read real drum kits from the system's folders, the others
 * use rendered strokes.
 */
#include "import/AudioFileReader.h"
#include "library/LibraryFixture.h"
#include "library/measure/MeasurementPass.h"
#include "library/ranking/LaneMatchWorker.h"
#include "library/ranking/LaneSpectra.h"
#include "library/ranking/RankingWorker.h"
#include "support/SessionRig.h"

#include <set>

namespace bt6::lib {
namespace {

using namespace test;

/// Neither kit was heard by the fit.
const std::string pacific = "/usr/share/hydrogen/data/drumkits/BJA_Pacific/";
const std::string colombo = "/usr/share/hydrogen/data/drumkits/ColomboAcousticDrumkit/";

struct Ranking : LibraryFixture {
    // The hub lives only as long as this call; the snapshot is returned by value and remains
    // usable without it.
    IndexSnapshot scanned(const Names& folders) const
    {
        const auto client = openHub();
        client->setRootFolders(folders);
        settle(*client);
        return client->snapshot();
    }

    // Five sounds in all: three toms that differ in pitch, a kick, and one whose name tells no
    // drum.
    IndexSnapshot syntheticLibrary() const
    {
        for (const int hz : {90, 130, 180})
            addWav("tom " + std::to_string(hz) + ".wav", {.drum = drums::Drum::Tom, .pitchHz = static_cast<float>(hz)});
        addWav("kick.wav", {drums::Drum::Kick});
        addWav("nameless.wav");
        return scanned({root});
    }

    // A single hit. Its pitch decides which of the library's toms comes first, 90 Hz for "tom
    // 90.wav".
    static RecordedHits tomHit(float pitchHz)
    {
        const auto audio =
            drums::render({.drum = drums::Drum::Tom, .force = 0.6f, .seed = 9, .pitchHz = pitchHz}, 48000);
        return std::make_shared<const std::vector<Pa6>>(1, Pa6{audio, 48000});
    }

    static constexpr int toms = 3;
};

TEST_F(Ranking, TheSnareThatWasRecordedComesFirstAmongRealSnares)
{
    for (const auto& entry : std::filesystem::directory_iterator(colombo))
        if (entry.path().filename().string().starts_with("snare"))
            std::filesystem::copy(entry, pathOf(entry.path().filename()));
    drums::writeSet(pathOf("Synthetic Snare.qub"));

    std::vector<std::vector<float>> takes;
    // A directory iterator has no fixed order. The set sorts the paths, so takes.back() below is
    // the same take on every run.
    for (const auto& entry : std::set<std::filesystem::path>{std::filesystem::directory_iterator(pacific), {}}) {
        if (entry.filename().string().starts_with("SN4_")) {
            const auto audio = valueOf(core::readAudioFile(entry));
            takes.push_back(decodeToMono(audio.bytes, audio.bitsPerSample, audio.channels));
        }
    }
    const auto set = drums::writeSet(pathOf("Wanted Snare.qub"), drums::makeSetOf(takes));
    ASSERT_EQ(outcomeOf(rewriteWithMeasurements(set, DrumType::Snare)), "ok");

    SessionRig rig(SessionRig::Source::Playback);
    rig.engine->exchangeLaneInstrument(rig.lane, drums::makeInstrument());
    LaneSpectra spectra(rig.store);
    EXPECT_EQ(spectra.summary(rig.lane, map::MapKind::Track).hits, nullptr);
    rig.play(trackOf(takes.back(), {10000, 35000, 60000}, 90000));

    const auto summary = spectra.summary(rig.lane, map::MapKind::Track);
    // The same pointer shows that a second call without new hits reuses the summary.
    EXPECT_EQ(spectra.summary(rig.lane, map::MapKind::Track).hits, summary.hits);
    const auto ranking = rankClass(scanned({root}), DrumType::Snare, summary.hits, {});
    ASSERT_GT(ranking->entries.size(), 5u);
    EXPECT_EQ(ranking->entries.front().sound.path, set);
    EXPECT_GT(ranking->entries.front().matchPercent, 0);
}

TEST_F(Ranking, TagsVaryWithinEachClassOfARealKitAndTellOpenHiHatsFromClosed)
{
    std::map<DrumType, std::set<std::uint32_t>> tags;
    const IndexSnapshot index = scanned({colombo});
    for (const IndexRecord& record : index.records())
        tags[record.drumType].insert(record.articulationMask);
    for (const DrumType type : {DrumType::Snare, DrumType::HiHat, DrumType::Tom, DrumType::Cymbal})
        EXPECT_GE(tags[type].size(), 2u) << drumTypeName(type);

    // Other bits are masked off. A record with neither tag gives 0 and one with both gives 3, and
    // either would spoil the set of one expected value; so would finding no record at all.
    constexpr std::uint32_t closed = 1, open = 2;
    for (const auto& [start, tag] : {std::pair{"hihat-closed", closed}, {"hihat-open", open}}) {
        std::set<std::uint32_t> given;
        for (const IndexRecord& record : index.records())
            if (record.name.starts_with(start))
                given.insert(record.articulationMask & (closed | open));
        EXPECT_EQ(given, std::set{tag}) << start;
    }
}

TEST_F(Ranking, TheWorkerPlacesEverySoundAndAnswersOnlyTheLastKey)
{
    const IndexSnapshot index = syntheticLibrary();
    core::RankingWorker worker;
    const auto resultFor = [&](std::uint64_t key) {
        EXPECT_TRUE(pumpUntil([&] { return worker.result() && worker.result()->key == key; }));
        return worker.result();
    };
    // The second request may overtake the first, so only key 2 is waited for.
    worker.request(1, index, tomHit(90), toms);
    worker.request(2, index, tomHit(180), toms);
    const auto batch = resultFor(2);
    EXPECT_EQ(batch->lanes[toms]->entries.at(0).sound.path, pathOf("tom 180.wav"));
    EXPECT_EQ(batch->placements.size(), 5u);
    // The percentage is the rounded closeness: 0.874 goes with 87.
    for (const auto& [sound, placement] : batch->placements)
        EXPECT_EQ(std::lround(placement.closeness * 100.0), placement.percent) << sound.path;

    // Key 2 is used again below, so the old result must be gone or resultFor would return it at
    // once.
    worker.reset();
    EXPECT_EQ(worker.result(), nullptr);
    worker.request(2, index, nullptr, toms);
    const auto unranked = resultFor(2);
    EXPECT_FALSE(unranked->reference);
    // As an unsigned 32-bit number, -1 is 0xFFFFFFFF: without hits there is no percentage.
    EXPECT_EQ(unranked->placements.begin()->second.percent, 0xFFFFFFFF);
    EXPECT_EQ(unranked->placements.begin()->second.closeness, -1.0);
}

TEST_F(Ranking, ALaneWithoutHitsIsRankedAgainstItsLoadedSound)
{
    const IndexSnapshot index = syntheticLibrary();
    core::LaneMatchWorker worker;
    const auto best = [&](std::uint64_t key, const RecordedHits& hits) {
        worker.request(toms, key, index, hits, {pathOf("tom 130.wav"), 1});
        EXPECT_TRUE(pumpUntil([&] { return worker.result(toms).key == key; }));
        return worker.result(toms).ranking->entries.at(0);
    };
    const auto loaded = best(1, nullptr);
    EXPECT_EQ(loaded.sound.path, pathOf("tom 130.wav"));
    // Without hits there is no match percentage, so it is -1; the loaded sound compared with
    // itself gives 100.
    EXPECT_EQ(std::pair(loaded.matchPercent, loaded.similarityPercent), std::pair(-1, 100));
    // Hits take precedence over the loaded sound, which is still the 130 Hz tom.
    EXPECT_EQ(best(2, tomHit(90)).sound.path, pathOf("tom 90.wav"));

    // With neither hits nor a loaded sound the ranking is empty at once, without pumping. Five
    // requests have been made by then, yet the generation is 3.
    for (const std::uint64_t key : {2, 3, 4})
        worker.request(toms, key, index, nullptr, {});
    EXPECT_TRUE(worker.result(toms).ranking->entries.empty());
    EXPECT_EQ(worker.generation(), 3u);
}

} // namespace
} // namespace bt6::lib
