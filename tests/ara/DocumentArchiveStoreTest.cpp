/*
 * Checks what a document controller writes into an archive and what it does with one on restore.
 * Most tests build a document with a host, a controller and tracks, bind fake plug-in instances to
 * some of the tracks, store or restore, and then read the result back as records or as controller
 * state. Whole documents travel as a map block plus tracks, while a partial store puts object
 * records into the blob and strips some chunks from their states. The outcome depends on which
 * instances are registered and which clips exist at the moment of the call, so the order of setup
 * matters.
 */
#include "ara/archive/CopyStripping.h"
#include "ara/archive/RestorePlan.h"
#include "ara/controller/AraDocumentController6.h"

#include "core/bytes/Crc32c.h"
#include "core/bytes/ValueFingerprint.h"
#include "state/block/ChunkFrame.h"
#include "support/ara/TestHost.h"

#include <gmock/gmock.h>

#include <deque>

namespace bt6::ara {
namespace {

using fmt::Bytes;
using test::FakeInstance;
using test::TestHost;
using testing::ElementsAre;

Bytes bytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

juce::AudioBuffer<float> silence()
{
    // The buffer's samples are undefined after construction, so clear is what makes this silence.
    juce::AudioBuffer<float> audio(1, 4410);
    audio.clear();
    return audio;
}

/// A version-3 state block of the given chunks, each with a 16-byte body.
Bytes stateBlockOf(std::initializer_list<const char*> tags, Bytes after = {})
{
    Bytes chunks;
    for (const char* tag : tags) {
        // The four tag characters are copied as they lie in memory, without the terminating zero.
        std::uint32_t code = 0;
        std::memcpy(&code, tag, 4);
        // The body repeats the first letter of the tag. Blocks built from the same tags are
        // therefore equal byte for byte, which lets a test build its expected result with this
        // same function.
        fmt::putBytes(chunks, state::frameChunk(code, Bytes(16, static_cast<std::uint8_t>(tag[0]))));
    }
    auto block = state::frameBlock(3, chunks);
    // These bytes follow the framed block and are not counted in it, so a test can see whether
    // data behind the block survives.
    fmt::putBytes(block, after);
    return block;
}

// A document with its host, controller and tracks. The controller is built on the host, so the
// host is declared first and destroyed last. A test declares its instances after the document, so
// they are gone before the controller they are registered with.
struct TestDocument {
    TestHost host;
    std::unique_ptr<AraDocumentController6> controller = std::make_unique<AraDocumentController6>(host);
    std::deque<test::TestTrack> tracks; // stays where it is as tracks are added

    test::TestTrack& add(const std::string& name, const std::string& source, const std::string& modification,
                         std::int32_t order = 0)
    {
        // A deque keeps references to its elements valid when more are added at the end, so a
        // returned track can be held across later calls.
        return tracks.emplace_back(test::addTrack(
            *controller, host, {.name = name, .order = order, .sourceId = source, .modificationId = modification},
            silence()));
    }

