#pragma once

#include "support/ProcessResources.h"

#include <memory>
#include <span>

namespace bt6::test {

/// How a session is cut into cycles, each of which goes through every kind of change once.
struct LongRunPlan {
    double cycleSeconds = 60.0; ///< of song time
    int blockSize = 512;
    int editorEvery = 2; ///< the editor is open for the first half of every such cycle
};

/// What one cycle left behind.
struct CycleReport {
    ProcessResources resources; ///< once the cycle's loads have settled
    int lastingThreads = 0;     ///< of `resources.threads`, those that were there when the previous cycle ended
    std::int64_t blocks = 0;
    int blocksNotFinite = 0;
    float loudest = 0.0f; ///< of the main output
    int failedLoads = 0;  ///< loads that answered with an error
    /// Of `resources.residentMb`, the windows of the hits heard so far that the capture rings of both instances keep.
    /// Each takes them in until it holds its capacity, and is only then full.
    double captureWindowsMb = 0.0;
    /// Rounds in the views of the open editor (set editor, synth editor, MIDI page, share) that went wrong.
    int failedRounds = 0;
    int documentEdits = 0; ///< edits of the host's document while its instance played
};

/// One instance through a long session, driven as a host and its user would: the transport loops, jumps and stops;
/// sets and plain audio files go into lanes; the input mode goes round Live, Drum and Kit; the state is saved on a
/// thread of its own and restored while the audio plays; the editor opens and closes, and while it is open the user
/// edits and saves a set in the set editor, turns a knob of the synth editor, mutes a note on the MIDI page and shares
/// a set with the loopback community service. Beside it a second instance plays a host's document, which the host
/// edits meanwhile. Each cycle is prepared afresh and ends in Drum mode with the transport stopped. Blocks come as fast
/// as the machine renders them, on an audio thread; the caller's thread is the message thread and runs the message loop
/// meanwhile.
class LongRun {
public:
    explicit LongRun(const LongRunPlan& plan);
    ~LongRun();

    CycleReport runCycle();

private:
    struct Session;
    std::unique_ptr<Session> session;
};

/// Per cycle, by the fitted slope over the cycles given.
struct ResourceTrend {
    double residentMb = 0.0;
    double residentBesidesCaptureWindowsMb = 0.0;
    double threads = 0.0; ///< of the lasting threads
    double descriptors = 0.0;
};

ResourceTrend trendOf(std::span<const CycleReport> cycles);

} // namespace bt6::test
