/*
 * Checks the saved form of a map state at two levels: the bare payload, and the payload framed as
 * a chunk inside a block. payloadOf() and reread() work on the payload, where a test can cut or
 * alter bytes with no checksum to satisfy. writeHmapChunk() and writeMapBlock() add the frames,
 * and readMapBlock() and readHmapChunk() take them off from the outside in. outcomeOf() turns a
 * status into text, so that a test pins both its code and its message.
 */
#include "map/format/MapBlock.h"

#include "map/format/FullMapState.h"
#include "map/hits/Maps.h"
#include "map/rate/MapConversion.h"
#include "state/block/ChunkFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace bt6::map {
namespace {

using enum HitEditKind;
using fmt::Bytes;

Bytes payloadOf(const MapState& state)
{
    return writeMapPayload(state.trackMap, state.trackCoverage, state.fingerprint, state.kitMap, state.kitCoverage);
}

MapState reread(const MapState& state)
{
    MapState read;
    EXPECT_EQ(readMapPayload(payloadOf(state), read).message, "");
    return read;
}

/// The code and the message, such as "6 E8300".
std::string outcomeOf(const fmt::ReadStatus& status)
{
    return std::to_string(static_cast<int>(status.code)) + ' ' + status.message;
}

TEST(MapBlock, OfAnEmptyMapIs284Bytes)
{
    EXPECT_EQ(writeMapPayload({}).size(), 238u);
    // The chunk pads the 238 bytes to 240, a multiple of 16, and adds a header of 24 and a
    // checksum of 4; the block's header adds 16.
    const auto block = writeMapBlock(writeHmapChunk({}));
    ASSERT_EQ(block.size(), 284u);
    // Lengths are little-endian: 12, 1 is 268, the whole chunk, and 240 is the padded payload.
    // 0x44, 0xAC is the rate 44100.
    const Bytes head{'B', 'T', '6', 'S', 1,   0,   0,   0,   12, 1, 0, 0, 0,    0,    0, 0, 'H', 'M',
                     'A', 'P', 1,   0,   0,   0,   240, 0,   0,  0, 0, 0, 0,    0,    0, 0, 0,   0,
                     0,   0,   0,   0,   'B', 'T', 'M', 'P', 17, 0, 2, 0, 0x44, 0xAC, 0, 0};
    EXPECT_EQ(Bytes(block.begin(), block.begin() + std::ssize(head)), head);
}

TEST(MapBlock, KeepsEverythingAndLaysRecordsOutAsDocumented)
{
    const auto state = fullState();
    auto block = writeMapBlock(
        writeHmapChunk(state.trackMap, state.trackCoverage, state.fingerprint, state.kitMap, state.kitCoverage));
    // The reader goes by the stored length, so a byte after the block must not disturb it.
    block.push_back(0xEE);
    fmt::ByteSpan chunk;
    MapState read;
    ASSERT_TRUE(readMapBlock(block, chunk));
    ASSERT_TRUE(readHmapChunk(chunk, read));
    EXPECT_TRUE(read == state);

    const auto payload = payloadOf(state);
    // The 42 bytes of header are followed by the hit counts of lanes 0 and 1, four bytes each.
    // After lane 1's two hits of 50 bytes come the counts of the four empty lanes and of the
    // edits, then edits of 44 bytes.
    const auto* hit = &payload[42 + 8];
    const auto* choice = hit + 2 * 50 + 4 * 4 + 4;
    const auto* removal = choice + 44;
    EXPECT_EQ(fmt::readU32(hit + 36), 1200u);
    EXPECT_EQ(fmt::readLE<float>(hit + 42), 0.7f);
    // The articulation shares this byte with the flags, from bit 3 up: 0x35 in all.
    EXPECT_EQ(choice[43], 0x01 | 0x20 | 0x04 | 2 << 3);
    EXPECT_EQ(fmt::readU64(removal + 14), 0x0000000C00000099u);
    EXPECT_EQ(fmt::readLE<double>(removal + 34), 3.25);
    // 55.0 is the third value of profile() but lies four bytes past the last edit, so the saved
    // order is not the struct's.
    EXPECT_EQ(fmt::readLE<float>(removal + 44 + 4), 55.0f);
}

TEST(MapBlock, RepairsWhatCannotBe)
{
    MapState state;
    state.trackMap.profile() = {0.0031623f, 2.0f, 1000.0f, NAN};
    // Bad fields fall back to their defaults, lane 9 becomes the lane that holds the hit, the hits
    // are sorted, and only one of the two at 100 stays.
    state.trackMap.lanes[1].hits = {
        {.position = 900, .lane = 9, .openness = -3.0f, .altVelocity = NAN, .onsetIndex = 5000},
        {.position = 100, .velocity = 0.5f},
        {.position = 100}};
    state.trackMap.lanes[1].onsetMemory = {{5, 2304}, {6, 0}, {unknownLength, 1}};
    state.trackMap.edits = {{.kind = Add, .openness = 2.0e6f}, {.kind = Move, .anchor = 7, .flags = HitEdit::Detached}};

    const auto map = reread(state).trackMap;
    EXPECT_EQ(map.profile(), (engine::EnvelopeSettings{0.187928f, 0.0f, 400.0f, 0.187928f}));
    EXPECT_EQ(map.lanes[1].hits,
              (std::vector<Hit>{{.position = 100, .velocity = 0.5f, .lane = 1}, {.position = 900, .lane = 1}}));
    EXPECT_EQ(map.lanes[1].onsetMemory, (std::map<std::int64_t, int>{{6, 0}}));
    EXPECT_EQ(map.edits, (std::vector<HitEdit>{{.kind = Add}, {.kind = Move, .anchor = 7}}));
}

TEST(MapBlock, NamesThePartInWhichAPayloadEnds)
{
    const auto payload = payloadOf(fullState());
    std::vector<std::string> outcomes;
    // Equal outcomes in a row are listed once, so the list also gives the order of the parts in
    // the payload.
    for (std::size_t size = 0; size < payload.size(); ++size) {
        MapState state;
        const auto outcome = outcomeOf(readMapPayload(std::span(payload).first(size), state));
        if (outcomes.empty() || outcomes.back() != outcome)
            outcomes.push_back(outcome);
    }
    EXPECT_EQ(outcomes,
              (std::vector<std::string>{"6 payload shorter than its magic", "6 truncated in the version fields",
                                        "6 truncated in the map header", "6 E8300", "6 E8301", "6 E8302", "6 E8303",
                                        "6 E8304", "6 E8309", "6 E8310", "6 E8311", "6 E8306", "6 E8312",
                                        "6 payload end sentinel missing (truncated or corrupt)"}));
}

TEST(MapBlock, RefusesBadContent)
{
    using Change = void (*)(MapState&);
    const std::pair<Change, const char*> cases[] = {
        {[](MapState& s) { s.trackMap.edits[0].kind = HitEditKind{7}; }, "3 unknown hit edit kind"},
        {[](MapState& s) { s.kitMap = {}, s.kitMap.nextEditId = 0; }, "3 E8307"},
        {[](MapState& s) { s.kitMap.edits.push_back(s.kitMap.edits[0]); }, "3 E8307"},
        {[](MapState& s) { s.kitMap.edits[0].amount = NAN; }, "3 E8307"},
        {[](MapState& s) { s.kitMap.edits[0].lane = 6; }, "3 E8307"},
    };
    for (const auto& [change, outcome] : cases) {
        auto state = fullState();
        change(state);
        EXPECT_EQ(outcomeOf(readMapPayload(payloadOf(state), state)), outcome);
    }

    MapState state;
    state.kitMap.lanes[5].onsetMemory = {{1, 0}, {2, 0}};
    auto payload = payloadOf(state);
    // Counts back over the end sentinel, 24 more bytes and the last onset entry of 12 to that
    // entry's position, and turns 2 into 1, which repeats the entry before it.
    payload[payload.size() - 4 - 24 - 12] = 1;
    EXPECT_EQ(outcomeOf(readMapPayload(payload, state)), "3 E8308");
    // Padding takes 15 bytes at most, so 16 more cannot pass for it. The repeated position is
    // still there, but the trailing bytes are reported first, and the version below before either.
    payload.resize(payload.size() + 16);
    EXPECT_EQ(outcomeOf(readMapPayload(payload, state)), "7 trailing bytes after the payload");
    payload[4] = 18;
    EXPECT_EQ(outcomeOf(readMapPayload(payload, state)), "5 major 18 (reader supports 17)");
}

TEST(MapBlock, RefusesADamagedFrame)
{
    // Offset 9 turns the length 268 into 12, less than the 28 of header and checksum; 15 and 31
    // are the top bytes of 64-bit lengths, and 100 lies in the payload.
    const std::tuple<std::size_t, std::uint8_t, const char*> cases[] = {
        {0, 'X', "2 not a BT6S state block"},
        {4, 3, "3 BT6S version 3"},
        {15, 0xFF, "4 payload length exceeds the block"},
        {9, 0, "1 chunk shorter than header + crc"},
        {16, 'X', "3 chunk type is not HMAP"},
        {24, 239, "7 payload length is not a multiple of 16"},
        {31, 0xFF, "7 payload length exceeds the chunk"},
        {100, 1, "4 crc32c mismatch"}};
    for (const auto& [offset, value, outcome] : cases) {
        auto block = writeMapBlock(writeHmapChunk({}));
        block[offset] = value;
        fmt::ByteSpan chunk;
        MapState state;
        const auto header = readMapBlock(block, chunk);
        EXPECT_EQ(outcomeOf(header ? readHmapChunk(chunk, state) : header), outcome);
    }
}

TEST(MapBlock, SurvivesForgeriesThatPassTheChecksum)
{
    const auto original = fullState();
    std::mt19937 random(1);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        auto payload = payloadOf(original);
        for (auto changes = 1 + random() % 4; changes > 0; --changes)
            payload[random() % payload.size()] = static_cast<std::uint8_t>(random());

        // Starts as a copy, so that a refused payload can be seen to leave the state untouched.
        MapState state = original;
        if (!readHmapChunk(state::frameChunk(fmt::fourCc("HMAP"), payload), state)) {
            ASSERT_TRUE(state == original) << round;
            continue;
        }
        ++accepted;
        convertHitMap(state.trackMap, 44100, 1, 1);
        state.trackMap.reanchorEdits({});
        CoverageTable().restoreSpans(state.trackCoverage);
        // With a lane out of order, or two hits at one position, the search would miss a hit or
        // return another.
        for (const auto& lane : state.trackMap.lanes)
            for (const Hit& hit : lane.hits)
                ASSERT_EQ(state.trackMap.findHitAt(hit.lane, hit.position), &hit) << round;
    }
    // A reader that refused nearly everything would leave the checks above idle.
    EXPECT_GT(accepted, 1000);
}

} // namespace
} // namespace bt6::map
