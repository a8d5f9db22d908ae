#pragma once

#include "ui/mix/StripHost.h"
#include "ui/mix/eq/EqResponse.h"
#include "ui/mix/eq/EqText.h"
#include "ui/widgets/undo/MixSlots.h"

namespace bt6::ui::mix {

/// One of a lane's two EQs as it is being edited: its bands, their response and the selected one. The graph, the band
/// list and the band panel all show and change this.
class EqStage {
public:
    EqStage(StripHost&, int lane, bool preStage);

    /// Reads the bands again, and tells the listeners if they have changed.
    void refresh();
    /// Called after each change of the bands or the selection. Listeners are never removed.
    void addBandListener(std::function<void()> listener) { listeners.push_back(std::move(listener)); }

    const dsp::EqBand& band(int index) const { return bands[static_cast<std::size_t>(index)]; }
    const EqResponse& response() const noexcept { return filters; }
    std::optional<int> firstFreeBand() const;
    int slotOf(int index, widgets::BandField field) const { return widgets::mixBandSlot(pre, index, field); }

    /// Undo or automation may have switched it off.
    std::optional<int> selectedBand() const noexcept { return selected; }
    /// The selected band if it is on.
    std::optional<int> editableBand() const { return selected && band(*selected).on ? selected : std::nullopt; }
    void selectBand(std::optional<int>);

    /// @name Each is one undo step. Adding does nothing while all bands are in use.
    /// @{
    void addBand(dsp::EqBandType);
    void addBell(float hz, float gainDb);
    void removeBand(int index);
    void resetBand(int index);
    void setBandType(int index, dsp::EqBandType);
    void scaleQ(int index, float octaves);
    /// @}

    /// @name A drag of a node, which is one undo step
    /// @{
    void beginBandGesture(int index);
    /// Values beyond their bounds are limited.
    void setBand(int index, const dsp::EqBand&);
    void commitDrag() { host.commitPreFxGesture("EQ band", false); }
    /// @}

    StripHost& host;
    const int lane;
    const bool pre;

private:
    dsp::EqBand readBand(int index) const;
    void change(int index, const dsp::EqBand&, const juce::String& stepName);
    void add(const dsp::EqBand&);
    void notify() const;

    EqBands bands;
    double sampleRate = 0.0;
    EqResponse filters;
    std::optional<int> selected = 1;
    std::vector<std::function<void()>> listeners;
};

/// The six filter types. `onPick` is dropped if `owner` has gone by then.
void addEqTypeItems(juce::PopupMenu&, juce::Component& owner, std::optional<dsp::EqBandType> ticked,
                    const std::function<void(dsp::EqBandType)>& onPick);

} // namespace bt6::ui::mix
