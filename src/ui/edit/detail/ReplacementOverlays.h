#pragma once

#include "ui/edit/backend/EditBackend.h"
#include "ui/edit/detail/DetailLaneLogic.h"
#include "ui/edit/waves/LaneWave.h"

#include <juce_graphics/juce_graphics.h>

namespace bt6::ui::edit {

/// How a waveform strip maps samples and levels to pixels.
struct OverlayScale {
    ColumnGrid grid;
    double laneRate = 44100.0;
    DisplayCurve curve;
    float amplitude = 0.0f;

    bool operator==(const OverlayScale&) const = default;
};

struct ReplacementEnvelope : ColumnEdges {
    int firstColumn = 0;
};

/// The outline of a sample that starts at `position` and plays at `level`. Empty when it lies outside the strip.
ReplacementEnvelope replacementEnvelope(const ReplacementPeaks&, double position, float level, const OverlayScale&);

struct OverlayPaintStats {
    std::uint64_t overlays = 0, inStrip = 0, drawn = 0, fetched = 0, unavailable = 0;
    double elapsedMs = 0.0;
};

/// The outlines of the samples that a lane's hits play, laid over its waveform to show how they line up.
class ReplacementOverlays {
public:
    /// Where the samples come from; their peaks are kept for as long as this stays the same.
    struct Source {
        int sampleRate = 44100;
        const void* instrument = nullptr;
        std::uint64_t instrumentWord = 0;
        int lane = 0;

        bool operator==(const Source&) const = default;
    };

    void set(std::span<const ReplacementHit>, const Source&);
    bool empty() const noexcept { return overlays.empty(); }

    /// Strip column 0 lies at `stripLeft`. The outline of a dragged hit moves with it.
    OverlayPaintStats paint(juce::Graphics&, OverlayScale, float stripLeft, float baseY,
                            const std::optional<logic::DetailLaneLogic::Drag>&);

    /// Null while a sample's peaks are not ready.
    std::function<std::shared_ptr<const ReplacementPeaks>(int sampleIndex)> peaksFor;

private:
    struct Overlay {
        ReplacementHit hit;
        ReplacementEnvelope outline;
        std::optional<std::tuple<double, float, OverlayScale>> outlineInputs;
    };

    const ReplacementPeaks* peaksOf(int sampleIndex, OverlayPaintStats&);

    std::vector<Overlay> overlays;
    Source source;
    std::map<int, std::shared_ptr<const ReplacementPeaks>> peaksBySample;
};

} // namespace bt6::ui::edit
