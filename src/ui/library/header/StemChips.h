#pragma once

#include "ui/widgets/buttons/B6Chip.h"

#include <array>
#include <functional>
#include <memory>

namespace bt6::ui::library {

/// Six chips, one per lane, that choose the stem the library shows while a whole kit is split into stems.
/// Message thread.
class StemChips : public juce::Component {
public:
    /// The chosen lane. The chips' states follow only when the page syncs them.
    std::function<void(int lane)> onLane;

    /// The snare chip starts on.
    StemChips();

    /// The chips side by side, 6 px apart.
    int preferredWidth() const;

    /// Turns on the chip of `lane` alone, without notification.
    void showLane(int lane);

    widgets::B6Chip& chip(int lane) { return *chips[static_cast<std::size_t>(lane)]; }

    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    std::array<std::unique_ptr<widgets::B6Chip>, 6> chips;
};

} // namespace bt6::ui::library
