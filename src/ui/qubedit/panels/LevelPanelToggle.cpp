/*
 * Opens, refreshes and closes the channel level panel and carries its edits to the model. `toggle`
 * builds a new panel and wires its callbacks, `sync` brings the button and an open panel in line
 * with the set, and `hide` undoes what opening set up. `shown` is null while the panel is closed.
 */
#include "ui/qubedit/panels/LevelPanelToggle.h"

#include <algorithm>

namespace bt6::ui::qubedit {

namespace {

constexpr int edgePx = 10;
constexpr int belowButtonPx = 4;

} // namespace

/// Watches every press in the editor and its children while the panel is open.
class LevelPanelToggle::Dismisser : public juce::MouseListener {
public:
    explicit Dismisser(LevelPanelToggle& owner) : owner(owner) {}

    void mouseDown(const juce::MouseEvent& event) override
    {
        // The listener also hears nested children, so the pressed component is looked up through
        // its parents.
        auto* pressed = event.originalComponent;
        auto* panel = owner.shown.get();
        if (panel == nullptr || pressed == nullptr)
            return;
        const auto within = [pressed](juce::Component& area) {
            return pressed == &area || area.isParentOf(pressed);
        };
        // The button is spared because its own click calls `toggle`: closing on the press would
        // let that click open the panel again.
        if (!within(*panel) && !within(owner.levels))
            owner.hide(true);
    }

private:
    LevelPanelToggle& owner;
};

LevelPanelToggle::LevelPanelToggle(logic::QubEditModel& model, juce::Component& editor, const QubEditDeps& bundle,
                                   Hooks hooks)
    : model(model), editor(editor), bundle(bundle), hooks(std::move(hooks)), dismisser(std::make_unique<Dismisser>(*this))
{
    levels.onClick = [this] { toggle(); };
    levels.setEnabled(false);
}

// Takes the listener off the editor before `dismisser` is destroyed, so the editor must still
// exist if the panel is open.
LevelPanelToggle::~LevelPanelToggle()
{
    hide(false);
}

std::vector<ChannelLevelRow> LevelPanelToggle::rows() const
{
    if (!loaded)
        return {};
    // Only a set that the lane plays is heard live: not a new one, nor the work on a new one that was reopened.
    const bool lanePlaysIt =
        bundle.liveLane && !bundle.qubPath.empty() && !(bundle.isUnsavedSet && bundle.unsavedSourcePath.empty());
    // `stripOrder` is called untested and must be set, whereas `afterEdit` may be empty.
    return channelLevelRows(model, hooks.stripOrder(), lanePlaysIt);
}

void LevelPanelToggle::toggle()
{
    if (shown != nullptr)
        return hide(true);
    auto found = rows();
    if (found.empty())
        return;
    shown = std::make_unique<ChannelLevelPanel>();
    shown->commit = [this](std::uint32_t channel, std::uint64_t channelId, double level) {
        commit(channel, channelId, level);
    };
    if (const auto live = bundle.liveRoomLevels) {
        shown->begin = [live](int channel) { live->begin(channel); };
        shown->update = [live](int channel, double level) { live->set(channel, level); };
        shown->end = [live](int channel, bool changed) { live->end(channel, changed); };
    }
    // The rows give the panel its size, which `place` needs to fit it into the editor.
    shown->setRows(std::move(found), bundle.lane);
    editor.addAndMakeVisible(*shown);
    place();
    shown->toFront(false);
    levels.setLit(true);
    levels.repaint();
    editor.addMouseListener(dismisser.get(), true);
}

void LevelPanelToggle::sync(bool isLoaded)
{
    loaded = isLoaded;
    auto found = rows();
    levels.setEnabled(!found.empty());
    levels.setTooltip(found.empty() ? "No channel of this qub carries a default level" : "Room channel default levels");
    if (shown == nullptr)
        return;
    if (found.empty())
        return hide(false);
    shown->setRows(std::move(found), bundle.lane);
    // New rows may have changed the panel's size.
    place();
}

void LevelPanelToggle::hide(bool cancelEntry)
{
    if (shown == nullptr)
        return;
    if (cancelEntry)
        shown->cancelEntries();
    shown->endDrag();
    editor.removeMouseListener(dismisser.get());
    editor.removeChildComponent(shown.get());
    // The press that closes the panel may have come from inside it; the panel goes once that press is over.
    juce::MessageManager::callAsync([gone = std::shared_ptr<ChannelLevelPanel>(std::move(shown))] {});
    levels.setLit(false);
    levels.repaint();
}

void LevelPanelToggle::place()
{
    if (shown == nullptr)
        return;
    const auto at = levels.getBounds();
    const int innerWidth = std::max(0, editor.getWidth() - 2 * edgePx);
    const int innerHeight = std::max(0, editor.getHeight() - 2 * edgePx);
    // In an editor 800 wide, a panel 400 wide under a button at x = 500 moves left to 780 - 400 +
    // 10 = 390 and ends 10 short of the edge. A panel too wide to fit starts at 10 and runs over
    // the right edge.
    const int x = std::max(edgePx, std::min(at.getX(), innerWidth - shown->getWidth() + edgePx));
    const int y = std::max(edgePx, std::min(at.getBottom() + belowButtonPx, innerHeight - shown->getHeight() + edgePx));
    shown->setTopLeftPosition(x, y);
}

void LevelPanelToggle::commit(std::uint32_t channel, std::uint64_t channelId, double level)
{
    // Tested here as well so that `afterEdit` does not run for a channel that is gone; otherwise
    // it runs whatever `commitChannelLevel` returns.
    if (channel >= model.layers.size() || model.layers[channel].id != channelId)
        return;
    commitChannelLevel(model, channel, channelId, level);
    if (hooks.afterEdit)
        hooks.afterEdit();
}

} // namespace bt6::ui::qubedit
