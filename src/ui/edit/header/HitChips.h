#pragma once

#include "ui/edit/view/ViewContext.h"
#include "ui/widgets/buttons/B6Button.h"

namespace bt6::ui::edit {

inline constexpr int widestChip = 200;

/// Names the sample that the selected hit plays.
class SampleChip : public widgets::B6Button {
public:
    explicit SampleChip(const ViewContext&);

    void refresh();
    int preferredWidth() const { return std::clamp(bestWidth(), 90, widestChip); }

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;

private:
    juce::String labelOf(int sampleNumber, bool pinned) const;
    juce::String tooltipFor(const juce::String& label, bool known, bool pinned) const;

    const ViewContext& context;
};

/// Lets a hi-hat or tom hit play another of the lane's drums. It hides itself for other hits.
class DrumChip : public widgets::B6Button {
public:
    explicit DrumChip(const ViewContext&);

    void refresh();
    int preferredWidth() const { return std::clamp(bestWidth(), 64, widestChip); }

private:
    void shortenToFit(const juce::String& kindWord, juce::String name);
    void showDrumMenu();

    const ViewContext& context;
};

} // namespace bt6::ui::edit
