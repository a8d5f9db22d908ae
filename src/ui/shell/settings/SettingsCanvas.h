#pragma once

#include "ui/shell/settings/SettingsRowView.h"
#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::shell {

/// The settings cards, flowing into columns. It makes itself as high as they are.
class SettingsCanvas : public TitledComponent {
public:
    explicit SettingsCanvas(SettingsModel&);

    void refresh();

    /// Lays the cards out in `contentWidth`; a narrower canvas cuts them off.
    void setRoom(int width, int leastHeight, int contentWidth);

    /// In the order of `settingsCards`.
    std::vector<juce::Rectangle<int>> cardBounds() const;

    void paint(juce::Graphics&) override;

private:
    struct Card {
        const SettingsCard& spec;
        std::vector<std::unique_ptr<SettingsRowView>> rows = {};
        juce::Rectangle<int> bounds = {};

        /// Places the rows and sets `bounds`.
        void layOut(int x, int y, int width);
        void paint(juce::Graphics&) const;
    };

    void layOut();

    std::vector<Card> cards;
    int leastHeight = 0;
    int contentWidth = 0;
};

} // namespace bt6::ui::shell
