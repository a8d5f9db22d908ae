#pragma once

#include "ui/edit/view/ViewContext.h"
#include "ui/widgets/buttons/B6Button.h"
#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::edit {

/// The selected hit's velocity, 1..127, to type or to step.
class VelocityEntry : public TitledComponent {
public:
    explicit VelocityEntry(const ViewContext&);

    static int labelWidth();
    static int preferredWidth();

    /// Shows the selected hit, unless the user is typing.
    void refresh();

    /// Gives a typed value to the hit that it was typed for.
    void commitText();

    void applyTheme();

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    void showSelectedHit();
    void nudge(int step);
    std::uint32_t gestureNumber() const noexcept;

    const ViewContext& context;
    juce::TextEditor field{"Hit velocity"};
    widgets::B6Button down{"Velocity down", widgets::B6Button::Variant::Raised};
    widgets::B6Button up{"Velocity up", widgets::B6Button::Variant::Raised};

    std::optional<HitKey> shownHit;
    juce::String shownText;
    std::uint32_t gestureCount = 0;
    int lastStep = 0;
    double lastStepMs = 0.0;
};

} // namespace bt6::ui::edit