    /// An instance on the track that owns and plays it.
    std::unique_ptr<FakeInstance> bind(const test::TestTrack& track, std::string_view state)
    {
        // The controller is given a reference to the instance, so the instance lives on the heap,
        // where handing the pointer to the caller does not move it.
        auto instance = std::make_unique<FakeInstance>();
        instance->track = track.sequence->id;
        instance->order = track.sequence->orderIndex;
        instance->name = track.sequence->name;
        instance->clipIds = {track.modification->persistentId};
        instance->state = bytesOf(state);
        controller->registerInstance(*instance);
        return instance;
    }
};

TEST(DocumentStore, OneTrackStoresItsMapBlockAsTheBlobAndItsStateAsATrack)
{
    TestDocument document;
    const auto& kick = document.add("Kick", "src-a", "mod-a", 2);
    auto instance = document.bind(kick, "kick state");
    // Set after the instance was registered, so the archive has to take the map block from the
    // live instance when it is stored.
    instance->mapBlock = bytesOf("map");
    const auto read = readDocumentArchive(test::storeArchive(*document.controller));
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.blob, bytesOf("map"));
    ASSERT_EQ(read.tracks.size(), 1u);
    EXPECT_EQ(read.tracks[0], (TrackRecord{"Kick", 2, {"mod-a"}, bytesOf("kick state")}));
}

TEST(DocumentStore, TwoTracksStoreNoBlobAndOneTrackForEachInstanceWithAState)
{
    TestDocument document;
    auto kick = document.bind(document.add("Kick", "src-a", "mod-a"), "kick");
    kick->mapBlock = bytesOf("map");
    auto snare = document.bind(document.add("Snare", "src-b", "mod-b"), "snare");
    // Four instances give two records: Tom has an empty state, and the fourth is a mere view on
    // the Kick track. With more than one track in the document, the map block of Kick is not
    // written either.
    auto empty = document.bind(document.add("Tom", "src-c", "mod-c"), "");
    auto viewer = document.bind(document.tracks[0], "viewer");
    viewer->view = true;
    const auto read = readDocumentArchive(test::storeArchive(*document.controller));
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(read.blob.empty());
    ASSERT_EQ(read.tracks.size(), 2u);
    EXPECT_EQ(read.tracks[0].name, "Kick");
    EXPECT_EQ(read.tracks[1].name, "Snare");
}

TEST(DocumentStore, WithoutAnInstanceTheHandedOffBlobIsStoredAgain)
{
    TestDocument first;
    auto instance = first.bind(first.add("Kick", "src-a", "mod-a"), "kick");
    instance->mapBlock = bytesOf("map");
    const auto archive = test::storeArchive(*first.controller);

    // The second document has the same track but no instance that could supply a map block or a
    // state. Both must come from what the restore left in the controller.
    TestDocument second;
    second.add("Kick", "src-a", "mod-a");
    ASSERT_TRUE(test::restoreArchive(*second.controller, archive));
    const auto read = readDocumentArchive(test::storeArchive(*second.controller));
    EXPECT_EQ(read.blob, bytesOf("map"));
    ASSERT_EQ(read.tracks.size(), 1u) << "the track nobody claimed is carried";
    EXPECT_EQ(read.tracks[0].state, bytesOf("kick"));
}

TEST(DocumentStore, KeptTracksAreCarriedWhileAllTheirClipsRemain)
{
    TestDocument document;
    document.add("Kick", "src-a", "mod-a");
    document.add("Snare", "src-b", "mod-b");
    // The first two records name clips that exist here and are carried, the pending one included.
    // Gone also needs mod-x, which the document lacks, and None lists no clips at all, which does
    // not count as having all of them.
    std::vector<TrackRecord> restored{{"Kick", 1, {"mod-a"}, bytesOf("kick")},
                                      {"", pendingTrackOrder, {"mod-b"}, bytesOf("pending")},
                                      {"Gone", 3, {"mod-a", "mod-x"}, bytesOf("gone")},
                                      {"None", 4, {}, bytesOf("none")}};
    const auto archive = writeDocumentArchive({{}, restored});
    ASSERT_TRUE(test::restoreArchive(*document.controller, archive));
    const auto read = readDocumentArchive(test::storeArchive(*document.controller));
    ASSERT_TRUE(read.ok);
    EXPECT_THAT(read.tracks, ElementsAre(restored[0], restored[1]));
    EXPECT_EQ(document.controller->keptTrackNote().carried, 2u);
    // All four restored records are still unclaimed, since no instance was registered, although
    // two of them are not stored again.
    EXPECT_EQ(document.controller->keptTrackNote().unclaimed, 4u);
}

TEST(DocumentStore, ACopiedModificationStoresItsTrackWithoutTheDocumentsCurves)
{
    TestDocument document;
    const auto& kick = document.add("Kick", "src-a", "mod-a");
    auto instance = document.bind(kick, "");
    // The instance plays one clip more than the filter selects. The record lists the selected
    // mod-a alone, but its signature covers the full list, mod-a and mod-z.
    instance->clipIds = {"mod-a", "mod-z"};
    instance->state = stateBlockOf({"PRM6", "KSIM", "QUBL", "CURV"}, {9, 9});
    const auto snare = document.bind(document.add("Snare", "src-b", "mod-b"), "snare");

    const StoreObjectsFilter filter{.documentData = false, .audioModifications = {kick.modification}};
    const auto read = readDocumentArchive(test::storeArchive(*document.controller, &filter));
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(read.tracks.empty());
    const auto container = readObjectContainer(read.blob);
    ASSERT_TRUE(container.ok) << container.message;
    ASSERT_EQ(container.records.size(), 1u);
    const auto& record = container.records[0];
    EXPECT_THAT(record.clipIds, ElementsAre("mod-a"));
    EXPECT_THAT(record.sourceIds, ElementsAre("src-a"));
    EXPECT_EQ(record.signature, clipListSignature({"mod-a", "mod-z"}));
    // KSIM and CURV are gone, the other two chunks keep their order, and the two bytes behind the
    // block are still there.
    EXPECT_EQ(record.state, stateBlockOf({"PRM6", "QUBL"}, {9, 9}));
    EXPECT_EQ(instance->copies, 1);
    EXPECT_EQ(document.controller->archiveFilterNotice().recordsStored, 1u);

    // Neither document data nor any modification is selected, which still gives a readable
    // archive, with an empty blob and no tracks.
    const StoreObjectsFilter nothing{.documentData = false};
    const auto empty = readDocumentArchive(test::storeArchive(*document.controller, &nothing));
    EXPECT_TRUE(empty.blob.empty() && empty.tracks.empty());
}

TEST(CopyStripping, ChangesOnlyWellFormedVersionThreeBlocksThatHoldTheChunks)
{
    const auto untouched = stateBlockOf({"PRM6", "QUBL"});
    EXPECT_EQ(stripCopiedChunks(untouched), untouched);
    // The result equals a block freshly built from the remaining chunk, so the framing around the
    // chunks has to be redone as well, not just the chunk cut out.
    EXPECT_EQ(stripCopiedChunks(stateBlockOf({"DSIM", "PRM6"})), stateBlockOf({"PRM6"}));
    auto otherVersion = stateBlockOf({"KSIM"});
    // Byte 4 is the low byte of the block's version, so this turns version 3 into version 2.
    otherVersion[4] = 2;
    EXPECT_EQ(stripCopiedChunks(otherVersion), otherVersion);
    auto oddBody = stateBlockOf({"KSIM"});
    // The first chunk starts at byte 16 and its body length stands 8 bytes further on. Writing 15
    // there contradicts the 16 bytes that the body has.
    fmt::writeLE<std::uint64_t>(oddBody.data() + 16 + 8, 15);
    EXPECT_EQ(stripCopiedChunks(oddBody), oddBody);
    auto cut = stateBlockOf({"KSIM", "PRM6"});
    // The length at byte 8 becomes 54, so the chunk area ends partway through a chunk. Although
    // KSIM comes first and would be stripped, the whole block is returned unchanged.
    fmt::writeLE<std::uint64_t>(cut.data() + 8, 44 + 10);
    EXPECT_EQ(stripCopiedChunks(cut), cut);
    EXPECT_EQ(stripCopiedChunks(bytesOf("not a state")), bytesOf("not a state"));
}

/// Catches what the restore logs.
struct LogLines : juce::Logger {
    LogLines() { juce::Logger::setCurrentLogger(this); }
    // JUCE keeps a plain pointer to the current logger and does not own it, so it must be cleared
    // before this object goes away.
    ~LogLines() override { juce::Logger::setCurrentLogger(nullptr); }
    void logMessage(const juce::String& message) override { lines.push_back(message.toStdString()); }
    std::vector<std::string> lines;
};

/// A stream whose length or contents are not what it delivers.
struct OddStream : juce::InputStream {
    juce::int64 length = 0;
    int delivers = 0;
    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return false; }
    int read(void* into, int bytes) override
    {
        const int given = std::min(bytes, delivers);
        std::memset(into, 0, static_cast<std::size_t>(given));
        // What was handed out is used up, so a caller that reads again for the missing bytes gets
        // 0 instead of the same bytes once more.
        delivers -= given;
        return given;
    }
    juce::int64 getPosition() override { return 0; }
    bool setPosition(juce::int64) override { return false; }
};

