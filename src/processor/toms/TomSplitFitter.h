#pragma once

#include "processor/ProcessorContext.h"
#include "map/hits/TomPitchPoints.h"
#include "processor/toms/TomRangeFit.h"

namespace bt6 {

/// Why the splits were fitted, for the log.
enum class TomFitReason { MapChanged = 1, InputMode, Restore, SwitchedOn, LaneLoad };

/// The song's tom hits, for the trigger range overlay.
struct TomSong {
    std::vector<map::TomPitchPoint> hits;
    TomRangeFit fit;
    bool mapActive = false;
    bool fitOn = false;
    bool liveMode = false;
};

/// While "toms.art.fit" is on, keeps the three tom split parameters between the toms of the song.
/// Under the state lock.
class TomSplitFitter {
public:
    explicit TomSplitFitter(ProcessorContext& shared) : context(shared), fitSwitch(shared.rawValue("toms.art.fit")) {}

    /// After the parameters and the retained note map have taken new splits: passes the note map on to its users.
    std::function<void()> onSplitsChanged;

    bool isOn() const noexcept { return params::isOn(fitSwitch); }

    /// Every tick. Fits again when the map has changed and the host is not playing.
    void poll();

    /// Has the next poll fit again, whether or not the map has changed.
    void invalidate(TomFitReason reason) noexcept;

    /// Fits at once, even during playback. True when the splits moved.
    bool refitAfterLoad() { return mayFit() && refit(TomFitReason::LaneLoad); }

    /// A split that is moved by hand switches the fit off.
    void yieldToUser(const std::array<float, 3>& splitsHz);

    TomSong tomRangesForEditor() const;

private:
    struct MapSignature {
        std::uint64_t hits = 0;
        std::uint64_t plan = 0;
        bool kitMode = false;
        float referencePitch = 0.0f;

        bool operator==(const MapSignature&) const = default;
    };

    bool mayFit() const noexcept;
    bool refit(TomFitReason reason);

    ProcessorContext& context;
    const std::atomic<float>& fitSwitch;
    std::optional<MapSignature> fittedTo;
    TomFitReason pendingReason = TomFitReason::MapChanged;
    bool wasOn = true;
};

} // namespace bt6
