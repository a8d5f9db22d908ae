#pragma once

#include "dsp/detect/TriggerDetector.h"
#include "engine/StereoSpan.h"
#include "engine/capture/CaptureRings.h"
#include "engine/chain/DetectorConfig.h"
#include "engine/chain/InputPolarity.h"
#include "engine/hits/HitScheduler.h"
#include "engine/plan/PlanView.h"
#include "engine/voices/VoiceBank.h"

namespace bt6::engine {

/// What it takes to play one instrument from a lane's hits: it chooses a sample for each, lines that up with the
/// input in the right polarity, holds it until its start and plays it. A lane has one for its own instrument and one
/// for each stack slot in use.
///
/// Audio thread. Or another thread while that is held out. Exceptions say so. Only `prepare` allocates.
class TriggerChain {
public:
    /// @name Set-up
    /// @{

    /// Leaves the chain without an instrument.
    void prepare(const DetectorConfig& config, const PickerState& seededPicker, SampleStreamer* streamer);
    /// `learned` must know the instrument. It is exchanged for the old detector, for the caller to destroy later.
    void setInstrument(const Instrument* newInstrument, detect::Al6& learned) noexcept;
    void setLookahead(std::int64_t frames) noexcept;
    void applySettings(const DetectParams& newSettings) noexcept;
    /// Forgets the hits on their way and fades out those that sound.
    void reset() noexcept;
    /// Fades out the hits that sound, as `reset` does, but keeps those on their way: the input that they were heard
    /// in came before playback jumped, and they start where they would have started without the jump.
    void jump() noexcept;

    /// Starts the choice of samples over, as if nothing had been played before `position`.
    void resetRandomWalk(std::int64_t position) noexcept;
    /// Gives the sample choice's generator back the state it was seeded with; the rest of the choice goes on.
    void restartGenerator() noexcept { picker.rng = initialPicker.rng; }
    /// Around an export, which is to sound the same each time and to leave no trace. A second save keeps the first.
    void saveState(std::int64_t position, bool forgetPolarity) noexcept;
    void restoreState() noexcept;
    /// @}

    /// @name Choosing
    /// @{

    /// Counts the time since the last hit, which decides whether the hands alternate.
    void noteHitAt(std::int64_t position) noexcept;
    /// Gives the choice of samples back the state it had before the hit noted at `position`, where that is the last
    /// hit noted: a hit that is taken back leaves the choice for the next ones as it found it.
    void takeBackHit(std::int64_t position) noexcept;
    int defaultArticulation() const noexcept;
    int columnForZone(int zone) const noexcept;
    int columnForValue(float zoneValue) const noexcept;
    int columnForHit(const HitRecord& hit) const noexcept;
    SamplePick pickSample(float level, int articulation) noexcept;

    /// As `pickSample`, but `share(row)` may name the sample that another chain of the same set has taken.
    template <typename Share>
    SamplePick pickShared(float level, int articulation, Share share) noexcept
    {
        PickerState trial = picker;
        SamplePick pick = SamplePicker::pickForHit(layers(), params, trial, level, articulation);
        if (const int shared = hasSample(pick.sampleId) ? share(pick.row) : 0; shared != 0) {
            pick.sampleId = shared;
            pick.position = layers().positionOf(shared, pick.row, articulation);
            SamplePicker::adopt(layers(), params, picker, pick);
        } else {
            picker = trial;
        }
        return pick;
    }

    /// Gives a hit the zone of its measured articulation and, unless an edit chose it, a sample of that zone.
    /// Returns the frames by which the hit has to start later for it.
    int rerouteHit(HitRecord& hit, float zoneValue, bool noDelay) noexcept;

    /// The rank of a hit among the hi-hat's articulations; -1 unless the lane routes hi-hats.
    int hatIndexOf(const HitRecord& hit) const noexcept;
    /// @}

    /// @name Aligning
    /// @{

    /// Finds where the hit's sample belongs in `window`, which ends at its `hitPos`, and sets its start. `searched` is
    /// the tracker's onset search of that window, if it ran one, `reach` the window with the past before it that
    /// the tracker keeps, and `trackedOnset` where the tracker placed the stroke in the window, -1 for none
    /// (`detect::Al6::measureHit`).
    void align(HitRecord& hit, std::span<const float> window, const dsp::SearchedOnset& searched = {},
               std::span<const float> reach = {}, int trackedOnset = -1) noexcept
    {
        align(hit, window, detector, searched, reach, trackedOnset);
    }
    /// The same with a detector that follows another stream of hits.
    void align(HitRecord& hit, std::span<const float> window, detect::Al6& with,
               const dsp::SearchedOnset& searched = {}, std::span<const float> reach = {},
               int trackedOnset = -1) noexcept;
    /// Takes the last alignment as a hit, so that the next is sought after it.
    void anchorDetector() noexcept { detector.acceptLastHit(); }

