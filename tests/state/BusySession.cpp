/*
 * Builds the well-filled session that the state block tests save, read back and compare.
 * editedSlot makes one slot, which busySession places in several lanes and parked stacks among
 * values of its own. A field left at its default would compare equal even if saving lost it, so a
 * new field needs a value here as well. The values must also be ones the reader accepts unchanged,
 * or the round trip would differ.
 */
#include "state/BusySession.h"

#include "state/StackSlots.h"
#include "state/block/ChunkFrame.h"

namespace bt6::state {

StackSlot editedSlot()
{
    // The path has a letter outside ASCII, so that text with multi-byte characters is saved and
    // read too.
    StackSlot slot{true, "/sets/Räume.qub", 77, 80, {}, 10, 100, 5, true, -3.5f, 2.0f, true};
    // Replaces the whole set of layers, so the change to layer 4 has to come after it.
    slot.layers = {{}, true, RoomMixMode::Measured, {5, 90, 20, 110}};
    slot.layers[4] = {-2.0f, true, false, 99.6f, 2.0f, {1.0f, 20.0f, 300.0f}};
    return slot;
}

std::unique_ptr<SessionState> busySession()
{
    auto session = std::make_unique<SessionState>();
    auto& state = *session;
    state.parameters = {{"input.mode", 2.0f}, {"kick.blend", 40.0f}};
    // This field holds a complete framed chunk with its tag, not the bare payload.
    state.hitMapChunk = frameChunk(fmt::fourCc("HMAP"), fmt::Bytes{1, 2, 3});
    state.hitSpectra = {4, 5};
    state.hitStamps = {6};
    // One record only: a second one equal to it would make the reader drop the curves.
    state.curves = {48000, {{1, 3, 2, CurveFormat::PointsWithSpectra, true, 72, {9, 9, 9}}}};
    state.laneSets[2] = {true, "/sets/Hat.qub", 12345};
    state.irSelections[1] = {IrSelection::byPath, "/rooms/Plate.wav"};
    state.editPanel.lanes[3] = {
        editedSlot().layers, 1.5f, {2.0f, 3.0f, 4.0f}, 7, {{1, 2, 3, 16}, 0x1234, {30, 60}, {3, 1, 2}}};
    state.editPanel.editWindow = 8.0f;
    state.noteMap.map.lanes[5] = {57, 2};
    state.noteMap.map.hatCcInverted = state.noteMap.clipOneTrack = true;
    state.tempo = {true, 93.5};
    state.hostedInstrument = {true, true, 1, "/plug-ins/Drums.vst3", 42, "Drums", {1, 2}, {7, 8, 9}};
    int next = 0;
    // Float fields get 1, 2, 3 and so on in visiting order, so two that were swapped in saving
    // would show; fields of other types get 1.
    LaneSynthState::forEachField(state.synths.lanes[4], [&]<typename T>(const char*, T& field) {
        field = std::is_same_v<T, float> ? static_cast<T>(++next) : T{1};
    });
    state.synths.morphPaths[0] = "/banks/One.morph";
    // Ordinary slots start at index 0 without gaps, because reading closes gaps and a slot placed
    // further on would come back elsewhere.
    state.stacks.lanes[1][0] = state.stacks.lanes[1][1] = state.stacks.lanes[5][0] = editedSlot();
    state.stacks.lanes[3][62] = makeClassSlot("/sets/Tom.qub", 5, 1, 3, SlotKind::Class);
    state.instanceLane = {true, true, 4};
    state.lanePhases = {true, {{{0xABCD, true, true}}}};
    state.slotPhases = {true, {{5, 63, 99, true}}};
    state.parkedSets = {true, {"a", "b"}, 3, "c"};
    state.parkedStrips.present = true;
    state.parkedStrips.lanes[5] = {true, {{"pan", 0.5f}}, {2, ""}, "m", RoomMixMode::Measured};
    state.parkedStrips.shared = {true};
    state.parkedStacks.present = true;
    state.parkedStacks.shared = {true, {editedSlot()}, {{0, 9, 1, true}}};
    state.parkedStacks.shared.slots[57] = makeClassSlot("/sets/Open.qub", 6, 2, 0, SlotKind::Hat);
    // Copies the routing given to the edit panel's lane 3 above, so that assignment must come
    // first.
    state.parkedStacks.sharedRouting[2] = {true, {{"art.sel", 3.0f}}, state.editPanel.lanes[3].routing};
    state.pitch = PitchRecord::of(110.0f);
    state.kitReferences.hits = state.drumReferences.hits = {{2, 1000, 64, 0.5f, 44100, 1, std::vector(2304, 0.25f)}};
    state.lock.lock = 1;
    // The second field must be 16 hexadecimal digits, or the reader refuses the chunk.
    state.unsaved = {true, "0123456789abcdef", 2, true, 4, 8, "source", "snapshot", {{{"x.wav", "y.wav"}}}};
    // Each route names a sound from the list and the list has no repeats; otherwise the reader
    // would treat the routes as not automatic.
    state.autoTomRoutes = {.present = true, .routes = {3, 2, 1, 1}, .lowToHigh = {3, 2, 1}};
    // The signatures include 0 and the largest 32-bit value, while rate, block length and origin
    // stay in the range the reader accepts.
    state.earlierFingerprint = {.present = true,
                                .mapChecksum = 0x1234ABCD,
                                .sampleRate = 44100,
                                .blockFrames = 1024,
                                .origin = 2048,
                                .blocks = {5, 0, 0xFFFFFFFF}};
    return session;
}

} // namespace bt6::state
