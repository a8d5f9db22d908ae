#pragma once

#include "ui/edit/detail/LaneKeys.h"
#include "ui/edit/detail/LanePlayback.h"
#include "ui/edit/detail/ReplacementOverlays.h"
#include "ui/edit/detail/StemRows.h"
#include "ui/edit/detail/WindowPreview.h"
#include "ui/edit/waves/WaveStrip.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/services/ClickFocus.h"

namespace bt6::ui::edit {

/// What a `DetailLane` reports. Any of them may be empty.
struct DetailLaneHooks {
    std::function<void(HitKey)> onSelectHit, onToggleHit;
    std::function<void(const std::vector<HitKey>&)> onSelectHits;
    std::function<void()> onClearSelection, onRemoveHit, onAddAtPlayhead;
    std::function<void(HitKey, std::int64_t deltaSamples, std::optional<float> velocity)> onMoveHit;
    std::function<void(HitKey, std::int64_t deltaSamples, float velocityDelta, std::uint32_t gesture)> onNudgeHit;
    std::function<void(std::int64_t position)> onAddHit, onSeek;
    std::function<void(int step)> onStepSelection;

    /// The user zoomed; `onViewChanged` follows.
    std::function<void()> onZoomChanged;
    std::function<void(bool panned)> onViewChanged;

    std::function<void(const OverlayPaintStats&)> onOverlayPaintStats;
    std::function<void(const juce::String&)> onTrace;
};

/// The zoomed view of one lane: its waveform, its hits and the playhead, with the gestures and keys that edit the hits.
/// Its owner feeds it and acts on its hooks; it knows no model. Message thread.
class DetailLane : public TitledComponent, public DetailLaneHooks {
public:
    explicit DetailLane(const juce::String& name, const core::Clock& = core::systemClock());

    const logic::TimelineWindow& window() const noexcept { return logic.window; }
    void setTimeline(std::int64_t length, int sampleRate);
    void setView(double span, double start);
    void scrollTo(std::int64_t start);

    // These three count as the user's doing.
    void centreOn(std::int64_t position);
    void zoomStep(int direction);

    /// The wheel over another view of the timeline: a zoom puts `sample` at that fraction of the width.
    void wheelAt(std::int64_t sample, double fraction, float deltaX, float deltaY);

    void setViewMode(ViewMode);
    void setLaneIndex(int lane);
    void setEditable(bool);
    void setClickSeeks(bool seeks) noexcept { logic.clickSeeks = seeks; }
    void setFixedMetrics(bool);

    /// A lane that is not heard is dimmed.
    void setWaveformActive(bool);
    void setRoundedClip(juce::Rectangle<float>, float radius);

    /// In order of position.
    void setHits(std::span<const logic::LaneHit>);
    void setSelection(std::optional<HitKey> primary, std::span<const HitKey> extra);
    void setCrossMarkers(std::span<const logic::LaneMarker>);

    /// Hits that have been heard but are not in the map yet.
    void setMarkers(std::span<const logic::LaneMarker>);
    void setOverlays(std::span<const ReplacementHit>, const ReplacementOverlays::Source&);

    const LaneWave& waveform() const noexcept { return wave; }
    void setSampleWindow(std::int64_t start, std::vector<float> samples);

    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed(const juce::KeyPress& key) override { return keys.keyPressed(key); }
    bool keyStateChanged(bool isKeyDown) override;
    void focusLost(FocusChangeType) override
    {
        keys.stopAll();
        clickFocus.release();
    }
    void visibilityChanged() override;

private:
    LaneWave wave;

public:
    logic::DetailLaneLogic logic;
    LanePlayback playback;
    WaveStrip strip{wave};
    ReplacementOverlays overlays;
    WindowPreview windowPreview;

private:
    logic::LaneIntent::Kind dispatch(const logic::LaneIntent&);
    void applyWheel(float deltaX, float deltaY, const std::function<void(double factor)>& zoom);
    void applyZoom(const std::function<void()>& zoom);
    void repaintIf(bool changed);
    void trace(std::uint16_t code, const diag::TraceArgs&) const;

    int accentLane() const noexcept { return logic.mode() == ViewMode::Kit ? laneIndex : -1; }
    void paintContent(juce::Graphics&, std::optional<OverlayPaintStats>&);
    void paintMarkers(juce::Graphics&);
    void paintRangeBand(juce::Graphics&) const;
    void paintPlayhead(juce::Graphics&) const;

    const core::Clock& clock;
    LaneKeys keys;
    ClickFocus clickFocus{*this};
    int laneIndex = -1;
    bool waveformActive = true;
    juce::Rectangle<float> clipShape;
    float clipRadius = 0.0f;
    StemRows stems;
};

} // namespace bt6::ui::edit
