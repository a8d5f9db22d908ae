#pragma once

#include "dsp/detect/StrokeFoundAgain.h"
#include "engine/scan/EventTiming.h"
#include "engine/scan/FrontEnd.h"
#include "engine/scan/MidiHits.h"
#include "engine/scan/WindowJudge.h"

namespace bt6::engine {

/// What a lane has found in one segment. Valid until its next.
/// A hit taken back, with the input position at which that was heard.
struct WithdrawnHit {
    HitRecord hit;
    std::int64_t heardAt = 0;
};

struct ScanResult {
    LaneAnalysis analysis;
    bool historyContinues = true;
    ScanHits hits;                                ///< those that start in the segment
    core::FixedList<HitCandidate, 64> candidates; ///< those that were measured in it
    /// Measured in an earlier segment and not yet started, but the same stroke was found again at its own attack.
    core::FixedList<WithdrawnHit, 4> withdrawn;
    /// The lane positions of the hits that the segment took back, whenever they were measured, for the track map.
    /// Past four in one segment the rest go untold, and the track map keeps those hits.
    core::FixedList<std::int64_t, 4> takenBack;
    /// The lane positions of the onsets that the segment heard as the ring the lane came in on, for the track map.
    core::FixedList<std::int64_t, 2> openedOnRing;
    core::FixedList<dsp::LevelResult, 8> levels; ///< settled levels of envelope hits, at their lane positions
    std::span<const OnsetRecord> envelopeOnsets; ///< the windows of earlier envelope hits
    int lateModelHits = 0; ///< a model's hits that came after their start was due, and start at once
};

/// Turns a lane's input, its MIDI notes and a drum model's candidates into hits of the lane's own instrument, each
/// with its sample and its exact start. Audio thread, or another while that is held out, unless stated.
class TriggerScan {
public:
    struct Context {
        ScanBlock block;
        HitSource source = HitSource::Tracker;
        bool alignToTrack = false; ///< the hops are laid on the host's timeline, as the track map's are
        float hatValue = -1.0f;    ///< the hi-hat's latest openness
        bool inputSilent = false;  ///< the input is known to be +0 throughout
        bool wrapped = false;      ///< the block starts where a loop's wrap brought playback back, the lane hearing on
    };

    explicit TriggerScan(TriggerChain& mainChain) noexcept : chain(mainChain) {}

    /// Not the audio thread. `lane` is the lane's index (`core::Lane`).
    void prepare(const DetectorConfig& config, int lane);
    void applySettings(const DetectParams& params) noexcept;
    void reset() noexcept;
    /// `reset` where playback jumps while it goes on: the hits that were judged before the jump and wait for their
    /// time still start then, and what the lane's strokes were like before tells another drum's bleed at the new place.
    void jump() noexcept;
    /// Forgets the hits on their way, and what was learned of the samples.
    void forgetInstrument() noexcept;

    void saveState() noexcept;
    void restoreState() noexcept;

    /// The chain must have an instrument.
    const ScanResult& scanTriggers(ConstStereoSpan input, const Context& segment) noexcept;
    /// Where the input breaks off, as where playback jumps: the kit model's candidates that wait for their windows
    /// are judged on what the lane heard, with silence after it, and their hits wait for their time, as those of
    /// `scanTriggers` do. The segment is the last one scanned.
    void judgeHeard() noexcept;
    /// Where the input breaks off without the kit model's run heard out, as in real time: the candidates still waiting
    /// are forgotten, and those of the new place's run that it places at or before the break are the old place's.
    void breakOff() noexcept { heardOutAt = context.block.end(); }

    /// Any thread. The onsets rejected for this reason since the last call.
    int takeRejectCount(dsp::CandidateClass reason) noexcept
    {
        return rejectCounts[static_cast<std::size_t>(reason)].exchange(0);
    }

    FrontEnd frontEnd;
    DetectHistory history;
    WindowJudge windowJudge;
    MidiHits midiHits;

private:
    /// What both `reset` and `jump` forget, save what the front end heard.
    void forgetPlace() noexcept;
    FrontEnd::Result listen(ConstStereoSpan input) noexcept;
    void countRejected(std::span<const OnsetRecord> onsets, bool leftToModel) noexcept;

    HitRecord beginHit(HitOrigin origin, std::int64_t position) noexcept;
    bool chooseSample(HitRecord& hit, const MapEdits& edits) noexcept;
    std::optional<HitRecord> measureOnset(const OnsetRecord& onset, HitOrigin origin, std::int64_t& shift) noexcept;
    void scanLiveOnset(const OnsetRecord& onset) noexcept;
    /// Whether the onset is the edge of a sound that was already there when the lane began to hear.
    bool opensHearing(const OnsetRecord& onset) const noexcept;
    /// Whether the onset lies within `edgeSeconds` of where the lane began to hear, on a sound already there.
    bool ringsAtHearing(const OnsetRecord& onset, double edgeSeconds) const noexcept;
    /// Takes back the last live hit where the tracker has picked its stroke again.
    void withdrawFoundAgain(const OnsetRecord& onset) noexcept;
    void scanWindowedOnset(const OnsetRecord& onset) noexcept;
    void collectDueHits() noexcept;

    void scanEnvelopeTrigger(const FrontEnd::Result& found) noexcept;
    void calibrateEventTiming(const OnsetRecord& onset) noexcept;
    void playEvent(const dsp::TriggerHit& event, std::int64_t origin) noexcept;
    void resetEventTiming() noexcept;

    TriggerChain& chain;
    float analysisRate = 44100.0f;
    std::int64_t levelKeptFrames = 0; ///< how long a stroke holds the lane's level up (`dsp::LaneLevel`), host frames
    Context context;
    ScanResult result;
    WaitingHits<16> timedHits; ///< those of a drum model, and those that an edit has moved later
    dsp::StrokeFoundAgain foundAgain;
    std::optional<HitRecord> lastLiveHit; ///< as it was submitted; none where the last stroke played nothing
    std::optional<std::int64_t> heardFromTrack; ///< where on the timeline the lane began to hear; -1 off it
    std::optional<std::int64_t> heardOutAt;     ///< where the kit model's last run broke off, on the lane's clock
    std::optional<std::int64_t> wrapIntoSound;  ///< where the last wrap landed in a sound, on the lane's clock
    EventTiming timing;
    std::optional<EventTiming> savedTiming;
    std::array<std::atomic<int>, dsp::candidateClassCount> rejectCounts{};
};

} // namespace bt6::engine
