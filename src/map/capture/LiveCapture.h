#pragma once

#include "map/capture/TrackCommit.h"
#include "map/kit/HatPedalJobs.h"
#include "map/kit/KitReconciler.h"
#include "map/pass/PassStats.h"
#include "map/session/EnginePort.h"
#include "map/stamps/HitStamps.h"

#include <optional>

namespace bt6::map {

/// Takes in what the engine hears and plays while the host runs. Message thread.
class LiveCapture {
public:
    LiveCapture(MapStore& mapStore, EnginePort& enginePort, const SessionHooks& hooks, ReferencePins& referencePins,
                HitStamps& hitStamps)
        : hatJobs(mapStore, hooks), store(mapStore), port(enginePort), pins(referencePins), stamps(hitStamps)
    {}

    /// Drains all of the engine's rings.
    void ingestLiveHits();

    /// Whether the input was found to be other audio than the analysed track since the last call, so that a rebuild is
    /// due.
    bool applyLiveNotes();

    /// Where the kit map's hits have been found since the last call to be of other audio than the input now is, by
    /// lane. Once the map has forgotten them, `takeHeardKitHits` puts what this playback heard there in their place.
    core::PerLane<RangeSet> takeKitHeardOtherwise() noexcept { return std::exchange(kitHeardOtherwise, {}); }
    void takeHeardKitHits(const core::PerLane<RangeSet>& ranges) { kit.takeHeardHits(ranges); }

    /// When the host has stopped: closes the kit map's runs, commits the track map's candidates and chooses reference
    /// hits. True when the track map has gained by it.
    bool finishPlayback();

    /// After the rebuild that follows a stop.
    void reportDuplicates(const PassStats& planStats);

    /// For when positions change their meaning.
    void forgetPositions();

    HatPedalJobs hatJobs;

private:
    struct OpennessSample {
        int lane = 0;
        std::int64_t position = 0;
        float value = 0.0f;
    };

    /// They are applied once the hits that they belong to are in.
    struct OpennessSamples {
        std::vector<OpennessSample> ofCandidates;
        std::vector<OpennessSample> ofPlannedHits;
        std::vector<OpennessSample> ofKitHits;
    };

    void drainSnippets();
    void drainContexts();
    void takeWindow(const engine::CapturedWindow& window);
    void handleLaneEvent(int lane, const engine::LaneHitEvent& event, OpennessSamples& samples);
    bool drainConfirmations();
    void applyOpenness(const OpennessSamples& samples);
    void applyAddedOpenness(const engine::OpennessResult& result);
    void applySuppression(const engine::SuppressionMark& mark);
    void takeSignatureBlock(const engine::SignatureBlock& signature);
    void markHeardOtherwise(const engine::MismatchSpan& heard);
    engine::MismatchSpan joinedToLastSpan(const engine::MismatchSpan& mismatch);
    /// Drops the track map's candidates that runs before `run` heard in `span`.
    void forgetEarlierRuns(Range span, std::uint32_t run);
    /// The same, for one lane. Returns how many it dropped.
    std::size_t forgetEarlierRuns(int lane, Range span, std::uint32_t run);
    /// A stretch that a lane heard: it is taken into the map when the host stops.
    void takeHeardSpan(const engine::HeardSpan& span);
    void pinKitReferences(const core::PerLane<bool>& flushed);
    bool finishTrackPlayback();

    MapStore& store;
    EnginePort& port;
    ReferencePins& pins;
    HitStamps& stamps;
    KitReconciler kit{store};
    TrackCommit commit{store, pins};
    bool heardOtherwise = false; ///< and not yet rebuilt for
    core::PerLane<RangeSet> kitHeardOtherwise;
    /// The latest signature heard of each block whose own the map kept, for when it proves to be other audio.
    std::vector<std::uint32_t> heardSignatures;
    core::PerLane<int> attachedCaptures{}; ///< since the last stop
    struct LastSpan {
        std::int64_t end = 0;
        std::uint32_t run = 0;
    };
    std::optional<LastSpan> lastSpan; ///< of the last span of other audio this playback
};

} // namespace bt6::map
