/*
 * Exercises the steps a file goes through before it is shared: inspection, preparation of picture
 * and tags, removal of samples that came from the Store, and the stamped copy for upload. The
 * tests start from one small sample set, change its model or its bytes, write it to scratch space
 * and check the result or the refusal. Most refusals are paired with a check that no output file
 * is left behind.
 */
#include "store/community/CommunityCopy.h"
#include "store/community/ShareCheck.h"
#include "store/community/StoreSamples.h"
#include "store/community/UploadCopy.h"

#include "core/bytes/Crc32c.h"
#include "format/Qub6File.h"
#include "format/SampleSet.h"
#include "format/model/Mtad.h"
#include "library/index/IndexRecord.h"
#include "support/PrivateHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace bt6::core::store::community {
namespace {

namespace files = std::filesystem;

// Returns a fresh set on each call, so a test can change its model without affecting the others.
test::SampleSet kit()
{
    return test::SampleSet::kit();
}

TEST(ShareCheck, FiguresAndRefusalsOfAFile)
{
    // The upper-case extension is deliberate: it must be accepted like the lower-case one.
    const auto path = kit().write("Kick.QUB");
    const auto check = inspectForShare(path, nullptr);
    ASSERT_EQ(check.refusal, ShareRefusal::none);
    EXPECT_EQ(check.stats.sampleCount, 9u);
    // Nine samples are stored but eight are playable, so the two figures have to be counted
    // separately.
    EXPECT_EQ(check.stats.playableSamples, 8u);
    ASSERT_EQ(check.stats.articulations.size(), 2u);
    EXPECT_EQ(check.stats.articulations[1].name, "Edge");
    EXPECT_EQ(check.stats.maxRoundRobins, 2u);
    EXPECT_EQ(check.drum, "snare");
    EXPECT_EQ(check.name, "Kit");
    EXPECT_EQ(check.sha256.size(), 64u);

    // Writes raw text as a file, for input that no sample set could produce.
    const auto write = [](const std::string& name, const std::string& bytes) {
        const auto file = test::scratchPath(name);
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    };
    EXPECT_EQ(inspectForShare(test::scratchPath("none.qub"), nullptr).refusal, ShareRefusal::notAFile);
    // The old format is recognised by its opening text and gets its own refusal. The bare "Qub_"
    // of the next case is too short for that and is simply not a QUB.
    EXPECT_EQ(inspectForShare(write("old.qub", "Qub_v3.5 and more"), nullptr).refusal, ShareRefusal::legacyFormat);
    EXPECT_EQ(inspectForShare(write("short.qub", "Qub_"), nullptr).refusal, ShareRefusal::notAQub);
    // No articulation of the set has id 17, so the samples still exist but none can be played.
    auto unplayable = kit();
    for (auto& sample : unplayable.model.samples)
        sample.articulation_id = 17;
    EXPECT_EQ(inspectForShare(unplayable.write("u.qub"), nullptr).refusal, ShareRefusal::noPlayableSamples);
    auto named = kit();
    // Without a name in the metadata, the file name without its extension is used instead:
    // "Snare.QUB" gives "Snare".
    named.model.mtad.name.reset();
    EXPECT_EQ(inspectForShare(named.write("Snare.QUB"), nullptr).name, "Snare");
}

TEST(SharePreparation, DrawsTheLoudestFirstSampleAndSuggestsTags)
{
    auto set = kit();
    // Row 2 is articulation 1, group 2 (the louder), round robin 0: give it a shape.
    for (std::size_t point = 0; point < 8; ++point)
        for (std::size_t half = 0; half < 2; ++half)
            set.model.peaks[2 * set.model.peakRowBytes() + point * 2 + half] = static_cast<std::uint8_t>(point * 10);
    // The second text looks like a path in somebody's home directory. It must not end up among the
    // public tags, so just "dry" remains.
    set.model.mtad.aux_texts = {"dry", "/home/eve/tags/"};
    const auto path = set.write();
    lib::IndexRecord record;
    record.drumType = lib::DrumType::Snare;
    // Bits 0 and 2 are set, and for a snare they yield two suggestions, "crack" and "wires".
    record.articulationMask = 0b101;
    record.hasFeatures = true;
    record.features.fill(0.25);
    const auto prepared = prepareShare(path, &record, nullptr);
    ASSERT_EQ(prepared.refusal, ShareRefusal::none);
    EXPECT_EQ(representativeSample(set.model), std::optional<std::size_t>(2));
    ASSERT_EQ(prepared.previewPicture.size(), 1u);
    // The row's peaks rise from 0 to 70, and the picture is scaled so that its highest point
    // reaches 255.
    EXPECT_EQ(prepared.previewPicture[0][63], 255);
    EXPECT_EQ(prepared.previewPicture[0][0], 0);
    EXPECT_EQ(prepared.tags, (std::vector<std::string>{"dry"}));
    EXPECT_EQ(prepared.suggestedTags, (std::vector<std::string>{"crack", "wires"}));
    EXPECT_EQ(prepared.descriptorVersion, 2u);
    EXPECT_EQ(prepared.descriptor.size(), 57u);
    // One infinite feature makes the whole descriptor unusable. Version 0 then says that there is
    // none, and the rest of the preparation is not affected by this check.
    record.features[3] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(prepareShare(path, &record, nullptr).descriptorVersion, 0u);
    // Even with six mask bits set, this drum type has no suggestions, and the answer is an empty
    // list rather than an error.
    EXPECT_TRUE(characterTags(5, 63).empty());
}

TEST(StoreSamples, MatchesTheNamedRowsAndCopiesTheRest)
{
    const auto set = kit();
    const auto path = set.write();
    Refusal refusal;
    // The first two rows exist in the set; the third matches nothing and must be passed over
    // without an error.
    refusal.samples = {{1, 1, 0, "", ""}, {1, 1, 1, "", ""}, {9, 9, 9, "", ""}};
    const auto match = storeSampleMatchOf(set.model, refusal);
    EXPECT_EQ(match.mainSamples, 8u);
    EXPECT_EQ(match.matchedSamples, 2u);
    // The room sample sits at articulation 1, group 1, its own round robin 0: it is named too.
    EXPECT_EQ(match.sampleUids.size(), 3u);
    ASSERT_EQ(match.articulations.size(), 2u);
    EXPECT_EQ(match.articulations[0].lowestMatchedGroup, 1u);
    EXPECT_EQ(match.articulations[1].matchedCount, 0u);

    const auto target = test::scratchPath("Community Uploads/without-1.qub");
    ASSERT_EQ(writeCopyWithout(path, target, match.sampleUids), ShareRefusal::none);
    const auto copy = fmt::Qub6File::open(target);
    ASSERT_TRUE(copy) << copy.error().message;
    // Nine samples less the three named uids leave six, and the peak rows must shrink with them so
    // that rows and samples still line up.
    EXPECT_EQ(copy->model().samples.size(), 6u);
    EXPECT_EQ(copy->model().peakRowCount(), 6u);
    // The temporary file beside the target must be gone once the copy is complete.
    EXPECT_FALSE(files::exists(target + ".bt6tmp"));

    std::vector<std::uint64_t> everyUid;
    for (const auto& sample : set.model.samples)
        everyUid.push_back(sample.uid);
    // Removing everything would leave a set that cannot be played, so this is refused and no file
    // appears.
    EXPECT_EQ(writeCopyWithout(path, test::scratchPath("none.qub"), everyUid), ShareRefusal::noPlayableSamples);
    EXPECT_FALSE(files::exists(test::scratchPath("none.qub")));
    // Source and target are the same path. Even with nothing to remove, the copy is refused rather
    // than written over its own source.
    EXPECT_EQ(writeCopyWithout(path, path, {}), ShareRefusal::copyFailed);
}

TEST(CommunityCopy, RefusesBeforeReadingWhatCannotBeCopied)
{
    const auto path = kit().write();
    const fmt::community::CommunityRecord record{"abc", "Drummer", 3, 0, {}};
    EXPECT_EQ(fmt::community::writeCommunityCopy(path, path, record, {}, {}).error().message,
        "community copy: the destination is the source file");
    // An empty id makes the record invalid, and the record's own validation message is passed on
    // unchanged.
    EXPECT_EQ(fmt::community::writeCommunityCopy(path, test::scratchPath("c.qub"), {"", "Drummer", 1, 0, {}}, {}, {})
                  .error()
                  .message,
        "community record: id must be 1-32 letters or digits");
    // The callback can veto the copy. Its error reaches the caller as it is, and no destination
    // file is left.
    const auto refused = fmt::community::writeCommunityCopy(path, test::scratchPath("c.qub"), record, {},
        [](fmt::Qub6Model&) -> fmt::Result<fmt::Unit> { return fmt::failWith(fmt::ErrorCode::ModelInvalid, "no"); });
    EXPECT_EQ(refused.error().message, "no");
    EXPECT_FALSE(files::exists(test::scratchPath("c.qub")));

    // The largest description that the source takes leaves no room for the record in the copy.
    auto large = kit();
    const auto bigPath = test::scratchPath("big.qub");
    // The search relies on 60000 characters being accepted and 70000 being refused. Each round
    // moves one bound to the middle, first 65000, until they differ by one; fits is then the
    // longest text that can be written.
    std::size_t fits = 60000, tooLong = 70000;
    while (tooLong - fits > 1) {
        const std::size_t middle = (fits + tooLong) / 2;
        large.model.mtad.aux_text_7 = std::string(middle, 'd');
        (large.writeTo(bigPath) ? fits : tooLong) = middle;
    }
    // The last length tried may have been a refused one, so the longest accepted text is set and
    // written again before the copy is attempted.
    large.model.mtad.aux_text_7 = std::string(fits, 'd');
    ASSERT_TRUE(large.writeTo(bigPath));
    const auto tooLarge = fmt::community::writeCommunityCopy(bigPath, test::scratchPath("c.qub"), record, {}, {});
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.error().code, fmt::ErrorCode::MtadTooLarge);