    bool probePending() const noexcept;
    /// Decides the polarity on a hit that has been played already.
    void probePolarity(std::span<const float> window, int sampleId, std::int64_t position) noexcept;
    /// @}

    /// Moves the scheduled hits on up to `position`.
    void advanceTo(std::int64_t position) noexcept;
    HitScheduler::DueHits& collectDue(std::int64_t blockStart, int frames) noexcept;
    /// Overwrites `out`. True when it left it +0, with no voice sounding.
    bool renderVoices(std::span<const HitRecord> hits, std::int64_t blockStart, StereoSpan out,
                      bool outHoldsZero = false) noexcept;

    const Instrument* instrument() const noexcept { return installed; }
    const LayerTable& layers() const noexcept;
    const DetectParams& settings() const noexcept { return params; }
    const StackRouting& routing() const noexcept { return params.splitRecord; }
    /// Whether hits are told apart by zone.
    bool routesZones() const noexcept { return routing().enabled && routing().mode != StackRouting::Mode::None; }
    bool routesHiHat() const noexcept { return routing().enabled && routing().mode == StackRouting::Mode::HiHat; }
    bool isZone(int zone) const noexcept { return routing().enabled && zone >= 0 && zone < routing().zoneCount(); }
    bool hasSample(int sampleId) const noexcept;
    /// Frames from the start of a sample to its transient.
    int sampleOnset(int sampleId) const noexcept { return detector.attackOffset(sampleId - 1); }
    /// Frames from the start of a sample to the foot of its attack, read at the session's rate; 0 for an id without
    /// a sample.
    int attackStart(int sampleId) const noexcept;
    int longestSampleOnset() const noexcept { return maxSampleOnset; }
    /// Chains of one lane that play the same set share their polarity and their samples. 0 for none.
    std::uint32_t sharingGroup() const noexcept { return group; }

    /// Any thread.
    LaneIdentity identity() const noexcept { return {installations, settingsGeneration}; }

    HitScheduler scheduler;
    VoiceBank voices;
    InputPolarity polarity;
    bool probeBlocked = false; ///< while the input is not the track at its own speed

private:
    struct Snapshot {
        PickerState picker;
        std::int64_t startPosition = 0;
        std::optional<std::int64_t> lastHitPos;
        std::optional<bool> polarity;
        std::uint32_t polarityRevision = 0;
        int checkStrokesLeft = 0; ///< of a decision still being checked
        float checkDecidedOn = 0.0f;
    };

    /// The window brought the samples' way up when the input is `inverted`. The lane's phase switch has no part in
    /// it: it turns over what is played, not what is heard, so that flipping it neither moves a stroke nor overturns
    /// the polarity that the strokes decided.
    std::span<const float> oriented(std::span<const float> window, bool inverted) noexcept;
    bool decidePolarity(float correlation, const detect::RefineResult& opposite) noexcept;
    bool isRechecking() const noexcept;
    int columnOf(int sampleId) const noexcept;
    int hatIndexOfSample(int sampleId, const ArticulationList& columns) const noexcept;

    const Instrument* installed = nullptr;
    std::uint32_t group = 0;
    int maxSampleOnset = 0;
    DetectParams params;
    std::atomic<std::int64_t> installations{0};
    std::atomic<std::int64_t> settingsGeneration{1};

    detect::Al6 detector;
    HitWindow negated{};

    /// The chain's own decision that a later stroke may still overrule; it lapses when a decision comes from elsewhere.
    struct CheckedDecision {
        int strokesLeft = 0;
        std::uint32_t revision = 0; ///< the polarity's when decided
        float decidedOn = 0.0f;     ///< how well the deciding stroke matched
    };
    CheckedDecision checked;

    struct ChoiceBefore {
        std::int64_t position = 0; ///< of the hit noted next
        PickerState picker;
        std::optional<std::int64_t> lastHitPos;
    };

    PickerState initialPicker;
    PickerState picker;
    std::int64_t startPosition = 0;
    std::optional<std::int64_t> lastHitPos;
    std::optional<ChoiceBefore> beforeLastHit;
    std::optional<Snapshot> snapshot;
};

} // namespace bt6::engine
