/*
 * Checks that a session survives being written as a state block and read back, and what happens to
 * blocks that are damaged, out of range or written by a newer program. A block is a 16-byte header
 * followed by framed chunks, each with a four-letter tag. blockOf and chunk build blocks by hand,
 * while chunksOf, payloadOf and tagsOf take written ones apart. Damage in most chunks refuses the
 * block and leaves the session alone, but some optional chunks are merely dropped, and newer
 * content is kept and written back.
 */
#include "state/StateBlock.h"

#include "state/BusySession.h"
#include "state/StackSlots.h"
#include "state/block/ChunkFrame.h"

#include <gmock/gmock.h>

#include <random>

namespace bt6::state {
namespace {

using fmt::Bytes;
using fmt::ReadCode;

Bytes blockOf(std::initializer_list<Bytes> chunks)
{
    // Four bytes of magic, version 3 as a little-endian number, and eight bytes for the payload
    // length, which can be filled in only after the chunks are added.
    Bytes block{'B', 'T', '6', 'S', 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const auto& chunk : chunks)
        fmt::putBytes(block, chunk);
    fmt::writeLE<std::uint64_t>(block.data() + 8, block.size() - 16);
    return block;
}

// The array of five is four letters and the closing zero, so a tag of another length does not
// compile. The extra zeros bring a payload to the size at which a certain part of it is cut off.
Bytes chunk(const char (&tag)[5], Bytes payload, std::size_t zerosAfter = 0)
{
    fmt::putZeros(payload, zerosAfter);
    return frameChunk(fmt::fourCc(tag), payload);
}

std::vector<Chunk> chunksOf(const Bytes& block)
{
    std::vector<Chunk> chunks;
    // Each step moves on by the framed size, which covers the chunk's header and padding as well
    // as its payload. The loop ends only when the chunks fill the block exactly.
    for (auto rest = fmt::ByteSpan(block).subspan(16); !rest.empty(); rest = rest.subspan(chunks.back().framed.size()))
        if (!readChunk(rest, chunks.emplace_back()))
            throw std::runtime_error("the writer made a bad frame");
    return chunks;
}

Bytes payloadOf(const SessionState& state, const char (&tag)[5])
{
    const auto block = writeStateBlock(state);
    const auto chunks = chunksOf(block);
    // Takes the first chunk with this tag, so the state passed in must be one that writes it.
    const auto payload = std::ranges::find(chunks, fmt::fourCc(tag), &Chunk::tag)->payload;
    return {payload.begin(), payload.end()};
}

std::string tagsOf(const Bytes& block)
{
    std::string tags;
    for (const auto& each : chunksOf(block))
        tags += (tags.empty() ? "" : " ") + chunkTagText(each.tag);
    return tags;
}

std::unique_ptr<SessionState> read(const Bytes& block)
{
    auto state = std::make_unique<SessionState>();
    // A refused block fails the calling test with the reader's own message, and the state is
    // returned all the same.
    EXPECT_EQ(readStateBlock(block, *state).message, "");
    return state;
}

TEST(StateBlock, BringsBackEverythingThatWasSaved)
{
    const auto state = busySession();
    const auto block = writeStateBlock(*state);

    // The order is part of the check: chunks are written in this fixed sequence.
    EXPECT_EQ(tagsOf(block),
              "PRM6 HMAP HIDN CURV STPT QUBL IRSL EDTP NMAP STMP HOST SYNP STAK ILAN APHS APSR MQUB MSTP "
              "MSTK CQUB HQUB KPIT KSIM DSIM TLCK UNSV TOMR EFPR");
    EXPECT_TRUE(*read(block) == *state);
}

TEST(StateBlock, AFreshSessionHasTheDocumentedLayout)
{
    const auto state = std::make_unique<SessionState>();
    // These eight chunks are written even for an empty session; the others of the full list appear
    // when they have content.
    EXPECT_EQ(tagsOf(writeStateBlock(*state)), "PRM6 QUBL IRSL EDTP NMAP HOST SYNP STAK");
    EXPECT_EQ(payloadOf(*state, "EDTP").size(), 1424u);
    EXPECT_EQ(payloadOf(*state, "HOST").size(), 32u);

    const auto synths = payloadOf(*state, "SYNP");
    EXPECT_EQ(synths.size(), 736u);
    // Four version bytes, then 45 bytes per lane: 4 + 45 + 21 is byte 21 of the second lane.
    EXPECT_EQ(fmt::readLE<float>(&synths[4 + 45 + 21]), 3800.0f) << "the snare's cutoff";
    // 274 is 4 + 6 x 45, the first byte after the six lanes.
    EXPECT_EQ(fmt::readLE<float>(&synths[274 + 24 + 25]), 100.0f) << "the kick's velocity to level";

    const auto notes = payloadOf(*state, "NMAP");
    // The first four bytes are major version 2 and minor version 4, each in two bytes with the low
    // one first.
    EXPECT_THAT(std::span(notes).first(11), testing::ElementsAre(2, 0, 4, 0, 0, 1, 6, 36, 10, 38, 10));
    EXPECT_EQ(fmt::readLE<float>(&notes[30]), 115.0f);
}

TEST(StateBlock, DamageIsNamedAndChangesNothing)
{
    // Takes the bytes by value, so each case changes a copy and oneChunk stays intact.
    const auto withByte = [](Bytes bytes, std::size_t at, std::uint8_t value) { return bytes[at] = value, bytes; };
    // The first tag byte cannot be printed, which is why the messages below show it as a question
    // mark.
    const auto oneChunk = blockOf({chunk("\1BCD", {1})});
    auto shortPanel = payloadOf(*busySession(), "EDTP");
    // A full panel has 1424 bytes. 1280 is still a multiple of 16, so the frame is valid and the
    // cut is found only when the panel itself is read.
    shortPanel.resize(1280);

    // Goes from the block's header through the chunk frames to the payloads. Byte 4 holds the
    // version, byte 8 the block's length and byte 24 the chunk's length: 20 is no multiple of 16,
    // while 32 is one but exceeds what the block holds.
    const std::tuple<Bytes, ReadCode, const char*> cases[] = {
        {Bytes(15), ReadCode::HeaderTooShort, "state shorter than its header"},
        {withByte(oneChunk, 3, 'X'), ReadCode::WrongMagic, "not a BT6S state block"},
        {withByte(oneChunk, 4, 2), ReadCode::UnsupportedVersion, "BT6S version 2"},
        {withByte(oneChunk, 8, 45), ReadCode::OutOfBounds, "payload length exceeds the block"},
        {blockOf({Bytes(10)}), ReadCode::Truncated, "trailing bytes shorter than a chunk header"},
        {withByte(oneChunk, 24, 20), ReadCode::OutOfBounds, "?BCD: payload length is not a multiple of 16"},
        {withByte(oneChunk, 24, 32), ReadCode::OutOfBounds, "?BCD: length exceeds the payload"},
        {withByte(oneChunk, 41, 1), ReadCode::CrcMismatch, "?BCD: crc32c mismatch"},
        {blockOf({chunk("PRM6", {})}), ReadCode::Truncated, "PRM6: truncated version fields"},
        {blockOf({chunk("PRM6", {1, 0, 0, 0, 3})}), ReadCode::Truncated, "PRM6: entry count exceeds the payload"},
        {blockOf({chunk("PRM6", {1, 0, 0, 0, 1})}), ReadCode::Truncated, "PRM6: truncated in entry 0"},
        {blockOf({chunk("STMP", {1})}), ReadCode::OutOfBounds, "STMP: invalid tempo record"},
        {blockOf({chunk("QUBL", {1}, 63)}), ReadCode::Truncated, "QUBL: truncated in lane 5"},
        {blockOf({chunk("IRSL", {1}, 63)}), ReadCode::OutOfBounds, "IRSL: trailing bytes after the lanes"},
        {blockOf({chunk("EDTP", shortPanel)}), ReadCode::Truncated, "EDTP: truncated room-mix tail"},
        {blockOf({chunk("SYNP", {1, 0, 4}, 317)}), ReadCode::Truncated, "SYNP: truncated overhaul tail in lane 0"},
        {blockOf({chunk("STAK", {1, 0, 6, 0, 0, 0, 0, 1})}), ReadCode::Truncated, "STAK: truncated in lane 3"},
        {blockOf({chunk("ILAN", {1, 0, 0, 0, 2, 6})}), ReadCode::OutOfBounds, "ILAN: bound flag out of range"},
        {blockOf({chunk("APSR", {1, 0, 0, 0, 0x81, 1})}), ReadCode::OutOfBounds, "APSR: too many rows"},
        {blockOf({chunk("MSTK", {1, 0, 0, 0, 2})}), ReadCode::OutOfBounds, "MSTK: row layout out of range"},
        {blockOf({chunk("MSTK", {1, 0, 0, 0, 6, 0, 0, 0, 0x40})}), ReadCode::OutOfBounds,
         "MSTK: record mask out of range"},
        {blockOf({chunk("UNSV", {1, 0, 0, 0, 2, 0, '.', '.'})}), ReadCode::OutOfBounds,
         "UNSV: tag is not a 16-hex instance id"},
    };

    // One state serves for all the cases and is compared at the end, so a change left behind by
    // any failed read would show.
    const auto state = busySession();
    for (const auto& [block, code, message] : cases) {
        const auto status = readStateBlock(block, *state);
        EXPECT_EQ(status.message, message);
        EXPECT_EQ(status.code, code) << message;
    }
    EXPECT_TRUE(*state == *busySession());
}

TEST(StateBlock, WhatANewerProgramWroteIsWrittenBack)
{
    // The ILAN chunk has a known major version and a newer minor one, so its known fields are read
    // and its extra bytes kept. The two chunks of a newer major version are kept whole, like the
    // unknown tag.
    const auto unknown = chunk("NEXT", {1, 2, 3}), newerMajor = chunk("PRM6", {2, 0, 0, 0, 9});
    const auto newerLock = chunk("TLCK", {2}), newerMinor = chunk("ILAN", {1, 0, 1, 0, 1, 3, 0xAA}, 20);
    const auto state = read(blockOf({unknown, newerMinor, newerMajor, newerLock}));
    EXPECT_EQ(state->instanceLane.lane, 3);

    const auto saved = writeStateBlock(*state);
    // Known chunks are written first, which moves ILAN ahead; the kept ones follow in the order
    // they were read. The comparison leaves out the 16-byte header, whose length differs.
    const auto ending = blockOf({newerMinor, unknown, newerMajor, newerLock});
    EXPECT_TRUE(fmt::asText(saved).ends_with(fmt::asText(ending).substr(16)));

    // A lock set here replaces the newer program's record, so TLCK appears once and in its regular
    // place.
    state->lock.lock = 1;
    EXPECT_THAT(tagsOf(writeStateBlock(*state)), testing::EndsWith("ILAN TLCK NEXT PRM6"));
}

TEST(StateBlock, ValuesAreBroughtIntoRangeAndBadOptionalChunksAreDropped)
{
    const auto saved = busySession();
    auto& panel = saved->editPanel.lanes[0];
    // The third number lies above the fourth and comes back as 96, four below it; the first pair
    // stays as it is.
    panel.dynamics = {120, 100, 120, 100};
    panel.envelope = {2000.0f, 20000.0f, 0.0f};
    panel[0].envelope = {10.0f, -1.0f, 50.0f};
    // The repeated 3, the 0 and the 17 are dropped and the rest closes up to 3, 1, 2, with zeros
    // behind.
    panel.routing.ladderOrder = {3, 3, 0, 17, 1, 2};
    // Comes back in rising order with 50 raised to 70, which gives 70, 100, 300.
    saved->noteMap.map.tomSplits = {300.0f, 100.0f, 50.0f};
    // A repeated record makes the whole chunk invalid, so the curves come back empty instead of
    // losing one record.
    saved->curves.records.push_back(saved->curves.records[0]);
    saved->synths.morphPaths[0] = "a\tb";
    // With nothing in front of it in the lane, the slot comes back at index 0.
    saved->stacks.lanes[0][9] = editedSlot();

    auto state = read(writeStateBlock(*saved));
    const auto& restored = state->editPanel.lanes[0];
    EXPECT_EQ(restored.dynamics, (DynamicsWindow{120, 100, 96, 100}));
    EXPECT_EQ(restored.envelope, (EnvelopeTimes{1000.0f, 10000.0f, 1.0f}));
    EXPECT_FALSE(restored[0].envelope.isSet());
    EXPECT_EQ(restored.routing.ladderOrder, (std::array<std::uint8_t, 16>{3, 1, 2}));
    EXPECT_THAT(state->noteMap.map.tomSplits, testing::ElementsAre(70.0f, 100.0f, 300.0f));
    EXPECT_TRUE(state->curves.records.empty());
    EXPECT_EQ(state->synths.morphPaths[0], "ab");
    EXPECT_EQ(state->stacks.lanes[0][0], editedSlot());

    // MIDI notes end at 127. One bad note resets the whole map to its defaults, the tom splits
    // included.
    saved->noteMap.map.lanes[0].note = 128;
    EXPECT_EQ(read(writeStateBlock(*saved))->noteMap, midi::NoteMapState());

    // Automatic tom routes that name a sound twice, or a route of a sound not among them, are not automatic.
    for (const auto& [routes, lowToHigh] : {std::pair<std::array<std::uint8_t, 4>, fmt::Bytes>{{1, 1, 2, 2}, {1, 1}},
                                            {{1, 1, 2, 3}, {1, 2}},
                                            {{17, 17, 1, 1}, {1, 17}}}) {
        // The third pair neither repeats a sound nor strays from its list, but it holds sound 17,
        // a number the ladder order above drops too.
        saved->autoTomRoutes = {.present = true, .routes = routes, .lowToHigh = lowToHigh};
        EXPECT_FALSE(read(writeStateBlock(*saved))->autoTomRoutes.present) << int(routes[3]);
    }
}

TEST(StateBlock, AutomaticTomRoutesThatCannotBeReadAreForgottenAndTheRestLoads)
{
    // Follows the bad chunk in each block, to show that reading goes on after it.
    const Bytes lock = chunk("TLCK", {1, 0, 0, 0, 1, 1});
    const std::pair<const char*, Bytes> cases[] = {
        {"no version fields", {}},
        {"routes cut short", {1, 0, 0, 0, 2, 1}},
        {"more sounds than the payload holds", {1, 0, 0, 0, 2, 1, 2, 2, 5, 1, 2}},
        {"a route of no sound", {1, 0, 0, 0, 0, 1, 2, 2, 2, 1, 2}},
        {"one sound", {1, 0, 0, 0, 1, 1, 1, 1, 1, 1}},
        {"bytes after the sounds at the known minor version", [] {
             Bytes payload{1, 0, 0, 0, 2, 1, 2, 2, 2, 1, 2};
             // Sevens, because zeros at the end could pass for the padding that brings a payload
             // to a multiple of 16.
             payload.resize(32, 7);
             return payload;
         }()},
    };
    for (const auto& [what, payload] : cases) {
        const auto state = read(blockOf({chunk("TOMR", payload), lock}));
        EXPECT_FALSE(state->autoTomRoutes.present) << what;
        // A broken record is forgotten for good, whereas one from a newer program is kept for the
        // next save.
        EXPECT_TRUE(state->keptChunks.empty()) << what;
        EXPECT_EQ(state->lock.lock, 1) << what;
    }

    // After the version come four routes, the number of sounds and the sounds from low to high: 2
    // 1 3 3, then 3, then 2 1 3.
    const auto sound = read(blockOf({chunk("TOMR", {1, 0, 0, 0, 2, 1, 3, 3, 3, 2, 1, 3})}));
    EXPECT_EQ(sound->autoTomRoutes.routes, (std::array<std::uint8_t, 4>{2, 1, 3, 3}));
    EXPECT_EQ(sound->autoTomRoutes.lowToHigh, (Bytes{2, 1, 3}));

    // What a newer program wrote comes back as it was: a newer minor version's own bytes, a newer major whole.
    const auto newerMinor = chunk("TOMR", {1, 0, 1, 0, 2, 1, 3, 3, 3, 2, 1, 3, 0xAA, 0xBB}, 2);
    const auto newerMajor = chunk("TOMR", {2, 0, 0, 0, 9, 9});
    for (const auto& written : {newerMinor, newerMajor}) {
        const auto state = read(blockOf({written}));
        EXPECT_TRUE(fmt::asText(writeStateBlock(*state)).ends_with(fmt::asText(written)));
    }
    // Routes this program fills itself replace a newer program's record of them, which would no longer be true.
    const auto state = read(blockOf({newerMajor}));
    state->autoTomRoutes = sound->autoTomRoutes;
    const auto saved = writeStateBlock(*state);
    EXPECT_THAT(tagsOf(saved), testing::EndsWith("TOMR"));
    // The first and the last find agree only if the tag occurs once, so the newer record is gone.
    EXPECT_EQ(fmt::asText(saved).find("TOMR"), fmt::asText(saved).rfind("TOMR"));
    EXPECT_EQ(read(saved)->autoTomRoutes, sound->autoTomRoutes);
}

TEST(StateBlock, AnEarlierFingerprintThatCannotBeReadIsForgottenAndTheRestLoads)
{
    const auto saved = payloadOf(*busySession(), "EFPR");
    // Overwrites bytes in a copy of a good payload. The rate is at 8, the block length at 12, the
    // origin at 16 to 23 and the number of signatures at 24; 0x80 in byte 23 sets the origin's
    // sign bit and makes it negative.
    const auto with = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        auto payload = saved;
        std::ranges::copy(bytes, payload.begin() + static_cast<std::ptrdiff_t>(at));
        return payload;
    };
    const Bytes lock = chunk("TLCK", {1, 0, 0, 0, 1, 1});
    const std::pair<const char*, Bytes> cases[] = {
        {"no version fields", {}},
        {"cut in its head", Bytes(saved.begin(), saved.begin() + 20)},
        {"more signatures than the payload holds", with(24, {9})},
        {"no signatures", with(24, {0})},
        {"a rate of no audio", with(8, {0, 0, 0, 0})},
        {"blocks of no frames", with(12, {0, 0, 0, 0})},
        {"an origin before the track", with(23, {0x80})},
        {"bytes after the signatures at the known minor version", [&] {
             auto payload = saved;
             payload.resize(64, 7);
             return payload;
         }()},
    };
    for (const auto& [what, payload] : cases) {
        const auto state = read(blockOf({chunk("EFPR", payload), lock}));
        EXPECT_FALSE(state->earlierFingerprint.present) << what;
        EXPECT_TRUE(state->keptChunks.empty()) << what;
        EXPECT_EQ(state->lock.lock, 1) << what;
    }
    EXPECT_EQ(read(blockOf({chunk("EFPR", saved)}))->earlierFingerprint, busySession()->earlierFingerprint);

