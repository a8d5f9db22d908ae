#pragma once

#include "map/format/CurvePacker.h"
#include "processor/ProcessorContext.h"
#include "processor/standalone/StandaloneFilePlayer.h"

namespace bt6 {

enum class SavePurpose {
    Host,
    AraDocument, ///< the document keeps the analysis curves itself
};

/// The track map's share of a saved state. What can be worked out again from a whole track is saved only by a plain
/// plug-in, which would have to hear the track again for it. Under the state lock, unless static.
class SavedTrackMap {
public:
    enum class Verdict {
        Usable,
        Absent,  ///< there is none, or a later version wrote it: the rest of the state stands without it
        Damaged, ///< so the whole state is not to be trusted
    };

    /// A recording that the track map is made of, such as the standalone program's loaded file.
    struct Track {
        std::int64_t frames = 0;
        int sampleRate = 0;
        const map::SignalFingerprint* fingerprint = nullptr; ///< of its audio at `sampleRate`, when known
    };

    SavedTrackMap(ProcessorContext& shared, const StandaloneFilePlayer& standaloneFile)
        : context(shared), filePlayer(standaloneFile)
    {}

    static Verdict check(const state::SessionState& saved);

    /// Whether a usable saved map was made on another recording than `track`, so that its hits and edits belong to
    /// that one. A saved state names no recording, only the length of the one its map was made on and the signature
    /// of its audio: a map of another length, or of this length and a signature that the track does not match, is of
    /// another recording. A map of unknown length fits any track, unless it holds no hits and no edits: then it was
    /// saved with no recording open.
    static bool isOfAnotherTrack(const state::SessionState& saved, Track track);

    /// The signature of each whole block of `audio`, as the engine works it out while it plays the recording.
    static map::SignalFingerprint fingerprintOf(const juce::AudioBuffer<float>& audio, int sampleRate);

    /// Whether `heard` is of other audio than `saved`: blocks that both sign differ, a few in a row. A signature that
    /// is missing, or laid out otherwise, tells nothing.
    static bool soundsOtherwise(const map::SignalFingerprint& saved, const map::SignalFingerprint& heard);

    /// The signature of the standalone program's loaded recording at the session's rate; null in a plug-in and
    /// before any recording. Worked out once for each recording that the player holds.
    const map::SignalFingerprint* recordingFingerprint();

    /// Whether a map of `mapFrames`, at the rate of a track of `trackFrames`, was made on a track of that length. A
    /// recording read again at another rate may come out a frame longer or shorter than its map carried there.
    static bool fitsTrackLength(std::int64_t mapFrames, std::int64_t trackFrames) noexcept;

    /// Empties the members that `save` fills.
    static void strip(state::SessionState& session);

    void save(state::SessionState& session, SavePurpose purpose);

    /// True when the maps were replaced. The plan is not rebuilt.
    bool restore(const state::SessionState& saved, Verdict verdict);

private:
    state::CurveSet packCurveSet();
    void restoreEarlierFingerprint(const state::SessionState& saved);
    void restoreCurveSet(const state::CurveSet& curves);

    ProcessorContext& context;
    const StandaloneFilePlayer& filePlayer;
    map::MapSession& map = context.map;
    map::CurvePacker packer;
    std::weak_ptr<const juce::AudioBuffer<float>> printedAudio; ///< what `printed` signs
    int printedRate = 0;
    map::SignalFingerprint printed;
};

} // namespace bt6
