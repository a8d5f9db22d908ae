/*
 * Checks the stamps that record where the onsets of hits lie, from the bytes they are saved in to
 * the analysis that makes them. Playing a track through a SessionRig creates stamps, which are
 * saved as a chunk and applied again while the columns they were made from are altered. The last
 * test calls analyseStampWindow directly, with a made-up analysis of the hit before.
 */
#include "map/session/SnareTrack.h"

namespace bt6::test {
namespace {

using map::StampRestore;

TEST(HitStamps, ThePayloadHasItsPublishedLayoutAndDamageIsRefused)
{
    map::StampSet stamps{{48000, 1, true}, {}};
    stamps.lanes[2] = {{300, 0.5f, 0x04030201, 400, 9}, {301, 0.0f, 0, 2240, 0}};
    // Numbers are little-endian. A column is stored as its distance from the one before, seven
    // bits to a byte: 300 is 0x2C + 2 * 128, hence 0xAC and 2, and 301 is just 1. The onset index
    // takes two bytes, 0x0190 for 400.
    const fmt::Bytes payload{1,    0, 0,    0, 0x80, 0xBB, 0, 0,    1, 1, 1,       // header
                             2,    2, 0,    0, 0,                                  // lane and count
                             0xAC, 2, 0x90, 1, 0,    0,    0, 0x3F, 1, 2, 3, 4, 9, // column 300
                             1,    0xC0, 8, 0, 0,    0,    0, 0,    0, 0, 0, 0};
    EXPECT_EQ(map::writeStampPayload(stamps), payload);
    map::StampSet read;
    ASSERT_EQ(map::readStampPayload(payload, read), StampRestore::Restored);
    EXPECT_EQ(read, stamps);

    // Grows the payload if the offset lies beyond it, so offset 41 appends a byte to the 41 there
    // are.
    const auto outcomeWith = [&](std::size_t offset, std::uint8_t byte) {
        auto changed = payload;
        changed.resize(std::max(changed.size(), offset + 1));
        changed[offset] = byte;
        return map::readStampPayload(changed, read);
    };
    EXPECT_EQ(outcomeWith(0, 2), StampRestore::UnknownFormat);
    // The decimation, the lane, the count, an onset index, a negative level, a repeated column, a byte too many.
    for (const auto& [offset, byte] : {std::pair(8, 2), {11, 6}, {15, 0x7F}, {19, 0}, {23, 0xBF}, {29, 0}, {41, 0}})
        EXPECT_EQ(outcomeWith(offset, static_cast<std::uint8_t>(byte)), StampRestore::Malformed) << offset;
    // No prefix may pass as a smaller set, not even the empty one.
    for (std::size_t length = 0; length < payload.size(); ++length)
        EXPECT_EQ(map::readStampPayload(std::span(payload).first(length), read), StampRestore::Malformed) << length;
}

TEST(HitStamps, HoldOnlyForTheColumnsAndTheRateThatTheyWereMadeAt)
{
    SessionRig rig;
    rig.load(snare);
    rig.play(snareTrack);
    auto& stamps = rig.session.stamps;
    const auto made = stamps.all();
    for (const auto& hit : rig.hits()) {
        // A stamp's column lies three before that of its hit's position: position 12800 is in
        // column 50 and has its stamp at 47.
        const auto stamp = std::ranges::find(made.lanes[rig.lane], hit.position / 256 - 3, &map::HitStamp::column);
        ASSERT_NE(stamp, made.lanes[rig.lane].end());
        EXPECT_NEAR(stamp->onsetIndex, hit.onsetIndex, 1);
    }

    const auto payload = stamps.buildStampChunk();
    EXPECT_TRUE(stamps.applyStampChunk(payload));
    EXPECT_EQ(stamps.all(), made);

    auto& columns = rig.store.trackFeatures.columns[rig.lane];
    // A stamp also depends on columns after its own. This slight change two columns on invalidates
    // the last stamp, while the others are still applied.
    columns[static_cast<std::size_t>(made.lanes[rig.lane].back().column) + 2].level += 0.01f;
    EXPECT_TRUE(stamps.applyStampChunk(payload));
    EXPECT_EQ(stamps.all().size(), made.size() - 1);
    columns.clear();
    EXPECT_TRUE(stamps.buildStampChunk().empty());

    SessionRig other(SessionRig::Source::Playback, 48000);
    EXPECT_FALSE(other.session.stamps.applyStampChunk(payload));
    EXPECT_TRUE(other.traced("D 0x0325 0 0 2"));
}

TEST(HitStamps, AnOnsetThatDependsOnTheHitBeforeIsNotStamped)
{
    auto window = trackOf(snare, {700}, dsp::captureLength);
    mixInto(window, snare, 1800, 0.6f);
    const auto after = [&](std::int64_t earlierOnset, bool valid) {
        map::StampAnalysis earlier{.column = 96, .firstColumn = 80, .valid = valid};
        // The window of column 100 starts at sample 100 * 256 - 1536 = 24064. An offset of -400
        // puts the earlier hit's onset before that window, and 700 puts it on this window's own
        // first stroke.
        earlier.candidates.push(100 * 256 - 1536 + earlierOnset);
        return map::analyseStampWindow(window, 100, {&earlier, 1}, 0, 44100.0f);
    };

    const auto unaffected = after(-400, true);
    EXPECT_TRUE(unaffected.consistent);
    EXPECT_NEAR(unaffected.onsetIndex, 700, 30);
    // Taken over from the earlier analysis, on which this result rests.
    EXPECT_EQ(unaffected.firstColumn, 80);
    // The earlier hit may claim the same onset. The analysis itself still succeeds, but its result
    // is not consistent. An earlier analysis that is not valid makes this one invalid as well.
    EXPECT_TRUE(after(700, true).valid);
    EXPECT_FALSE(after(700, true).consistent);
    EXPECT_FALSE(after(-400, false).valid);
    // The number before the rate is the first column that is known. Without an earlier analysis,
    // column 100 needs those from 90 on.
    EXPECT_FALSE(map::analyseStampWindow(window, 100, {}, 91, 44100.0f).valid) << "ten columns before it can matter";
    EXPECT_TRUE(map::analyseStampWindow(window, 100, {}, 90, 44100.0f).valid);
}

} // namespace
} // namespace bt6::test
