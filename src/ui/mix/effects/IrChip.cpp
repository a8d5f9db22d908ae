/*
 * Draws a button that names the lane's impulse response and builds its menu from the host's
 * entries on each click. A choice goes back to the host, which does the loading; the chip itself
 * keeps no copy of what is selected.
 */
#include "ui/mix/effects/IrChip.h"

#include "core/Utf8.h"
#include "ui/widgets/services/EditorRoot.h"
#include "ui/widgets/theme/DropChevron.h"

namespace bt6::ui::mix {

IrChip::IrChip(StripHost& stripHost, int laneIndex) : Button("IR chip"), host(stripHost), lane(laneIndex)
{
    setTitle(host.laneName(lane) + " impulse response");
    setTooltip(core::utf8("Impulse response — factory or any standard IR file"));
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    onClick = [this] { showMenu(); };
}

void IrChip::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    const auto chip = getLocalBounds().toFloat();
    fillAndStrokeThemed(g, chip, cornerRadiusFor(chip), ThemeColour::well,
                        highlighted ? ThemeColour::outlineHover : ThemeColour::outline);
    const auto chevronWidth = static_cast<int>(std::ceil(widgets::drawDropChevron(g, chip)));
    paintText(g, getButtonText(), type::chip, ThemeColour::textStrong,
              getLocalBounds().reduced(8, 0).withTrimmedRight(chevronWidth), juce::Justification::centredLeft,
              Overflow::Ellipsis);
}

void IrChip::showMenu()
{
    using Kind = IrMenuEntry::Kind;
    constexpr int leastMenuWidth = 180;

    juce::PopupMenu menu;
    for (const auto& entry : host.irMenu(lane)) {
        if (entry.kind != Kind::Factory)
            menu.addSeparator();
        // The menu outlives this call, so the item holds its own copy of the entry and a pointer
        // that turns null if the chip is deleted before a choice is made. An entry of another kind
        // than these two does nothing when picked.
        menu.addItem(core::utf8(entry.label), true, entry.ticked, [chip = SafePointer(this), entry] {
            if (chip != nullptr && entry.kind == Kind::Factory)
                chip->host.selectIr(chip->lane, entry.factoryId);
            else if (chip != nullptr && entry.kind == Kind::LoadFile)
                chip->host.chooseIrFile(chip->lane);
        });
    }
    menu.showMenuAsync(edit::menuOptionsFor(*this).withMinimumWidth(std::max(getWidth(), leastMenuWidth)));
    // `showMenuAsync` returns before anything is picked, so this reads the label as it stands now.
    // The result of a choice needs a later `refresh`.
    refresh();
}

} // namespace bt6::ui::mix
