/*
 * Puts small folders of wav files and sets together, has them measured and indexed, and compares
 * the resulting records. Where a test scans, scan() fills the store member, and later scans in the
 * same test are judged by what the earlier ones left there. The last two tests work below the
 * scan, on a single measurement file and on the serialised index, where altered bytes must lead to
 * a refusal.
 */
#include "import/AudioFileReader.h"
#include "import/QubImport.h"
#include "library/LibraryFixture.h"
#include "library/index/IndexFile.h"
#include "library/index/MeasurementFile.h"
#include "library/measure/MeasurementPass.h"
#include "library/measure/SetMeasurement.h"
#include "library/similarity/Similarity.h"
#include "platform/FileReplace.h"
#include "support/LegacySets.h"

namespace bt6::lib {
namespace {

using namespace test;
using namespace std::chrono_literals;
using Ids = std::vector<std::uint64_t>;

struct Indexing : LibraryFixture {
    ScanStats scan(bool recursive = true) { return scanFolder(root, store, {recursive, env.measureAudio}); }

    IndexStore store;
};

TEST_F(Indexing, AWavAndTheSetImportedFromItMeasureAlike)
{
    const std::string wav = addWav("Snare.wav", {}, 48000);
    const ImportItem item{valueOf(core::readAudioFile(wav)), "Snare"};
    const auto set = valueOf(writeImportedQub({&item, 1}, root, {"Snare", "Snare", DrumType::Snare}));
    // The set is indexed once before it is rewritten in place, because afterwards the same path
    // yields the record with stored measurements.
    const IndexRecord ofWav = indexed(wav), unmeasured = indexed(set);
    ASSERT_EQ(outcomeOf(rewriteWithMeasurements(set, DrumType::Snare)), "ok");
    const IndexRecord ofSet = indexed(set);

    ASSERT_TRUE(ofWav.hasFeatures);
    EXPECT_EQ(ofWav.kind, IndexKind::Audio);
    EXPECT_EQ(ofWav.drumType, DrumType::Snare);
    EXPECT_EQ(ofSet.features, ofWav.features);
    EXPECT_EQ(ofSet.articulationMask, ofWav.articulationMask);

    // Without stored measurements another resampler is used. Two unrelated snares are about 35 % alike.
    EXPECT_TRUE(unmeasured.articulations.empty());
    const double distance = descriptorDistance(unmeasured.features, ofWav.features, DrumType::Snare);
    EXPECT_GE(similarityPercent(distance, DrumType::Snare), 80);
}

TEST_F(Indexing, MeasuresDirectSamplesOfTheMiddleBand)
{
    // Each direct sample is followed by its room sample, so band 1 has the odd uids to 11 and band 2 those from 13.
    auto set = drums::makeSet({.bands = 2, .takes = 6, .withRoom = true});
    // The reader looks the blobs up through a reference to set, so clearing them further down
    // makes this same reader fail.
    const auto read = [&](const fmt::SmplEntry& sample) { return readSamplePrefix(sample, set.blobs); };
    // Two bands of six takes with two samples each give uids 1 to 24. Of two bands the upper
    // counts as the middle one, and 13 and 17 are the direct samples of its first and third take.
    EXPECT_EQ(valueOf(measureSamples(set.model, DrumType::Snare, read)).at(0).uids, (Ids{13, 17}));

    ReadTally tally;
    const auto browsed = valueOf(measureSetFile(drums::writeSet(pathOf("a.qub"), set), DrumType::Snare, tally));
    EXPECT_EQ(browsed.measuredIds, (Ids{1, 3, 5, 7, 9, 11}));
    EXPECT_TRUE(std::ranges::any_of(browsed.overview, [](auto point) { return point.first == -127 || point.second == 127; }));

    set.blobs.clear();
    // A sample without audio is no error: the row is still there, and its kind says that it could
    // not be measured.
    EXPECT_EQ(valueOf(measureSamples(set.model, DrumType::Snare, read)).at(0).kind, unmeasurableRowKind);
}

TEST_F(Indexing, DescribesRawAndCodedLegacySetsAlike)
{
    // Both files carry the same 16-bit samples, so the features can be compared for equality and
    // not just for closeness.
    const auto audio = WavData::fromFloat(drums::render({drums::Drum::Kick}, 44100), 1, 44100, 16);
    ASSERT_TRUE(fs::replaceContent(pathOf("Kick 3.qub"), LegacyFile({.samples = {{audio}}}).bytes));
    ASSERT_TRUE(fs::replaceContent(pathOf("Kick 4.qub"), LegacyFile({"Qub_v4.0", {{.audio = audio, .flac = true}}}).bytes));

    const IndexRecord raw = indexed(pathOf("Kick 3.qub")), coded = indexed(pathOf("Kick 4.qub"));
    EXPECT_EQ(std::pair(raw.kind, coded.kind), std::pair(IndexKind::Legacy3, IndexKind::Legacy4));
    EXPECT_EQ(raw.drumType, DrumType::Kick);
    EXPECT_TRUE(raw.hasFeatures);
    EXPECT_EQ(raw.features, coded.features);
}

TEST_F(Indexing, AScanListsWhatFailsAndEndsDespiteALinkLoop)
{
    addText("a broken.qub");
    addText("a broken.wav");
    addText("notes.txt");
    addWav(".hidden/kick.wav");
    addWav("sub/snare.WAV");
    // The link leads from sub back to root, so a scan that followed it blindly would never end.
    std::filesystem::create_directory_symlink(root, pathOf("sub/loop"));

    const ScanStats stats = scan();
    // The text file and the hidden folder show up neither as records nor as failures, and the
    // upper-case extension still counts.
    EXPECT_EQ(namesOf(store.records()), Names{"sub/snare.WAV"});
    ASSERT_EQ(stats.failures.size(), 2u);
    EXPECT_EQ(stats.failures[0].path, pathOf("a broken.qub"));
    EXPECT_TRUE(stats.failures[0].message.starts_with("ModelInvalid: "));
}

TEST_F(Indexing, ARescanReadsOnlyWhatChanged)
{
    const auto set = drums::writeSet(pathOf("set.qub")), wav = addWav("snare.wav"), nested = addWav("sub/other.wav");
    EXPECT_EQ(scan().indexed, 3u);

    ScanStats stats = scan();
    EXPECT_EQ(stats.unchanged, 3u);
    EXPECT_EQ(stats.io.reads + stats.io.fingerprintBytes, 0u);
    EXPECT_EQ(measured, 2);

    std::filesystem::last_write_time(set, std::filesystem::last_write_time(set) - 1h);
    fs::removeFile(store.find(wav)->measurementPath);
    fs::removeFile(nested);
    // Without recursion the scan says nothing about sub, so the record of the deleted nested file
    // stays until the recursive scan that follows.
    stats = scan(false);
    EXPECT_EQ(std::pair(stats.unchanged, stats.indexed), std::pair(1ul, 1ul));
    EXPECT_EQ(store.find(set)->fileTime, fs::stat(set).mtime);
    EXPECT_NE(store.find(nested), nullptr);
    scan();
    EXPECT_EQ(namesOf(store.records()), (Names{"set.qub", "snare.wav"}));

    std::filesystem::remove_all(root);
    // A root that has vanished aborts the scan and leaves the records alone; otherwise an
    // unplugged drive would empty the index.
    EXPECT_TRUE(scan().aborted);
    EXPECT_EQ(store.records().size(), 2u);
}

TEST_F(Indexing, AStoredMeasurementServesUntilItIsStaleOrDamaged)
{
    const IndexRecord record = indexed(addWav("snare.wav"));
    // No decoder is passed, so "ok" can only come from the stored measurement. Another fingerprint
    // or other trim settings rule that measurement out and lead to the decoder error.
    const auto withoutDecoder = [&](Fingerprint fingerprint, trim::AutoTrim autoTrim = trim::autoTrimSettings()) {
        return outcomeOf(measureAudioFile(record.path, fingerprint, env.measurementFolder, {}, autoTrim));
    };
    const std::string needsDecoder = "ModelInvalid: audio indexing requires the audio decoder";
    EXPECT_EQ(withoutDecoder(record.fingerprint), "ok");
    EXPECT_EQ(withoutDecoder({}), needsDecoder);
    EXPECT_EQ(withoutDecoder(record.fingerprint, {true, {-50, -90}}), needsDecoder);

    fmt::Bytes whole;
    fs::readWholeFile(record.measurementPath, whole);
    for (const auto& [offset, part] : {std::pair{8, "version"}, {24, "layout"}, {100, "crc"}}) {
        fmt::Bytes damaged = whole;
        damaged[offset] ^= 2;
        writeMeasurementFile(record.measurementPath, damaged);
        EXPECT_EQ(readMeasurementFile(record.measurementPath).error().message, std::string("audio measurement ") + part);
    }

    // 604800 seconds are seven days. A listed file stays at that age; an unlisted one stays a
    // second before it and goes when it is reached.
    const std::int64_t weekLater = fs::stat(record.measurementPath).mtime + 604800;
    EXPECT_EQ(pruneMeasurementFolder(env.measurementFolder, {record.measurementPath}, weekLater), 0u);
    EXPECT_EQ(pruneMeasurementFolder(env.measurementFolder, {}, weekLater - 1), 0u);
    EXPECT_EQ(pruneMeasurementFolder(env.measurementFolder, {}, weekLater), 1u);
}

TEST_F(Indexing, TheIndexFileKeepsEveryFieldAndRefusesAnyDamage)
{
    const std::vector records{indexed(addWav("snare.wav")), indexed(drums::writeSet(pathOf("set.qub")))};
    fmt::Bytes bytes = writeIndexFile(records);
    EXPECT_TRUE(valueOf(readIndexFile(bytes)) == records);
    // Each prefix, from the empty one up, and each byte with its lowest bit flipped must be
    // refused. The second flip restores the byte, so the next round starts from undamaged data.
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        ASSERT_FALSE(readIndexFile(std::span(bytes).first(at))) << at;
        bytes[at] ^= 1;
        ASSERT_FALSE(readIndexFile(bytes)) << at;
        bytes[at] ^= 1;
    }
}

} // namespace
} // namespace bt6::lib
