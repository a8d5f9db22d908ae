#pragma once

#include "ui/mix/model/MixBackend.h"
#include "ui/mix/scopes/SpectrumScope.h"

namespace bt6::ui::mix {

/// The six values of a pre-trigger event, then the six of a post-trigger event. Levels are linear peaks; a boost or cut
/// is how far the shaper's gain lies above or below 1.
enum class Trace {
    PreGated,
    PreShaped,
    GateGain,
    PreEqualised,
    PreBoost,
    PreCut,
    PostInput,
    PostShaped,
    PostReverb,
    PostEqualised,
    PostBoost,
    PostCut,
};

/// All that a lane's animated views draw from.
struct LaneScopeRecord {
    const ScopeRing& ring(Trace trace) const noexcept { return rings[static_cast<std::size_t>(trace)]; }

    std::array<ScopeRing, 12> rings;
    SpectrumScope preSpectrum, postSpectrum;
};

/// The page's store of meters and traces. Lanes must be valid. Message thread.
class MixVizFeed final : public LaneScopeSink {
public:
    /// Takes in what the backend has. After a long pause it starts afresh instead of showing a stale backlog.
    void poll(MixBackend&, double nowMs);
    void reset();

    LaneScopeRecord& laneScopes(int lane) noexcept { return records[static_cast<std::size_t>(lane)]; }
    const ScopeRing& masterTrace() const noexcept { return masterRing; }
    /// The newest readings, from 0 to 1.
    const MeterLevels& meters() const noexcept { return levels; }
    /// How many ring values a view shows.
    int scopeWindow() const noexcept;
    /// Counts the polls that found a running engine.
    int pollCount() const noexcept { return polls; }

    void pushPreEvent(int lane, const Event& event) override { pushEvent(lane, Trace::PreGated, event); }
    void pushPostEvent(int lane, const Event& event) override { pushEvent(lane, Trace::PostInput, event); }
    void pushPreSamples(int lane, std::span<const float> block) override { laneScopes(lane).preSpectrum.push(block); }
    void pushPostSamples(int lane, std::span<const float> block) override { laneScopes(lane).postSpectrum.push(block); }
    void pushMasterLevel(float level) override { masterRing.push(level); }

private:
    void pushEvent(int lane, Trace first, const Event&) noexcept;

    std::vector<LaneScopeRecord> records{core::laneCount};
    ScopeRing masterRing;
    MeterLevels levels;
    double scopeRate = MixBackend::defaultScopeRate;
    int polls = 0;
    std::optional<double> lastPollMs;
};

} // namespace bt6::ui::mix
