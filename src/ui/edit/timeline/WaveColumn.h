#pragma once

#include "ui/edit/detail/DetailLane.h"
#include "ui/edit/detail/ThresholdOverlay.h"
#include "ui/edit/overview/LaneOverview.h"
#include "ui/edit/panels/WaveLegend.h"
#include "ui/widgets/displays/B6StatePill.h"

namespace bt6::ui::edit {

/// The inside of the waveform card: the six lanes of a kit above the detail lane, with the threshold lines, the legend
/// and the messages laid over them. It arranges them; others feed them.
class WaveColumn : public TitledComponent {
public:
    explicit WaveColumn(const core::Clock&);

    /// The overview shows only for a kit. In a compact room markers and labels keep their size, and a wider lane shows
    /// more time.
    void setArrangement(bool kit, bool compact);

    /// Each shows in a pill over the lane while it is not empty.
    void setMessages(const juce::String& processing, const juce::String& whyEmpty);

    /// The lane's width in standard widths; 1 outside a compact room.
    double widthScale() const noexcept { return scale; }

    /// Gives the overview the lane's window, so that both line up.
    void refreshOverviewWindow();

    /// Whether presses on the component go to the lane.
    bool isLaneSurface(const juce::Component& pressed) const noexcept { return &pressed == &lane || &pressed == &statusBand; }

    void resized() override;

    LaneOverview overview;
    DetailLane lane;
    ThresholdOverlay threshold{"ThresholdOverlay"};
    WaveLegend legend;

    /// The lane has been given a new size.
    std::function<void()> onLaneResized;

private:
    /// The strip above the lane, in which the legend lies. It counts as the lane for the mouse.
    struct WaveStatusBand final : TitledComponent {
        explicit WaveStatusBand(DetailLane& below) : TitledComponent("Wave status band"), lane(below) {}

        void mouseDown(const juce::MouseEvent& event) override { lane.mouseDown(onLane(event)); }
        void mouseDrag(const juce::MouseEvent& event) override { lane.mouseDrag(onLane(event)); }
        void mouseUp(const juce::MouseEvent& event) override { lane.mouseUp(onLane(event)); }
        void mouseDoubleClick(const juce::MouseEvent& event) override { lane.mouseDoubleClick(onLane(event)); }
        void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override
        {
            lane.mouseWheelMove(onLane(event), wheel);
        }
        juce::MouseEvent onLane(const juce::MouseEvent& event) const { return event.getEventRelativeTo(&lane); }

        DetailLane& lane;
    };

    void applyWidthScale();
    void placeThresholdLines(float cornerRadius);
    void placeStatusPills();

    WaveStatusBand statusBand{lane};
    widgets::B6StatePill processingChip{{}, "Processing chip"};
    widgets::B6StatePill emptyDetailChip{{}, "Empty detail chip"};
    bool compactRoom = false;
    double scale = 1.0;
};

} // namespace bt6::ui::edit