TEST(DocumentRestore, RefusedOrUnreadableArchivesChangeNothing)
{
    TestDocument document;
    document.add("Kick", "src-a", "mod-a");
    auto& controller = *document.controller;
    const auto good = writeDocumentArchive({bytesOf("map"), {{"Kick", 1, {"mod-a"}, bytesOf("kick")}}});
    const auto generation = controller.documentGeneration();
    LogLines log;
    for (std::size_t at = 0; at < good.size(); at += 3) {
        auto flipped = good;
        flipped[at] ^= 0x10;
        EXPECT_FALSE(test::restoreArchive(controller, flipped)) << at;
    }
    auto badContainer = writeDocumentArchive({writeObjectContainer({}), {}});
    badContainer.push_back(0);
    // Here the archive itself is well formed and its checksum is right. The extra byte is inside
    // the object container that forms the blob, so the refusal comes later, and the valid Kick
    // track beside it must still not reach the book.
    const auto trailing = [&] {
        auto blob = writeObjectContainer({});
        blob.push_back(0);
        return writeDocumentArchive({blob, {{"Kick", 1, {"mod-a"}, bytesOf("kick")}}});
    }();
    EXPECT_FALSE(test::restoreArchive(controller, trailing));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines[0], "[bt6 ara] archive restore refused: not a BT6A archive");
    EXPECT_EQ(log.lines[4], "[bt6 ara] archive restore refused: archive payload CRC mismatch");
    EXPECT_EQ(log.lines.back(), "[bt6 ara] archive restore refused: trailing bytes after the last object record");
    EXPECT_TRUE(controller.trackBook().empty());
    EXPECT_FALSE(controller.trackStores().hasParkedBlob());
    EXPECT_FALSE(controller.restoreFollowUpPending());
    EXPECT_EQ(controller.documentGeneration(), generation);

    const auto lines = log.lines.size();
    // A stream of length 0 counts as nothing to restore and succeeds.
    OddStream none;
    EXPECT_TRUE(controller.restoreObjectsFromStream(none, nullptr));
    OddStream huge;
    huge.length = (juce::int64{1} << 30) + 1;
    EXPECT_FALSE(controller.restoreObjectsFromStream(huge, nullptr));
    OddStream shortRead;
    // The stream announces 100 bytes but hands out 99, and a short read is a failure.
    shortRead.length = 100;
    shortRead.delivers = 99;
    EXPECT_FALSE(controller.restoreObjectsFromStream(shortRead, nullptr));
    EXPECT_EQ(log.lines.size(), lines) << "unreadable streams are refused silently: " << log.lines.back();
}

