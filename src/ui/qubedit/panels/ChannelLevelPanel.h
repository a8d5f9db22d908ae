#pragma once

#include "ui/qubedit/logic/QubEditModel.h"
#include "ui/widgets/sliders/B6HSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bt6::ui::qubedit {

/// One channel of the level panel.
struct ChannelLevelRow {
    std::uint32_t channel = 0; ///< index in the model's room channel list
    std::uint64_t channelId = 0;
    std::string name;
    double level = 0.0;         ///< linear; above 1 when stored so
    std::int32_t liveSlot = -1; ///< 0 to 3: the lane slot heard live while dragging; -1 for none

    bool sameChannel(const ChannelLevelRow& other) const
    {
        return channel == other.channel && channelId == other.channelId && name == other.name;
    }
};

/// The panel's rows: the channels on slots 0 to 3 in their strip order, the direct one called "Direct".
std::vector<ChannelLevelRow> channelLevelRows(const logic::QubEditModel& model,
                                              std::span<const std::int32_t> stripOrder, bool liveLevels);

/// Sets a channel's default level as one undoable step, when the channel still has that identifier and the level is
/// within 0 to 1 and new. False when nothing changed.
bool commitChannelLevel(logic::QubEditModel& model, std::uint32_t channel, std::uint64_t channelId, double level);

/// One slider for each room channel's default level. A finished drag that changed a value commits it once; while a
/// drag lasts the level can be heard live on the lane. Message thread.
class ChannelLevelPanel : public juce::Component {
public:
    static constexpr const char* panelTitle = "Room Channel Default Levels";

    ChannelLevelPanel();
    ~ChannelLevelPanel() override;

    /// Rebuilds the sliders only when the channels differ; otherwise only their values follow.
    void setRows(std::vector<ChannelLevelRow> rows, int lane);
    /// Ends a drag in progress, telling the live hook that nothing changed.
    void endDrag();
    void cancelEntries();

    const std::vector<ChannelLevelRow>& rows() const { return shown; }
    widgets::B6HSlider* slider(std::size_t row) const { return row < sliders.size() ? sliders[row].get() : nullptr; }
    int labelColumnWidth() const { return labelWidth; }

    void paint(juce::Graphics&) override;
    void resized() override;

    std::function<void(std::uint32_t channel, std::uint64_t channelId, double level)> commit;
    std::function<void(int slot)> begin;
    std::function<void(int slot, double percent)> update;
    std::function<void(int slot, bool changed)> end;

private:
    void rebuild();
    void dragStarted(std::size_t row);
    void dragEnded(std::size_t row);

    std::vector<ChannelLevelRow> shown;
    std::vector<std::unique_ptr<widgets::B6HSlider>> sliders;
    int labelWidth = 64;
    int valueWidth = 40;
    int dragged = -1;
    double startValue = 0.0;
    int laneIndex = 1;
};

} // namespace bt6::ui::qubedit