    // What a newer program wrote comes back as it was: a newer minor version's own bytes, a newer major whole.
    auto newerMinor = saved;
    // Byte 2 is the low byte of the minor version; the bytes added next are what this program does
    // not know.
    newerMinor[2] = 1;
    newerMinor.resize(56, 0xAA);
    const auto newerMajor = chunk("EFPR", {2, 0, 0, 0, 9, 9});
    for (const auto& written : {chunk("EFPR", newerMinor), newerMajor}) {
        const auto state = read(blockOf({written}));
        EXPECT_TRUE(fmt::asText(writeStateBlock(*state)).ends_with(fmt::asText(written)));
    }
    // Signatures this program saves itself replace a newer program's, which belong to a map no longer saved.
    const auto state = read(blockOf({newerMajor}));
    state->earlierFingerprint = busySession()->earlierFingerprint;
    const auto block = writeStateBlock(*state);
    EXPECT_EQ(fmt::asText(block).find("EFPR"), fmt::asText(block).rfind("EFPR"));
    EXPECT_EQ(read(block)->earlierFingerprint, busySession()->earlierFingerprint);
}

TEST(StateBlock, SlotsOfTheOldestStackLayoutTakeTheirLanesDynamics)
{
    const auto saved = std::make_unique<SessionState>();
    saved->parameters = {{"kick.dyn.hi", 200.0f}, {"kick.dyn.lo", 190.0f}};
    saved->stacks.lanes[0][0] = {.filled = true};
    auto stacks = payloadOf(*saved, "STAK");
    // Marks the chunk as minor version 3, and the resize cuts it to the 175 bytes that layout
    // needs for a single slot in the first lane.
    stacks[2] = 3;
    stacks.resize(4 + 6 + 11 + 2 + 1 + 6 * 25 + 1);

    // The parameters have to come along, as the old slots carry no dynamics of their own.
    const auto state = read(blockOf({chunk("PRM6", payloadOf(*saved, "PRM6")), chunk("STAK", stacks)}));
    // The parameter of 200 is limited to 127, and 190 ends up at 123, four below it.
    EXPECT_EQ(state->stacks.lanes[0][0].layers.dynamics, (DynamicsWindow{123, 127, 0, 127}));
    EXPECT_EQ(state->editPanel.lanes[0].roomMixMode, RoomMixMode::WholePercent);
}

TEST(StateBlock, WhateverIsAcceptedCanBeSavedAndReadAgain)
{
    const auto block = writeStateBlock(*busySession());
    const auto state = std::make_unique<SessionState>();
    // The fixed seed gives the same changes in each run, so a failure can be repeated.
    std::mt19937 random(1);
    int accepted = 0, tried = 0;
    for (const auto& original : chunksOf(block))
        for (int attempt = 0; attempt < 100; ++attempt, ++tried) {
            Bytes payload(original.payload.begin(), original.payload.end());
            payload[random() % payload.size()] = static_cast<std::uint8_t>(random());
            // Every fourth attempt also shortens the payload, possibly to nothing.
            if (attempt % 4 == 0)
                payload.resize(random() % payload.size());
            // Framing the changed payload anew gives it a matching checksum, so the change reaches
            // the chunk's own reader instead of being stopped as a mismatch.
            if (readStateBlock(blockOf({frameChunk(original.tag, payload)}), *state)) {
                // Fails the test if a state that was accepted is written as a block the reader
                // refuses.
                read(writeStateBlock(*state));
                ++accepted;
            }
        }
    // A changed byte of a value is a different value, not damage, so most of the changed chunks are read.
    EXPECT_GT(accepted, tried / 4) << accepted << " of " << tried;
}

} // namespace
} // namespace bt6::state