TEST(DocumentRestore, AFirstVersionArchiveParksItsBlobForTheOnlyTrack)
{
    TestDocument document;
    const auto& kick = document.add("Kick", "src-a", "mod-a");
    // Built by hand because the writer produces version 2. A version 1 payload is the blob length
    // and the blob, with no track count after it.
    Bytes archive = bytesOf("BT6A");
    Bytes payload;
    fmt::putU64LE(payload, 3);
    fmt::putText(payload, "map");
    fmt::putU32LE(archive, 1);
    fmt::putU32LE(archive, fmt::crc32c::of(payload));
    fmt::putBytes(archive, payload);

    auto& controller = *document.controller;
    const auto generation = controller.documentGeneration();
    // The partial restore has to come first. After the full one the track would already have its
    // map block, and the null check would say nothing.
    const RestoreObjectsFilter partial{.documentData = false};
    ASSERT_TRUE(test::restoreArchive(controller, archive, &partial));
    EXPECT_EQ(controller.trackStores().mapBlock(kick.sequence->id), nullptr) << "a partial restore ignores it";

    ASSERT_TRUE(test::restoreArchive(controller, archive));
    EXPECT_EQ(controller.documentGeneration(), generation);
    ASSERT_NE(controller.trackStores().mapBlock(kick.sequence->id), nullptr);
    EXPECT_EQ(controller.trackStores().mapBlock(kick.sequence->id)->bytes, bytesOf("map"));
    EXPECT_FALSE(controller.trackStores().hasParkedBlob());
    EXPECT_TRUE(controller.restoreFollowUpPending());
}

