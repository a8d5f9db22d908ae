#pragma once

#include "dsp/detect/spectral/OnsetTrackerSettings.h"
#include "engine/scan/DetectHistory.h"
#include "engine/scan/ModelCandidate.h"
#include "engine/scan/ScanBlock.h"

namespace bt6::engine {

/// Who decides on a lane's hits in a segment.
enum class HitSource : std::uint8_t {
    Tracker,
    KitModel,  ///< under the lane's kit threshold and detail
    LaneModel, ///< under the tracker's own floor, detail and retrigger time
};

/// Waits for the audio around each of a drum model's candidates, finds its onset there and accepts or rejects it.
/// Audio thread.
class WindowJudge {
public:
    /// How much of a candidate's window must have come before it is judged.
    enum class Arrival : std::uint8_t {
        Whole,
        HeardOut, ///< the input broke off: what has not come is silence
    };

    void add(const ModelCandidate& candidate) noexcept { waiting.push(candidate); }
    void reset() noexcept;

    /// Judges the candidates whose audio has arrived. The records are valid until the next call.
    std::span<const OnsetRecord> judge(const DetectHistory& history, const ScanBlock& block, HitSource source,
                                       const DetectParams& params, const dsp::OnsetTrackerSettings& tracker,
                                       Arrival arrival = Arrival::Whole) noexcept;

    /// The candidate behind one of those records.
    const ModelCandidate& candidateOf(const OnsetRecord& onset) const noexcept
    {
        return windows[static_cast<std::size_t>(&onset - decisions.data())].candidate;
    }

private:
    static constexpr std::size_t windowsPerSegment = 8;

    struct Window {
        ModelCandidate candidate;
        HitWindow samples{};
    };

    /// A kit candidate's window is cut from its class's stem, which may carry another drum's attack before it, or the
    /// ring of a louder stroke of its own class.
    static void placeOnOwnStroke(OnsetRecord& onset, float analysisRate) noexcept;
    dsp::CandidateClass applyModelGate(OnsetRecord& onset, const ModelCandidate& candidate, std::int64_t index,
                                       const dsp::OnsetTrackerSettings& tracker) noexcept;

    core::FixedList<ModelCandidate, 2 * windowsPerSegment> waiting;
    std::array<Window, windowsPerSegment> windows;
    core::FixedList<OnsetRecord, windowsPerSegment> decisions;
    std::optional<std::int64_t> lastAcceptedIndex;
    float loudest = 0.0f; ///< the loudest of the lane model's candidates since the reset, which a floor may follow
};

} // namespace bt6::engine
