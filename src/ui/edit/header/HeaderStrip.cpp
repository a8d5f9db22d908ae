/*
 * Lays out the header row and brings its parts up to date with the model. `syncFromModel` first
 * settles which controls are visible and what they say, then calls `resized`, which packs the
 * visible ones from the right edge and leaves the rest to the sample readout. Clicks go to the
 * model or the owner's hook.
 */
#include "ui/edit/header/HeaderStrip.h"

#include "ui/widgets/displays/NameTips.h"

namespace bt6::ui::edit {
namespace {

constexpr int buttonSize = 34, chipHeight = 28, gap = 10;

} // namespace

HeaderStrip::HeaderStrip(const ViewContext& viewContext, juce::AudioProcessorValueTreeState& parameters,
                         shell::ParamUndo& undo)
    : TitledComponent("Hit editor header"), stems(parameters, undo), velocity(viewContext), context(viewContext),
      sampleChip(viewContext), drumPick(viewContext)
{
    // Added hidden, since what they show depends on the lane and the selection; `syncFromModel` or
    // their own refresh shows them.
    for (auto* readout : std::initializer_list<Component*>{&sampleReadout, &velocity, &drumPick, &sampleChip, &stems})
        addChildComponent(readout);
    for (auto* button : {&alignment, &redetect, &zoomOut, &zoomIn})
        addAndMakeVisible(button);

    redetect.getProperties().set(kNameTipProperty, "Re-detect");
    redetect.onClick = [this] {
        // Looked up at the click, so the owner may be set after the strip is built.
        if (context.hooks.owner != nullptr)
            context.hooks.owner->requestRedetect();
    };

    alignment.getProperties().set(kNameTipProperty, "Show Alignment");
    alignment.neutralLit = true;
    alignment.onClick = [this] { context.model.setShowReplacements(!context.model.showReplacements()); };
}

int HeaderStrip::preferredWidth()
{
    return VelocityEntry::labelWidth() + 800;
}

void HeaderStrip::syncFromModel(const SetHeading& heading)
{
    auto& model = context.model;
    stems.setVisible(context.isKit());
    stems.refresh(model.currentLane());
    alignment.setLit(model.showReplacements());

    const bool hitSelected = model.selectedHit() != nullptr;
    velocity.setVisible(hitSelected);
    velocity.refresh();
    sampleChip.setVisible(hitSelected);
    if (hitSelected)
        sampleChip.refresh();
    // Not tied to `hitSelected`, because the chip sets its own visibility.
    drumPick.refresh();
    // An empty line hides the readout, which leaves its place to the selected hit's controls.
    sampleReadout.setTexts(core::utf8(heading.title), core::utf8(heading.detail),
                           hitSelected ? juce::String() : core::utf8(heading.line));
    // Visibility and label widths may have changed while the strip's own bounds have not, so
    // nothing else would trigger the layout.
    resized();
}

void HeaderStrip::resized()
{
    auto area = getLocalBounds();
    // A hidden control takes neither its width nor its gap. With 1000 pixels, `zoomIn` gets 966 to
    // 1000 and, after a gap of 4, `zoomOut` gets 928 to 962. The order of the calls is thus the
    // order from the right edge, and the last ones run short first.
    const auto placeLeftwards = [&area](Component& control, int width, int height, int gapAtItsLeft) {
        if (!control.isVisible())
            return;
        const auto slot = area.removeFromRight(width);
        control.setBounds(slot.withSizeKeepingCentre(slot.getWidth(), height));
        area.removeFromRight(gapAtItsLeft);
    };
    placeLeftwards(zoomIn, buttonSize, buttonSize, 4);
    for (auto* button : {&zoomOut, &redetect, &alignment})
        placeLeftwards(*button, buttonSize, buttonSize, gap);
    placeLeftwards(stems, StemButtons::width, buttonSize, gap);
    placeLeftwards(sampleChip, sampleChip.preferredWidth(), chipHeight, gap);
    placeLeftwards(drumPick, drumPick.preferredWidth(), chipHeight, gap);
    placeLeftwards(velocity, VelocityEntry::preferredWidth(), chipHeight, gap);

    area.removeFromLeft(gap);
    sampleReadout.setBounds(area);
}

} // namespace bt6::ui::edit
