/*
 * Two buttons for the selected hit: one names its sample and opens the chooser, the other shows
 * its drum and opens a menu of alternatives. Both get their text, lit state and tooltip in
 * `refresh`, and their preferred width follows from that text, so the header must refresh them
 * before it lays them out. Choices go straight to the hook or the model, and the chips store none
 * of them.
 */
#include "ui/edit/header/HitChips.h"

#include "ui/widgets/displays/B6HoverName.h"
#include "ui/widgets/services/EditorRoot.h"

namespace bt6::ui::edit {
namespace {

constexpr const char* drumTooltip = "Choose which drum this hit plays, or AUTO";

/// Menu ids start at 1, and the automatic choice is -1.
constexpr int menuIdOffset = 2;

} // namespace

SampleChip::SampleChip(const ViewContext& viewContext) : B6Button("Hit sample", Variant::Raised), context(viewContext)
{
    setElide();
    onClick = [this] {
        if (context.hooks.samples != nullptr)
            context.hooks.samples->openSampleChooser();
    };
}

void SampleChip::refresh()
{
    const auto sample = context.model.selectedHitSample();
    const auto label = labelOf(sample.sampleIndex, sample.choiceSet);
    // The dot marks a pinned sample. The text must be set before the tooltip is made, because
    // `tooltipFor` measures the button as it then stands.
    setButtonText(sample.choiceSet ? core::utf8("● ") + label : label);
    setLit(sample.choiceSet);

    const bool canChoose = context.hooks.samples != nullptr;
    // Without a chooser the chip takes no mouse events at all, so it does not react to hovering
    // either.
    setInterceptsMouseClicks(canChoose, false);
    setTooltip(canChoose ? tooltipFor(label, sample.sampleIndex > 0, sample.choiceSet) : juce::String());
}

void SampleChip::mouseEnter(const juce::MouseEvent& event)
{
    B6Button::mouseEnter(event);
    // The full name appears only when the button is too narrow for it.
    if (bestWidth() > getWidth())
        widgets::showHoverNameFor(*this, getLocalBounds(), getButtonText(), textFont(),
                                  themeColour(ThemeColour::textStrong));
}

void SampleChip::mouseExit(const juce::MouseEvent& event)
{
    B6Button::mouseExit(event);
    widgets::hideHoverNameFor(*this);
}

juce::String SampleChip::labelOf(int sampleNumber, bool pinned) const
{
    // Numbers below 1 mean that no sample is known. Otherwise sample 12 gets its label from the
    // hook, or reads "#12" when there is none.
    if (sampleNumber < 1)
        return !context.isKit() ? core::utf8("—") : pinned ? "Pending" : "Automatic";
    auto* const samples = context.hooks.samples;
    return samples != nullptr ? samples->sampleLabel(context.model.currentLane(), sampleNumber)
                              : "#" + juce::String(sampleNumber);
}

juce::String SampleChip::tooltipFor(const juce::String& label, bool known, bool pinned) const
{
    // Comes before the pinned case, so a pinned hit whose sample is still unknown does not quote
    // "Pending" as a sample name.
    if (context.isKit() && !known)
        return "Play this hit to see its chosen sample. Click to pin a sample.";
    if (pinned)
        return "This hit is pinned to " + label.quoted() + core::utf8(" — click to change it or go back to automatic");
    return (known && bestWidth() > widestChip ? label + "\n" : juce::String()) +
           (context.isKit() ? "Last sample played for this hit" : "The sample the lane chose for this hit") +
           core::utf8(" — click to pin a different one");
}

DrumChip::DrumChip(const ViewContext& viewContext) : B6Button("Drum pick", Variant::Raised), context(viewContext)
{
    onClick = [this] { showDrumMenu(); };
}

void DrumChip::refresh()
{
    const auto menu = context.model.articulationMenu();
    setVisible(menu.shown);
    // The items are read only past this point; a menu that is shown must have at least one, as
    // `front()` needs it.
    if (!menu.shown)
        return;

    // Lit whenever something other than the menu's first item is chosen.
    setLit(!menu.items.front().checked);
    setButtonText(core::utf8(menu.header));
    // Measured with the full header as text, before any shortening.
    const bool fits = bestWidth() <= widestChip;
    setTooltip((fits ? juce::String() : core::utf8(menu.current) + "\n") + drumTooltip);
    if (!fits)
        shortenToFit(core::utf8(menu.header).upToFirstOccurrenceOf(" ", false, false), core::utf8(menu.current));
}

void DrumChip::shortenToFit(const juce::String& kindWord, juce::String name)
{
    while (bestWidth() > widestChip && name.isNotEmpty()) {
        // Trailing separators go along with the dropped character: "Tom 1 (L" becomes "Tom 1 ("
        // and then "Tom 1", so the ellipsis never follows an open bracket. Each round removes at
        // least one character, so the loop ends, at the latest with the kind word and arrow alone,
        // even if these are still too wide.
        name = name.dropLastCharacters(1).trimCharactersAtEnd(" -,(:");
        setButtonText(kindWord + (name.isEmpty() ? juce::String() : core::utf8(" · ") + name + core::utf8("…")) +
                      core::utf8(" ▾"));
    }
}

void DrumChip::showDrumMenu()
{
    juce::PopupMenu menu;
    // The offset turns choice -1 into id 1 and choice 0 into id 2, as JUCE keeps 0 for a menu
    // closed without a choice.
    for (const auto& item : context.model.articulationMenu().items)
        menu.addItem(item.choice + menuIdOffset, core::utf8(item.label), true, item.checked);
    // The menu is asynchronous and the chip may be gone when it answers, hence the safe pointer.
    menu.showMenuAsync(menuOptionsFor(*this), [self = SafePointer(this)](int chosen) {
        if (chosen > 0 && self != nullptr)
            self->context.model.chooseArticulation(chosen - menuIdOffset);
    });
}

} // namespace bt6::ui::edit