TEST(DocumentRestore, ABlobWaitsParkedWhileNoTrackHasRegions)
{
    TestDocument document;
    auto& controller = *document.controller;
    ASSERT_TRUE(test::restoreArchive(controller, writeDocumentArchive({bytesOf("map"), {}})));
    EXPECT_TRUE(controller.trackStores().hasParkedBlob());
    // While the blob is parked, it is found under noTrack instead of a track's id.
    ASSERT_NE(controller.trackStores().mapBlock(noTrack), nullptr);
    EXPECT_EQ(controller.trackStores().mapBlock(noTrack)->version, 1);
    controller.handOffDocumentBlob();
    EXPECT_EQ(controller.trackStores().mapBlock(noTrack)->version, 1) << "copied once";

    const auto& kick = document.add("Kick", "src-a", "mod-a");
    TrackBlockRecord record;
    Bytes bytes;
    bool fromArchive = false;
    // The record starts out empty, as for a reader that has seen no block yet, so the blob counts
    // as newer. By then it belongs to the Kick track and is no longer parked.
    EXPECT_EQ(controller.fetchTrackMapBlock(kick.sequence->id, record, bytes, fromArchive), MapBlockFetch::Newer);
    EXPECT_EQ(bytes, bytesOf("map"));
    EXPECT_TRUE(fromArchive);
    EXPECT_FALSE(controller.trackStores().hasParkedBlob());
}

TEST(DocumentRestore, TracksNoLiveInstanceKnowsAreAConflictAndWaitAsPendingTracks)
{
    TestDocument document;
    const auto& kick = document.add("Kick", "src-a", "mod-a");
    document.add("Snare", "src-b", "mod-b");
    auto instance = document.bind(kick, "live");
    auto& controller = *document.controller;
    // The archive knows only Snare, while the one live instance plays mod-a on Kick. That makes
    // one instance with no match, and the restored track is put in the book as pending instead of
    // replacing it.
    const auto archive = writeDocumentArchive({{}, {{"Snare", 1, {"mod-b"}, bytesOf("snare")}}});
    const auto conflict = controller.checkRestoreConflict(readDocumentArchive(archive).tracks);
    EXPECT_EQ(conflict.instanceCount, 1);
    EXPECT_EQ(conflict.matchingInstanceCount, 0);

    ASSERT_TRUE(test::restoreArchive(controller, archive));
    ASSERT_EQ(controller.trackBook().size(), 1u);
    EXPECT_TRUE(controller.trackBook().slot(0).pending);
    EXPECT_TRUE(controller.trackBook().slot(0).fromConflict);
    EXPECT_TRUE(controller.sequenceSnapshot().empty()) << "the book was not replaced";
}

TEST(DocumentRestore, WithoutLiveInstancesTheTracksReplaceTheBookAndTheSequencesAreNoted)
{
    TestDocument document;
    const auto& kick = document.add("Kick", "src-a", "mod-a");
    auto& controller = *document.controller;
    ASSERT_TRUE(test::restoreArchive(controller, writeDocumentArchive({{}, {{"Kick", 1, {"mod-a"}, bytesOf("k")}}})));
    EXPECT_EQ(controller.trackBook().size(), 1u);
    EXPECT_FALSE(controller.trackBook().slot(0).pending);
    // The noted sequences tell this path from the conflict path, where the snapshot stays empty.
    EXPECT_THAT(controller.sequenceSnapshot(), ElementsAre(kick.sequence->id));
    EXPECT_TRUE(controller.snapshotGrew());
}

