#pragma once

#include "ui/edit/card/CardPainter.h"
#include "ui/edit/card/CardSlider.h"
#include "ui/edit/settings/StackSettings.h"

namespace bt6::ui::edit {

/// The card's PITCH, with SPEED and LOCK behind a triangle. They edit the lane's parameters or, while a stacked set is
/// the edit target, that set's own values. With the lock on, the speed follows the pitch as on tape.
class PitchSection {
public:
    PitchSection(juce::Component& card, juce::AudioProcessorValueTreeState&, EditViewModel&, shell::ParamUndo*);

    /// Binds the controls to the lane or to its selected stacked set, and shows their values.
    void refresh(int lane, bool loaded);

    bool isSpeedShown() const noexcept { return speedShown; }
    void showSpeed(bool);

    /// Where a click shows or hides SPEED.
    static juce::Rectangle<int> disclosureBounds(const CardRows&);

    void layOut(const CardRows&);
    void paint(const CardPainter&, const CardRows&) const;

private:
    struct Target {
        int lane = 0;
        int slot = laneItself;
        bool operator==(const Target&) const = default;
    };

    bool editsStack() const noexcept { return target && target->slot != laneItself; }
    bool isLocked() const { return lock.getToggleState(); }
    juce::String parameterId(std::string_view suffix) const;

    void bindTo(Target);
    void followPitchWhenLocked();
    void onLockClicked();
    void editStackPitch(const std::function<void(StackPitch&)>&);
    void showStackPitch();
    void updateEnablement();

    juce::Component& card;
    juce::AudioProcessorValueTreeState& apvts;
    EditViewModel& model;
    shell::ParamUndo* const undo;

    CardSlider pitch, speed;
    widgets::B6Toggle lock{"Lock pitch and speed"};
    std::unique_ptr<juce::ParameterAttachment> lockAttachment;
    std::optional<Target> target;
    bool loaded = false;
    bool speedShown = false;
};

} // namespace bt6::ui::edit
