#pragma once

#include "midi/NoteMap.h"
#include "params/ParamValue.h"
#include "state/records/CurveSet.h"
#include "state/records/HostedInstrumentState.h"
#include "state/records/LaneRecords.h"
#include "state/records/ReferenceSet.h"
#include "state/records/StackStore.h"
#include "state/records/UnsavedSetRecord.h"

namespace bt6::state {

/// The standalone program's own tempo; a plug-in saves none.
struct TempoRecord {
    bool present = false;
    double bpm = 120.0;

    bool operator==(const TempoRecord&) const = default;
};

/// The tom pitch that the track map remembers.
struct PitchRecord {
    bool present = false;
    float hz = 0.0f;
    ChunkExtension extension;

    /// Not present unless `hz` can be a tom's pitch.
    static PitchRecord of(float hz) { return hz >= 68.0f && hz <= 320.0f ? PitchRecord{true, hz} : PitchRecord{}; }

    bool operator==(const PitchRecord&) const = default;
};

struct LockRecord {
    std::uint8_t lock = 0; ///< 0 is not saved.
    ChunkExtension extension;

    bool operator==(const LockRecord&) const = default;
};

/// The tom routes as the program or the editor last chose them itself, with the articulations they were chosen from,
/// lowest tom first. While the tom lane's routes are still these, they are no choice of the user's and follow the
/// splits.
struct AutoTomRoutes {
    bool present = false;
    std::array<std::uint8_t, 4> routes{};
    std::vector<std::uint8_t> lowToHigh;
    ChunkExtension extension;

    bool operator==(const AutoTomRoutes&) const = default;
};

/// The signatures of the track's audio that playback took at the rate the session ran at before, which the track map
/// keeps until playback at its own rate signs the audio again. They hold only for the HMAP chunk saved beside them.
struct EarlierFingerprintRecord {
    bool present = false;
    std::uint32_t mapChecksum = 0; ///< the CRC-32C of that whole HMAP chunk
    std::int32_t sampleRate = 0;   ///< at which the signatures were taken
    std::uint32_t blockFrames = 0; ///< that each signature covers
    std::int64_t origin = 0;       ///< of the first block
    std::vector<std::uint32_t> blocks;
    ChunkExtension extension;

    bool operator==(const EarlierFingerprintRecord&) const = default;
};

/// A chunk that this program cannot read, framed as it came.
struct KeptChunk {
    std::uint32_t tag = 0;
    fmt::Bytes bytes;

    bool operator==(const KeptChunk&) const = default;
};

/// Everything that an instance saves, one member for each chunk of the state block.
/// It has no lock of its own, and with its thirteen stacks it is too large for a call stack.
struct SessionState {
    params::ParamValueList parameters;

    // The track map's own bytes, which are carried and never looked into.
    fmt::Bytes hitMapChunk; ///< A whole framed HMAP chunk.
    fmt::Bytes hitSpectra;  ///< HIDN
    fmt::Bytes hitStamps;   ///< STPT

    CurveSet curves;
    core::PerLane<LaneQubRecord> laneSets;
    core::PerLane<IrSelection> irSelections;
    EditPanelState editPanel;
    midi::NoteMapState noteMap;
    TempoRecord tempo;
    HostedInstrumentState hostedInstrument;
    SynthBlock synths;
    LaneStacks stacks;
    InstanceLaneRecord instanceLane;
    LanePhaseRecord lanePhases;
    SlotPhaseRecord slotPhases;
    StackQubSet parkedSets;
    StackParamSet parkedStrips;
    StackStore parkedStacks;
    PitchRecord pitch;
    ReferenceSet kitReferences;
    ReferenceSet drumReferences;
    LockRecord lock;
    UnsavedSetRecord unsaved;
    AutoTomRoutes autoTomRoutes;
    EarlierFingerprintRecord earlierFingerprint;
    std::vector<KeptChunk> keptChunks;

    bool operator==(const SessionState&) const = default;
};

} // namespace bt6::state