TEST(DocumentRestore, ASelectionPastedIntoAnotherDocumentLandsOnTheTrackThatPlaysItsClips)
{
    TestDocument from;
    const auto& kick = from.add("Kick", "src-a", "mod-a");
    auto instance = from.bind(kick, "");
    instance->state = stateBlockOf({"PRM6", "CURV", "KSIM", "DSIM"});
    const auto snare = from.bind(from.add("Snare", "src-b", "mod-b"), "snare");
    const StoreObjectsFilter copy{.documentData = false, .audioModifications = {kick.modification}};
    const auto archive = test::storeArchive(*from.controller, &copy);

    TestDocument into;
    into.add("Tom", "src-t", "mod-t");
    const auto& pasted = into.add("Kick copy", "src-new", "mod-new");
    // Maps the clip id used in the archive to the modification that stands for it in this
    // document. The record still says mod-a, and the restored track must say mod-new.
    const RestoreObjectsFilter paste{.documentData = false, .modifications = {{"mod-a", pasted.modification}}};
    ASSERT_TRUE(test::restoreArchive(*into.controller, archive, &paste));
    auto& book = into.controller->trackBook();
    ASSERT_EQ(book.size(), 1u);
    EXPECT_THAT(book.track(0).ids, ElementsAre("mod-new"));
    EXPECT_EQ(book.track(0).state, stateBlockOf({"PRM6"}));
    // The source changed its id along with the clip, so the slot notes which old key becomes which
    // new one. Both keys are made with the same value and differ in the source id alone.
    EXPECT_THAT(book.slot(0).sourceKeyRemaps,
                ElementsAre(SourceKeyRemap{core::fingerprintWithValue("src-a", 44100),
                                           core::fingerprintWithValue("src-new", 44100)}));

    test::FakeInstance claimant;
    claimant.track = pasted.sequence->id;
    into.controller->registerInstance(claimant);
    // The claimant asks by the new name, clip id and sequence. What it gets is marked pending and
    // brings the key remaps with it, so it can apply them to a state that was saved with the old
    // source.
    const auto taken = into.controller->takeDepartedTrack({"Kick copy", 0, {"mod-new"}, {}}, {pasted.sequence->id},
                                                          nullptr, &claimant);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->pending);
    EXPECT_EQ(taken->sourceKeyRemaps, book.slot(0).sourceKeyRemaps);
}

TEST(RestorePlan, APartialRestoreTurnsTracksIntoRecordsAndIgnoresAMapBlock)
{
    ArchiveReadResult archive{.ok = true, .blob = bytesOf("map"), .tracks = {{"Kick", 1, {"a"}, bytesOf("k")}}};
    const auto whole = planArchiveRestore(archive, true);
    EXPECT_EQ(whole.tracks.size(), 1u);
    EXPECT_EQ(whole.documentBlob, bytesOf("map"));
    const auto partial = planArchiveRestore(archive, false);
    EXPECT_TRUE(partial.tracks.empty());
    // The map block belongs to the document as a whole, so a partial restore leaves it out, while
    // the track becomes an object record signed with its own clip ids.
    EXPECT_FALSE(partial.documentBlob);
    ASSERT_EQ(partial.objects.size(), 1u);
    EXPECT_EQ(partial.objects[0].signature, clipListSignature({"a"}));
}

TEST(RestorePlan, TheCombinedLookupFallsBackOnAnEmptyAnswer)
{
    const partial::ClipLookup empty = [](const std::string&) { return partial::CurrentClip{}; };
    const partial::ClipLookup found = [](const std::string& id) { return partial::CurrentClip{id + "!", "s", 1}; };
    // An answer without a clip id counts as no answer, whichever of the two lookups gives it.
    EXPECT_EQ(partial::documentDataLookup(empty, found)("a")->clipId, "a!");
    EXPECT_EQ(partial::documentDataLookup(found, empty)("a")->clipId, "a!");
    EXPECT_FALSE(partial::documentDataLookup({}, {})("a"));
    // The result packs two counts: the matches in the upper 32 bits and the instances in the lower
    // 32. Of three instances only the one with clip a matches, as neither an empty id nor an empty
    // list counts, although the track lists an empty id too.
    EXPECT_EQ(countInstancesMatchingTracks({{"", 0, {"a", ""}, {}}}, {{"a"}, {""}, {}}), (std::uint64_t{1} << 32) | 3);
}

} // namespace
} // namespace bt6::ara
