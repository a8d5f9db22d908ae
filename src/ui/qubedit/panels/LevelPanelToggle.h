#pragma once

#include "ui/qubedit/QubEditDeps.h"
#include "ui/qubedit/panels/ChannelLevelPanel.h"
#include "ui/widgets/buttons/B6IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <span>

namespace bt6::ui::qubedit {

/// The levels button of the strip row and the channel level panel that it opens below itself. A press anywhere in
/// the editor outside the panel and the button closes the panel. Message thread.
class LevelPanelToggle {
public:
    struct Hooks {
        /// The room channel strip's order, read whenever the rows are computed.
        std::function<std::span<const std::int32_t>()> stripOrder;
        std::function<void()> afterEdit;
    };

    LevelPanelToggle(logic::QubEditModel& model, juce::Component& editor, const QubEditDeps& bundle, Hooks hooks);
    ~LevelPanelToggle();

    widgets::B6IconButton& button() { return levels; }
    ChannelLevelPanel* panel() const { return shown.get(); }

    /// Opens the panel, or closes it when it is open.
    void toggle();
    /// Follows the set: the button is enabled only with rows, and an open panel takes the new rows or closes.
    void sync(bool loaded);
    /// Closes the panel, with `cancelEntry` also its open value-entry fields.
    void hide(bool cancelEntry);
    void place();

private:
    class Dismisser;

    std::vector<ChannelLevelRow> rows() const;
    void commit(std::uint32_t channel, std::uint64_t channelId, double level);

    logic::QubEditModel& model;
    juce::Component& editor;
    const QubEditDeps& bundle;
    Hooks hooks;
    bool loaded = false;
    widgets::B6IconButton levels{widgets::Icon::Sliders, "Room channel default levels"};
    std::unique_ptr<ChannelLevelPanel> shown;
    std::unique_ptr<Dismisser> dismisser;
};

} // namespace bt6::ui::qubedit
