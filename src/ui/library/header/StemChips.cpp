/*
 * Builds a row of toggle chips, one for each lane, and reports clicks through onLane without
 * changing any chip itself. The owner answers a click by calling showLane, which is what moves the
 * lit state. preferredWidth and resized use the same chip widths and gap, so a row of the
 * preferred width fits exactly.
 */
#include "ui/library/header/StemChips.h"

#include "core/Lane.h"
#include "core/Utf8.h"
#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::library {
namespace {

constexpr int chipGap = 6;

} // namespace

StemChips::StemChips()
{
    setName("Library stems");
    setTitle("Stem chooser");
    // The array has six slots and the other methods dereference all of them, so core::laneCount
    // has to be 6.
    for (int lane = 0; lane < core::laneCount; ++lane) {
        const auto name = core::utf8(core::laneNames[static_cast<std::size_t>(lane)]);
        auto& chip = chips[static_cast<std::size_t>(lane)];
        chip = std::make_unique<widgets::B6Chip>(name.toUpperCase());
        chip->lane = lane;
        // Otherwise a click would flip the chip before the owner has accepted the lane.
        chip->setClickingTogglesState(false);
        chip->setName("Stem " + name);
        chip->setTitle(name + " stem");
        // onLane is looked up at the click, so it may be set or replaced after construction.
        chip->onClick = [this, lane] {
            if (onLane)
                onLane(lane);
        };
        addAndMakeVisible(*chip);
    }
    showLane(core::Lane::Snare);
}

void StemChips::showLane(int lane)
{
    for (int i = 0; i < core::laneCount; ++i)
        chips[static_cast<std::size_t>(i)]->setToggleState(i == lane, juce::dontSendNotification);
}

int StemChips::preferredWidth() const
{
    int width = chipGap * (core::laneCount - 1);
    for (const auto& chip : chips)
        width += chip->bestWidth();
    return width;
}

void StemChips::resized()
{
    int x = 0;
    for (const auto& chip : chips) {
        const int width = chip->bestWidth();
        chip->setBounds(x, 0, width, getHeight());
        x += width + chipGap;
    }
}

std::unique_ptr<juce::AccessibilityHandler> StemChips::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::group);
}

} // namespace bt6::ui::library
