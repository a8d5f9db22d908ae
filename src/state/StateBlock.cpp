/*
 * Converts a whole session state to one block of bytes and back, driven by a single table that
 * pairs each chunk tag with a write and a read function. Writing walks the table in order, then
 * appends the chunks that were kept unread from an earlier load. Reading takes one framed chunk at
 * a time, finds its codec by tag and fills a draft, so chunks may come in any order. Steps that
 * need several chunks at once run after the last one, and only then does the draft replace the
 * caller's state.
 */
#include "state/StateBlock.h"

#include "state/chunks/ClassSlotChunk.h"
#include "state/chunks/LayerFields.h"
#include "state/chunks/StackBody.h"

#include <memory>

namespace bt6::state {
namespace {

using fmt::fourCc;

// `readBlock` accepts exactly this number and refuses older and newer blocks alike. Changes within
// a chunk go by that chunk's own version fields instead.
constexpr std::uint32_t blockVersion = 3;

/// The track map frames this chunk itself, and it is carried whole.
constexpr std::uint32_t hitMapTag = fourCc("HMAP");

/// A state under construction.
struct Draft {
    SessionState state;
    // Both lists wait outside the state until every chunk is read. A second chunk with the same
    // tag replaces its list and does not extend it.
    std::vector<ClassSlotEntry> classSlots;
    std::vector<ClassSlotEntry> hatSlots;
};

/// What becomes of a kept chunk when one of the same tag is written.
enum class KeptTwin { WrittenToo, Superseded };

// The functions stay null for the track map, so `writeChunk` and `applyChunk` must both deal with
// that tag before they call through a codec.
struct Codec {
    std::uint32_t tag;
    void (*write)(PayloadWriter&, const SessionState&) = nullptr;
    ChunkOutcome (*read)(PayloadReader&, Draft&) = nullptr;
    KeptTwin keptTwin = KeptTwin::WrittenToo;
};

// The member and both functions are template arguments, so the lambdas capture nothing and convert
// to plain function pointers. The array length of 5 admits only tags of four letters plus the
// terminating zero.
template <auto member, auto write, auto read>
constexpr Codec codec(const char (&tag)[5], KeptTwin keptTwin = KeptTwin::WrittenToo)
{
    return {fourCc(tag), [](PayloadWriter& out, const SessionState& state) { write(out, state.*member); },
            [](PayloadReader& in, Draft& draft) { return read(in, draft.state.*member); }, keptTwin};
}

// Writing gets the whole state, because the slots are spread over live and parked stacks. Reading
// goes to a list of the draft instead.
template <auto entries, SlotKind kind>
constexpr Codec classSlotCodec(const char (&tag)[5])
{
    return {fourCc(tag), [](PayloadWriter& out, const SessionState& state) { writeClassSlotChunk(out, state, kind); },
            [](PayloadReader& in, Draft& draft) { return readClassSlotChunk(in, draft.*entries, kind); },
            KeptTwin::Superseded};
}

/// In the order of writing.
constexpr Codec codecs[] = {
    codec<&SessionState::parameters, writeParamChunk, readParamChunk>("PRM6"),
    {hitMapTag},
    codec<&SessionState::hitSpectra, writeMapRecordChunk, readMapRecordChunk>("HIDN"),
    codec<&SessionState::curves, writeCurveChunk, readCurveChunk>("CURV"),
    codec<&SessionState::hitStamps, writeMapRecordChunk, readMapRecordChunk>("STPT"),
    codec<&SessionState::laneSets, writeLaneQubChunk, readLaneQubChunk>("QUBL"),
    codec<&SessionState::irSelections, writeIrSelectionChunk, readIrSelectionChunk>("IRSL"),
    codec<&SessionState::editPanel, writeEditPanelChunk, readEditPanelChunk>("EDTP"),
    codec<&SessionState::noteMap, writeNoteMapPayload, readNoteMapPayload>("NMAP"),
    codec<&SessionState::tempo, writeTempoChunk, readTempoChunk>("STMP"),
    codec<&SessionState::hostedInstrument, writeHostChunk, readHostChunk>("HOST"),
    codec<&SessionState::synths, writeSynthChunk, readSynthChunk>("SYNP"),
    codec<&SessionState::stacks, writeStackChunk, readStackChunk>("STAK"),
    codec<&SessionState::instanceLane, writeInstanceLaneChunk, readInstanceLaneChunk>("ILAN"),
    codec<&SessionState::lanePhases, writeLanePhaseChunk, readLanePhaseChunk>("APHS"),
    codec<&SessionState::slotPhases, writeSlotPhaseChunk, readSlotPhaseChunk>("APSR"),
    codec<&SessionState::parkedSets, writeStackQubChunk, readStackQubChunk>("MQUB"),
    codec<&SessionState::parkedStrips, writeStackParamChunk, readStackParamChunk>("MSTP"),
    codec<&SessionState::parkedStacks, writeStackStoreChunk, readStackStoreChunk>("MSTK"),
    classSlotCodec<&Draft::classSlots, SlotKind::Class>("CQUB"),
    classSlotCodec<&Draft::hatSlots, SlotKind::Hat>("HQUB"),
    codec<&SessionState::pitch, writePitchChunk, readPitchChunk>("KPIT", KeptTwin::Superseded),
    codec<&SessionState::kitReferences, writeReferenceChunk, readReferenceChunk>("KSIM", KeptTwin::Superseded),
    codec<&SessionState::drumReferences, writeReferenceChunk, readReferenceChunk>("DSIM", KeptTwin::Superseded),
    codec<&SessionState::lock, writeLockChunk, readLockChunk>("TLCK", KeptTwin::Superseded),
    codec<&SessionState::unsaved, writeUnsavedChunk, readUnsavedChunk>("UNSV"),
    codec<&SessionState::autoTomRoutes, writeAutoTomRoutesChunk, readAutoTomRoutesChunk>("TOMR", KeptTwin::Superseded),
    codec<&SessionState::earlierFingerprint, writeEarlierFingerprintChunk, readEarlierFingerprintChunk>(
        "EFPR", KeptTwin::Superseded),
};

/// Appends the codec's chunk; false when the state has nothing for it.
bool writeChunk(PagedBytes& block, const Codec& codec, const SessionState& state)
{
    // The stored bytes already have their header and checksum, so they are copied as they are;
    // `appendChunk` would frame them a second time.
    if (codec.tag == hitMapTag) {
        block.insert(block.end(), state.hitMapChunk.begin(), state.hitMapChunk.end());
        return !state.hitMapChunk.empty();
    }
    PayloadWriter out;
    codec.write(out, state);
    // An empty payload is how a writer says that it has nothing to save, so not even a frame goes
    // out.
    if (out.payload().empty())
        return false;
    appendChunk(block, codec.tag, out.payload());
    return true;
}

// A tag that is not in the table counts as kept, just like a known tag of a foreign version. The
// copy includes the frame, so the chunk can later be written back byte for byte.
fmt::ReadStatus applyChunk(const Chunk& chunk, Draft& draft)
{
    if (chunk.tag == hitMapTag) {
        draft.state.hitMapChunk.assign(chunk.framed.begin(), chunk.framed.end());
        return {};
    }

    PayloadReader in(chunk);
    const auto codec = std::ranges::find(codecs, chunk.tag, &Codec::tag);
    const auto outcome = codec != std::end(codecs) ? codec->read(in, draft) : ChunkOutcome::kept();
    if (outcome.keep)
        draft.state.keptChunks.push_back({chunk.tag, {chunk.framed.begin(), chunk.framed.end()}});
    return outcome.status;
}

/// A block that says nothing of room mixes was saved before there were any, so its levels are the user's.
void assumeWholePercentLevels(SessionState& state)
{
    for (auto& panel : state.editPanel.lanes)
        panel.roomMixMode = RoomMixMode::WholePercent;
    for (auto& stack : state.stacks.lanes)
        for (auto& slot : stack)
            slot.layers.roomMixMode = RoomMixMode::WholePercent;
}

// Starts from the edit panel's window and lets each saved parameter override its own field. If an
// id occurs twice, the last finite value wins.
DynamicsWindow savedDynamicsOf(const SessionState& state, int lane)
{
    auto window = state.editPanel.lanes[lane].dynamics;
    const auto take = [&](std::uint8_t& velocity, const char* suffix) {
        const auto wanted = params::laneParamId(lane, suffix);
        // Values that are not finite are skipped, since they have no meaningful rounding. The rest
        // are clamped before they are rounded: -2 becomes 0, and 63.5 becomes 64.
        for (const auto& [id, value] : state.parameters)
            if (id == wanted && std::isfinite(value))
                velocity = static_cast<std::uint8_t>(
                    std::lround(std::clamp<float>(value, 0, DynamicsWindow::highestVelocity)));
    };
    take(window.low, "dyn.lo");
    take(window.high, "dyn.hi");
    take(window.inputLow, "dyn.inputlo");
    take(window.inputHigh, "dyn.inputhi");
    // The ends are fitted to each other only after both are in, since one may come from a
    // parameter and the other from the panel.
    narrowToValidSpan(window.low, window.high);
    narrowToValidSpan(window.inputLow, window.inputHigh);
    return window;
}

/// In the oldest layout a slot had no dynamics window of its own and played with its lane's.
void giveSlotsTheirLanesDynamics(SessionState& state)
{
    for (int lane = 0; lane < core::laneCount; ++lane) {
        const auto window = savedDynamicsOf(state, lane);
        for (auto& slot : state.stacks.lanes[lane])
            if (slot.filled)
                slot.layers.dynamics = window;
    }
}

} // namespace

// A tag counts as superseded only when its chunk was really written. With a kept KPIT chunk and no
// pitch to save, the kept one goes out again; once there is a pitch, only the new chunk does. For
// `WrittenToo` tags both go out, the new one first.
PagedBytes writePagedStateBlock(const SessionState& state)
{
    auto block = openBlock(blockVersion);
    std::vector<std::uint32_t> superseded;
    for (const auto& codec : codecs)
        if (writeChunk(block, codec, state) && codec.keptTwin == KeptTwin::Superseded)
            superseded.push_back(codec.tag);
    for (const auto& kept : state.keptChunks)
        if (std::ranges::find(superseded, kept.tag) == superseded.end())
            block.insert(block.end(), kept.bytes.begin(), kept.bytes.end());
    // Must come last, since the length is taken from the block's final size.
    closeBlock(block);
    return block;
}

fmt::Bytes writeStateBlock(const SessionState& state)
{
    const auto block = writePagedStateBlock(state);
    return {block.begin(), block.end()};
}

fmt::ReadStatus readStateBlock(fmt::ByteSpan block, SessionState& state)
{
    fmt::ByteSpan rest;
    BT6_TRY_READ(readBlock(block, blockVersion, rest));

    // Each error return below leaves only this draft behind; `state` is not touched before the
    // final move.
    const auto draft = std::make_unique<Draft>();
    // This is a preset, so it must precede the loop: set afterwards, it would overwrite the modes
    // that chunks had supplied.
    assumeWholePercentLevels(draft->state);
    // Each step moves on by the whole frame, which `readChunk` guarantees to be at least 28 bytes,
    // so the loop ends.
    for (Chunk chunk; !rest.empty(); rest = rest.subspan(chunk.framed.size())) {
        BT6_TRY_READ(readChunk(rest, chunk));
        BT6_TRY_READ(applyChunk(chunk, *draft));
    }

    // Parameters, panel and stacks come from different chunks, so this has to wait for all of
    // them. It also has to precede the class slots, or the slots created below would take the
    // lane's window too.
    if (draft->state.stacks.extension.minorVersion == OldestStackLayout)
        giveSlotsTheirLanesDynamics(draft->state);
    // Both lists go into the same stacks, so the class entries get the first choice of free
    // places.
    applyClassSlots(draft->state, draft->classSlots, SlotKind::Class);
    applyClassSlots(draft->state, draft->hatSlots, SlotKind::Hat);

    state = std::move(draft->state);
    return {};
}

} // namespace bt6::state
