#pragma once

#include "ui/edit/model/ViewMode.h"
#include "ui/widgets/Widgets.h"

#include <optional>

namespace bt6::ui::edit {

/// The row of actions on the selected hit, with the retrigger window at its right end. It only fires its hooks.
class HitBar : public TitledComponent {
public:
    HitBar();

    /// Dims what the mode does not offer.
    void setModelState(ViewMode);

    /// How many edits of the lane RESET would take back.
    void setResetCount(int count);

    /// Fires no hook.
    void setRetriggerMs(double ms);

    /// An inline bar has no card of its own and no inset.
    void setInline(bool);

    /// Where the actions should start, in the bar's coordinates; 0 or less for no wish.
    void setAnchorX(float);

    float actionsWidth() const;
    float retriggerWidth() const;

    void paint(juce::Graphics&) override;
    void resized() override;

    std::function<void()> onRemove, onAdd, onRemoveSimilar, onKeepSimilar, onReset;
    std::function<void(bool toTransient)> onAlignmentChosen;
    std::function<void(int direction)> onStep;
    std::function<void(float ms)> onRetriggerCommit;
    std::function<void(std::optional<float> ms)> onRetriggerPreview; ///< Nothing when the gesture ends.

    bool alignToTransient = false; ///< Which item the alignment menu ticks.

private:
    /// A text that knows how wide it is.
    class WhoLabel : public TitledComponent, public juce::SettableTooltipClient {
    public:
        WhoLabel(const juce::String& title, TypeSpec, ThemeColour);

        void setText(const juce::String&);
        float naturalWidth() const;
        void paint(juce::Graphics&) override;

    private:
        const TypeSpec typeSpec;
        const ThemeColour colour;
        juce::String text;
    };

    void addButtons();
    void addRetriggerControls();
    void refreshRetriggerLabel();
    void showAlignmentMenu();

    using IconButton = widgets::B6IconButton;
    using Button = widgets::B6Button;

    IconButton previousButton{widgets::Icon::StepLeft, core::utf8("◂")};
    IconButton nextButton{widgets::Icon::StepRight, core::utf8("▸")};
    IconButton removeButton{widgets::Icon::Close, "Remove"};
    IconButton addButton{widgets::Icon::Plus, "Add"};
    Button removeSimilarButton{"REMOVE SIMILAR", Button::Variant::Raised};
    Button keepSimilarButton{"KEEP SIMILAR", Button::Variant::Raised};
    Button resetButton{"RESET", Button::Variant::Raised};
    IconButton alignmentButton{widgets::Icon::Gear, "Alignment"};
    WhoLabel retriggerCaption{"Retrigger", type::button, ThemeColour::text};
    WhoLabel retriggerValue{"Retrigger value", {13.5f, 700}, ThemeColour::textStrong};
    widgets::B6HSlider retriggerSlider{"Retrigger slider", widgets::B6HSlider::FillStyle::plain};
    widgets::ValueTextHotspot retriggerHotspot;

    std::vector<juce::Rectangle<float>> dividers;
    float anchorX = 0.0f;
    int resetCount = 0;
    bool inlineMode = false;
    bool actionsLocked = false;
    bool retriggerDragging = false;
};

} // namespace bt6::ui::edit
