#pragma once

#include "ui/shell/settings/SettingsModel.h"

namespace bt6::ui::shell {

/// One line of a settings card, as wide as the card: a label and a hint at the left, a control at the right.
class SettingsRowView : public juce::Component {
public:
    /// Between the card's edges and the row's content.
    static constexpr int margin = 16;

    /// `onEdited` runs after a choice that may bear on other rows.
    static std::unique_ptr<SettingsRowView> create(const SettingsRow&, int accentLane, SettingsModel&,
                                                   std::function<void()> onEdited);

    /// Shows what the row's source says now.
    virtual void refresh() = 0;

    virtual int wantedHeight() const { return 54; }

protected:
    SettingsRowView(const SettingsRow& shown, SettingsModel& source) : row(shown), model(source) {}

    /// The given width at the right end, as high as a control.
    juce::Rectangle<int> controlArea(int width) const;

    void paintLabelAndHint(juce::Graphics&, int controlLeft) const;

    const SettingsRow& row;
    SettingsModel& model;
};

} // namespace bt6::ui::shell
