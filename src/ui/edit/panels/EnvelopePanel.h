#pragma once

#include "ui/edit/curves/EnvelopeTimes.h"
#include "ui/edit/panels/TimeField.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/services/GestureVisibilityWatcher.h"
#include "ui/widgets/undo/AllLanes.h"

#include <array>

namespace bt6::ui::edit {

/// A sample's outline under the attack, hold and release that shape it, with a handle and a field for each.
/// The owner writes `times`, its envelope only while no gesture runs, and then calls `syncFields`.
class EnvelopePanel : public TitledComponent, public juce::SettableTooltipClient {
public:
    enum class Stage { Attack, Hold, Release };

    EnvelopePanel();

    /// Shows `times` in the fields and on the graph.
    void syncFields();

    bool isGestureRunning() const noexcept { return gesture.has_value(); }
    void finishGesture();

    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void modifierKeysChanged(const juce::ModifierKeys&) override;
    void enablementChanged() override;

    /// -1 in all three times means no envelope.
    using TimesHook = std::function<void(float attackMs, float holdMs, float releaseMs, bool allLanes)>;

    std::function<void()> onGestureBegin, onGestureEnd, onGestureCancel;
    TimesHook onLiveChange;
    TimesHook onCommit; ///< The reset; also ends a gesture that changed something, while `onGestureEnd` is empty.

    bool noBackground = false;
    EnvelopeTimes times;

private:
    struct HandleDrag {
        Stage stage = Stage::Attack;
        double spanSeconds = 1.0; ///< Frozen, so that the handle stays under the pointer while the envelope grows.
        double startMs = 0.0;
        float startX = 0.0f;
    };

    struct Gesture {
        std::optional<HandleDrag> drag; ///< Nothing while a field is in use.
        bool wasOff = false;
        bool changed = false;
    };

    bool isUsable() const { return isEnabled() && !times.peaks.empty(); }
    const HandleDrag* handleDrag() const { return gesture && gesture->drag ? &*gesture->drag : nullptr; }
    void beginGesture();
    void closeGesture(bool allLanes);
    void beginFieldGesture();
    void fieldValueChanged(Stage);
    void endFieldGesture();
    void send(const TimesHook&, bool allLanes) const;

    std::array<TimeField, 3> fields;
    std::optional<Gesture> gesture;
    bool showsBadge = false;
    AllLanesKey allLanesKey{*this, showsBadge};
    widgets::GestureVisibilityWatcher watcher{*this, [this] { finishGesture(); }};
};

} // namespace bt6::ui::edit
