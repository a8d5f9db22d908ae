/*
 * Declares one write and one read function per kind of record, in the shape that the codec table
 * of the state block takes as template arguments. A writer sees only its own record, and an empty
 * payload makes the table leave the chunk out. A reader reports through its outcome whether the
 * chunk was dealt with, is to be kept unread, or fails the block.
 */
#pragma once

#include "state/SessionState.h"
#include "state/block/PayloadReader.h"
#include "state/block/PayloadWriter.h"

/// The payload codecs, for the state block alone. A writer that has nothing to save writes nothing.
/// A reader may leave its record half filled when it returns an error, since the whole state is then thrown away.
namespace bt6::state {

// The list may hold an id more than once; the lookup of saved dynamics takes the last finite
// value.
void writeParamChunk(PayloadWriter&, const params::ParamValueList&);
ChunkOutcome readParamChunk(PayloadReader&, params::ParamValueList&);

// Serves two tags, HIDN and STPT, whose records are both plain bytes.
void writeMapRecordChunk(PayloadWriter&, const fmt::Bytes&);
ChunkOutcome readMapRecordChunk(PayloadReader&, fmt::Bytes&);

void writeCurveChunk(PayloadWriter&, const CurveSet&);
ChunkOutcome readCurveChunk(PayloadReader&, CurveSet&);

// A pitch chunk that is written replaces a kept one of the same tag.
void writePitchChunk(PayloadWriter&, const PitchRecord&);
ChunkOutcome readPitchChunk(PayloadReader&, PitchRecord&);

void writeEarlierFingerprintChunk(PayloadWriter&, const EarlierFingerprintRecord&);
ChunkOutcome readEarlierFingerprintChunk(PayloadReader&, EarlierFingerprintRecord&);

// Shared by KSIM and DSIM. Only the tag tells the two sets apart, so each must be read into its
// own member.
void writeReferenceChunk(PayloadWriter&, const ReferenceSet&);
ChunkOutcome readReferenceChunk(PayloadReader&, ReferenceSet&);

void writeLaneQubChunk(PayloadWriter&, const core::PerLane<LaneQubRecord>&);
ChunkOutcome readLaneQubChunk(PayloadReader&, core::PerLane<LaneQubRecord>&);

void writeIrSelectionChunk(PayloadWriter&, const core::PerLane<IrSelection>&);
ChunkOutcome readIrSelectionChunk(PayloadReader&, core::PerLane<IrSelection>&);

void writeInstanceLaneChunk(PayloadWriter&, const InstanceLaneRecord&);
ChunkOutcome readInstanceLaneChunk(PayloadReader&, InstanceLaneRecord&);

void writeLanePhaseChunk(PayloadWriter&, const LanePhaseRecord&);
ChunkOutcome readLanePhaseChunk(PayloadReader&, LanePhaseRecord&);

void writeSlotPhaseChunk(PayloadWriter&, const SlotPhaseRecord&);
ChunkOutcome readSlotPhaseChunk(PayloadReader&, SlotPhaseRecord&);

void writeEditPanelChunk(PayloadWriter&, const EditPanelState&);
// The room mix modes are preset before this runs, so a mode that it leaves alone stays at whole
// percents. The dynamics read here are also the fallback for slots of the oldest stack layout.
ChunkOutcome readEditPanelChunk(PayloadReader&, EditPanelState&);

void writeNoteMapPayload(PayloadWriter&, const midi::NoteMapState&);
ChunkOutcome readNoteMapPayload(PayloadReader&, midi::NoteMapState&);

void writeTempoChunk(PayloadWriter&, const TempoRecord&);
ChunkOutcome readTempoChunk(PayloadReader&, TempoRecord&);

void writeHostChunk(PayloadWriter&, const HostedInstrumentState&);
ChunkOutcome readHostChunk(PayloadReader&, HostedInstrumentState&);

void writeLockChunk(PayloadWriter&, const LockRecord&);
ChunkOutcome readLockChunk(PayloadReader&, LockRecord&);

void writeUnsavedChunk(PayloadWriter&, const UnsavedSetRecord&);
ChunkOutcome readUnsavedChunk(PayloadReader&, UnsavedSetRecord&);

void writeAutoTomRoutesChunk(PayloadWriter&, const AutoTomRoutes&);
ChunkOutcome readAutoTomRoutesChunk(PayloadReader&, AutoTomRoutes&);

void writeSynthChunk(PayloadWriter&, const SynthBlock&);
ChunkOutcome readSynthChunk(PayloadReader&, SynthBlock&);

void writeStackChunk(PayloadWriter&, const LaneStacks&);
// Has to leave the chunk's minor version in the record's extension: the state block compares it
// with the oldest layout to decide whether slots take over their lane's dynamics.
ChunkOutcome readStackChunk(PayloadReader&, LaneStacks&);

void writeStackQubChunk(PayloadWriter&, const StackQubSet&);
ChunkOutcome readStackQubChunk(PayloadReader&, StackQubSet&);

void writeStackParamChunk(PayloadWriter&, const StackParamSet&);
ChunkOutcome readStackParamChunk(PayloadReader&, StackParamSet&);

void writeStackStoreChunk(PayloadWriter&, const StackStore&);
// Decides which parked stacks are present, and zone slots are put back only into those.
ChunkOutcome readStackStoreChunk(PayloadReader&, StackStore&);

} // namespace bt6::state
