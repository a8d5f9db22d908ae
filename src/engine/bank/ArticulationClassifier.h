#pragma once

#include "dsp/articulation/HitAnalyzer.h"
#include "dsp/articulation/TomPitch.h"
#include "engine/lane/Lane.h"

namespace bt6::engine {

constexpr bool hasArticulations(int lane) noexcept
{
    return lane == core::lanes::Hat || lane == core::lanes::Toms;
}

/// Where a hit's articulation is measured from: its onset, as well as that is known.
std::int64_t measurePosition(const HitRecord& hit, const AnalysisGrid& grid) noexcept;

/// Measures how open a hi-hat hit is and what pitch a tom hit has, on the audio that has arrived by the time that the
/// hit starts, and has its lane sort it into a zone. Audio thread, unless stated.
class ArticulationClassifier {
public:
    explicit ArticulationClassifier(core::PerLane<Lane>& bankLanes) noexcept : allLanes(bankLanes) {}

    /// Not the audio thread.
    void prepare(const DetectorConfig& config);

    /// Opens a segment of the lanes' blocks. `models` may be null, and must last until the next call.
    void beginSegment(const ScanBlock& block, bool inKitMode, float hatSensitivity,
                      const dsp::ArticulationModel* models) noexcept;

    /// Tells of a hit that plays as planned, and finds its onset. `windowEnd` is where its analysis window ends.
    void notePlannedHit(int lane, HitRecord& hit, std::int64_t windowEnd, std::int64_t planPosition) noexcept;

    /// Sorts the segment's hits, and measures the added hits whose audio has arrived.
    void classifyArticulations(const ScanBlock& block) noexcept;

    /// -1 when too little has arrived. With `remember`, an openness also goes for the hi-hat's next hits.
    float measureHitFeature(int lane, std::int64_t position, bool remember) noexcept;
    /// The samples after a hit that `measureHitFeature` reads.
    std::int64_t windowFor(int lane) const noexcept { return analyzer.windowFor(lane); }
    std::int64_t samplesIn(double seconds) const noexcept;

    /// For the track map to drain.
    core::SpscRing<OpennessResult, 64> opennessResults;
    /// Any thread. The pitch at which the kick rings in the toms' stem, as found here; 0 until it is.
    std::atomic<float> measuredTomReference{0.0f};
    /// Any thread. What to take for it until then.
    std::atomic<float> startingTomReference{0.0f};

private:
    /// A hit that the user has added, whose articulation the track map wants to know.
    struct Request {
        OpennessResult result;
        std::int64_t position = 0;
    };

    DetectHistory& historyOf(int lane) noexcept { return allLanes[lane].history(); }
    /// How many samples before a hit at `position` its ring is read from.
    std::int64_t ringBefore(int lane, std::int64_t position) const noexcept;
    std::span<const float> read(int lane, std::int64_t position, std::int64_t before, std::int64_t after) noexcept;
    /// `samples` hold the hit at `position`, and the ring before it.
    float refineTomPitch(float pitch, std::span<const float> samples, std::int64_t position) noexcept;
    /// Where the window of a hit with this attack starts, for a hit whose sample is placed as `hit` says.
    std::int64_t windowStart(int lane, const HitRecord& hit, std::int64_t attack) noexcept;
    void classifyLane(int lane, const ScanBlock& block) noexcept;
    void answerRequests() noexcept;
    bool answer(Request& request) noexcept;
    void noteKickAttack(std::int64_t position) noexcept;
    void updateTomReference() noexcept;
    void compareWithKick(std::int64_t position) noexcept;

    core::PerLane<Lane>& allLanes;
    dsp::HitAnalyzer analyzer;
    std::vector<float> scratch;
    bool kitMode = false;

    core::FixedList<Request, 32> requests;
    std::int64_t expectedTrackPos = -1;
    /// Where the present run of playback began: the track went on from block to block since then.
    std::int64_t continuousSince = 0;
    /// The present segment's transport stands.
    bool standing = false;

    core::FixedList<std::int64_t, 16> kickAttacks;
    std::int64_t latestKickAttack = -1;
    dsp::TomPitchHistory tomPitches;
};

} // namespace bt6::engine