    StagedUpload staged;
    // Cutting the last two characters, "/x", turns the scratch path into the path of its folder,
    // which is what writeUploadCopy() expects.
    ASSERT_EQ(writeUploadCopy(path, test::scratchPath("Community Uploads/x").substr(0,
                  test::scratchPath("Community Uploads/x").size() - 2), record, staged, nullptr),
        ShareRefusal::none);
    // The copy's name is built from the record's id and version, here "abc" and 3.
    EXPECT_TRUE(staged.path.ends_with("/abc-v3.qub"));
}

TEST(EncryptedStoreSets, AreRefusedByEveryCopyAndTheCheck)
{
    const auto path = kit().write("store.qub");
    {
        // Opened for both reading and writing, so the existing content is kept and just the header
        // changes. The enclosing block closes the stream before the file is inspected.
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        std::uint8_t head[64];
        file.read(reinterpret_cast<char*>(head), 64);
        head[12] |= 2; // the encrypted flag, in the low byte of the flags word
        // The checksum covers the first 60 bytes and is stored in the last four, lowest byte
        // first. It has to be recomputed after the flag is set; otherwise the header would no
        // longer match its checksum and the test would not isolate the flag.
        const std::uint32_t crc = fmt::crc32c::of(fmt::ByteSpan(head, 60));
        for (int i = 0; i < 4; ++i)
            head[60 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
        // Reading moved the file position to 64, so it must go back to the start before the header
        // is written.
        file.seekp(0);
        file.write(reinterpret_cast<const char*>(head), 64);
    }
    EXPECT_EQ(inspectForShare(path, nullptr).refusal, ShareRefusal::encryptedStore);
    const fmt::community::CommunityRecord record{"abc", "Drummer", 1, 0, {}};
    const auto copied = fmt::community::writeCommunityCopy(path, test::scratchPath("c.qub"), record, {}, {});
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error().code, fmt::ErrorCode::Unsupported);
    EXPECT_EQ(copied.error().message, "community copy: an encrypted Store QUB cannot be shared");
    StagedUpload staged;
    const auto staging = files::path(test::scratchPath("Community Uploads/x")).parent_path().string();
    // The copy for upload and the copy without samples must both refuse with the same reason as
    // the inspection, so skipping the inspection does not let an encrypted set through.
    EXPECT_EQ(writeUploadCopy(path, staging, record, staged, nullptr), ShareRefusal::encryptedStore);
    EXPECT_EQ(writeCopyWithout(path, test::scratchPath("w.qub"), {}), ShareRefusal::encryptedStore);
    EXPECT_FALSE(files::exists(test::scratchPath("c.qub")));
}

} // namespace
} // namespace bt6::core::store::community
